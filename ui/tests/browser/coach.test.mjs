// The coach column, the dashboard and the tournament strip in the built page, on preview data.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

async function sitDown(page) {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByTestId("poker-table").waitFor();
}

describe("cash coach column on preview data", () => {
  it("shows the header, the four tiles, the hand, the chart and the desktop-only range text", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    const coach = page.locator('[data-slot="coach"]');
    assert.equal(await coach.getByTestId("coach-header").textContent(), "GTO CoachLive");
    assert.deepEqual(await coach.locator('[data-testid="coach-tiles"] > div').allTextContents(), [
      "PositionUTG",
      "StreetPreflop",
      "Pot3",
      "To call2",
    ]);
    assert.equal(await coach.getByTestId("your-hand").textContent(), "Your handA♠K♠");
    const mix = coach.getByTestId("gto-mix");
    assert.equal(await mix.getByText("Raise 2.5bb").textContent(), "Raise 2.5bb");
    assert.equal(await mix.getByText("100%").textContent(), "100%");
    assert.equal(await coach.getByText("Read the table").textContent(), "Read the table");
    await coach.getByRole("button", { name: /^Ranges/ }).click();
    assert.equal(
      await coach.getByText("Range matrix is live in the desktop app.").textContent(),
      "Range matrix is live in the desktop app.",
    );
    const box = await coach.boundingBox();
    assert.equal(Math.round(box.width), 320);
    // A wrong family guess on the preview's Nit (seat 2) marks the row.
    const row = coach.locator('[data-read-seat="1"]');
    await row.getByRole("button", { name: "Aggro" }).click();
    assert.equal(await row.getByText("✗").textContent(), "✗");
    assert.deepEqual(errors, []);
    await page.setViewportSize({ width: 1000, height: 800 });
    assert.equal(await coach.isVisible(), false);
    await page.close();
  });
});

describe("Session Dashboard on preview data", () => {
  it("opens from Stats with the preview statistics and the three stored sessions", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    await page.getByRole("button", { name: "Stats 91%" }).click();
    const d = page.getByRole("dialog", { name: "Session Dashboard" });
    assert.equal(await d.getByText("38 hands played").textContent(), "38 hands played");
    assert.deepEqual(await d.getByTestId("dash-tile").allTextContents(), [
      "Win rate+31.6bb/100",
      "Net+24chips",
      "GTO accuracy91%64% optimal",
      "EV spilled−8.4bb total",
    ]);
    assert.equal(
      await d.getByTestId("ci-line").textContent(),
      "95% CI [−24, 87] bb/100 · within noise — need more hands",
    );
    assert.equal(await d.getByTestId("trend").textContent(), "↑ Improving · +2% accuracy over 3 sessions");
    const past = d.getByTestId("past-sessions");
    assert.equal(await past.locator("h3 + span").textContent(), "last 3");
    assert.equal(await past.locator("li").count(), 3);
    assert.equal(
      await d
        .getByTestId("decision-mix")
        .locator("span")
        .allTextContents()
        .then((t) => t.join("|")),
      "41 optimal|17 in range|6 mistakes",
    );
    assert.equal(await d.getByTestId("recent").locator("li").count(), 3);
    await page.keyboard.press("Escape");
    assert.equal(await d.count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// The backend's full tournament view (its writer's golden text), served by a fake shell.
const kFullTournamentView = readFileSync(
  join(import.meta.dirname, "../../../app/records/tests/golden/tournament_view_full.json"),
  "utf8",
);
const kFakeTournamentShell = (viewText) => {
  const answer = {
    "app.version": '"0.1.5"',
    "updater.check": "null",
    start_tournament: viewText,
    tournament_view: viewText,
  };
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke: (name) => Promise.resolve(name in answer ? { ok: answer[name] } : { err: `Command ${name} not found` }),
  };
};

async function register(page) {
  await page.getByRole("button", { name: "Tournament", exact: true }).click();
  await page.getByRole("button", { name: "Register →" }).click();
  await page.getByTestId("poker-table").waitFor();
}

describe("tournament coach column", () => {
  it("shows the preview's ICM advice and push/fold box", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await register(page);
    const coach = page.locator('[data-slot="coach"]');
    assert.equal(await coach.getByTestId("coach-header").textContent(), "GTO CoachLive");
    assert.equal(
      await coach.getByTestId("icm-advice").textContent(),
      "ICM · BubbleFive from the money at 12bb: jam or fold — flatting bleeds your stack and your equity.",
    );
    const box = coach.getByTestId("push-fold");
    assert.equal(
      await box.textContent(),
      "Jam or fold · 12bbJam all-inhand top 1% · jam top 14%QQ is near the top of every jamming range; ICM pressure changes nothing here. · Nash 19% → ICM 14%",
    );
    assert.equal(await box.getByTitle("Acting range").evaluate((e) => e.style.width), "14.2%");
    assert.equal(await coach.getByTestId("idle-card").count(), 0);
    assert.equal(Math.round((await coach.boundingBox()).width), 320);
    assert.deepEqual(errors, []);
    await page.setViewportSize({ width: 1000, height: 800 });
    assert.equal(await coach.isVisible(), false);
    await page.close();
  });

  it("draws every card of the backend's full view", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kFakeTournamentShell,
      kFullTournamentView,
    ]);
    await register(page);
    const coach = page.locator('[data-slot="coach"]');
    assert.equal(await coach.getByTestId("your-hand").textContent(), "Your handGutshot (4 outs)");
    assert.equal(
      await coach.getByTestId("push-fold").textContent(),
      "BTN open · 10.5 BB effJam all-inhand top 22% · jam top 38%Bubble pressure: jam range narrowed from 45.0% to 38.3% · Nash 45% → ICM 38%",
    );
    const defence = coach.getByTestId("icm-defence");
    assert.equal(await defence.locator("span").first().textContent(), "Facing 0.50× pot · ICM");
    assert.equal(
      await defence.getByTestId("icm-line").textContent(),
      "Equity 42% · chips need 25% · ICM needs 31% (bubble factor 1.4 — risk is taxed, call tighter)",
    );
    assert.equal(
      await defence.getByText(/semi-bluff raise to/).textContent(),
      "Flush draw · 9 outs · ~8 clean (1 pairs the board) — a semi-bluff raise to ~3.0× adds fold equity to your outs.",
    );
    assert.equal(
      await defence.getByTestId("defence-exploit").textContent(),
      "Exploit · read TAGFoldFold more — TAGs under-bluff",
    );
    assert.equal(
      await coach.getByTestId("icm-betting").textContent(),
      "ICM · bubble factor 1.4size ~50% potSmaller bets, fewer bluffs",
    );
    assert.equal(await coach.getByTestId("betting-card").count(), 1);
    assert.equal(await coach.getByTestId("gto-mix").count(), 1);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("tournament coach column with no raise open", () => {
  it("names the call that stands in for the jam and leans on no raise", async () => {
    // Everyone else all in: the backend names the push/fold line a call, the chart's raise row the
    // call, and the defence advises no raise.
    const full = JSON.parse(kFullTournamentView);
    const closed = JSON.stringify({
      ...full,
      legal: { ...full.legal, can_raise: false },
      coach_hint: {
        ...full.coach_hint,
        headline: "Call or fold · 10bb",
        action: "Call the jam",
        threshold_pct: 35.2,
      },
      preflop: {
        ...full.preflop,
        actions: [{ label: "Call", freq: 1, primary: true }],
        note: "No raise is open — call instead.",
      },
      defence: {
        ...full.defence,
        base: { ...full.defence.base, semi_bluff_raise: false, implied_break_even: 180 },
      },
    });
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeTournamentShell, closed]);
    await register(page);
    const coach = page.locator('[data-slot="coach"]');
    assert.equal(
      await coach.getByTestId("push-fold").textContent(),
      "Call or fold · 10bbCall the jamhand top 22% · call top 35%Bubble pressure: jam range narrowed from 45.0% to 38.3% · Nash 45% → ICM 35%",
    );
    assert.equal(
      await coach.getByTestId("gto-mix").getByText("No raise is open — call instead.", { exact: false }).count(),
      1,
    );
    const defence = coach.getByTestId("icm-defence");
    assert.equal(await defence.getByText(/semi-bluff raise/).count(), 0);
    assert.equal(
      await defence.getByTestId("implied").textContent(),
      "Flat-call needs ≈180 more chips of implied value to break even — but ICM discounts implied odds (you can't extract if you bust), so fold.",
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("tournament coach column with nothing to call and no raise open", () => {
  // Both blinds: 10 bb in the big blind, the only other player all in for less than the big blind;
  // 30 bb in the small blind over a big blind posted all in for less. The box is headed with the
  // check that stands in for the jam.
  const cases = [
    {
      name: "the big blind's option",
      hint: {
        headline: "BB option · check · 10bb",
        threshold_pct: 30.6,
        nash_pct: 36,
        hand_pct: 0.5,
        in_range: true,
        note: "No raise is open — check instead.",
      },
      text: "BB option · check · 10bbCheckhand top 1% · jam top 31%No raise is open — check instead.",
    },
    {
      name: "the small blind above 12 bb",
      hint: {
        headline: "Nothing to call · check · 30bb",
        threshold_pct: 58.4,
        nash_pct: 53.4,
        hand_pct: 88.2,
        in_range: false,
        note: "No raise is open — check.",
      },
      text: "Nothing to call · check · 30bbCheckhand top 88% · jam top 58%No raise is open — check.",
    },
  ];
  for (const c of cases) {
    it(`shows the push/fold box reading the check in ${c.name}, and Play GTO`, async () => {
      const full = JSON.parse(kFullTournamentView);
      const spot = JSON.stringify({
        ...full,
        current_bet: 200,
        legal: { ...full.legal, can_check: true, can_call: false, call_amount: 0, can_raise: false },
        recommended_action: { kind: "Check" },
        coach_hint: { ...c.hint, action: "Check", bubble_factor: 1.0 },
        preflop: null,
        preflop_exploit: null,
        preflop_steal: null,
        defence: null,
        betting: null,
        betting_exploit: null,
        betting_icm: null,
        hero_hand: null,
        board: [],
      });
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeTournamentShell, spot]);
      await register(page);
      const coach = page.locator('[data-slot="coach"]');
      assert.equal(await coach.getByTestId("push-fold").textContent(), c.text);
      // The check is right for a hand outside the jam range too: the box is green, never red.
      assert.match(await coach.getByTestId("push-fold").getAttribute("class"), /border-emerald\/50/);
      assert.equal(await coach.getByTestId("idle-card").count(), 0);
      await page.getByRole("button", { name: "★ Play GTO · Check" }).waitFor();
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("tournament status strip and finish", () => {
  it("shows the preview's strip in the header", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await register(page);
    const strip = page.locator('[data-slot="tournament-status"]');
    assert.deepEqual(await strip.locator("li").allTextContents(), [
      "Level9700/1.4k (a1.4k)",
      "Players12of 45",
      "Bubble5 to the money7 paid",
      "Your stack16,80012 bb",
      "Avg stack56,25040 bb",
      "ICM equity4.12%of prizes",
      "Decision acc84%38 graded",
      "Biggest leakCalling jams too wide−3.4 bb spilled",
      "All-in luck+4 bb3 all-ins · ran good",
      "Level up in5hands",
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("counts the field as it stands after a bust and the leak's own loss", async () => {
    // The backend's view with the hero busted 9th of 9, 2 paid: the 8 players left, 6 to the money.
    // Push/fold lost 3.5 of the 4.25 bb.
    const busted = JSON.stringify({
      ...JSON.parse(kFullTournamentView),
      players_remaining: 8,
      field_size: 9,
      paid_places: 2,
      in_the_money: false,
      players_to_money: 6,
      near_bubble: true,
      hero_busted: true,
      finish_place: 9,
      hero_to_act: false,
      regime_stats: [
        { category: "Off the bubble", decisions: 1, mistakes: 0, ev_lost_bb: 0 },
        { category: "Bubble pressure", decisions: 12, mistakes: 2, ev_lost_bb: 3.0 },
      ],
    });
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeTournamentShell, busted]);
    await register(page);
    const strip = page.locator('[data-slot="tournament-status"]');
    assert.equal(await strip.locator('[data-status="Players"]').textContent(), "Players8of 9");
    assert.equal(await strip.locator('[data-status="Bubble"]').textContent(), "Bubble6 to the money2 paid");
    assert.equal(
      await strip.locator('[data-status="Biggest leak"]').textContent(),
      "Biggest leakPush/fold−3.5 bb spilled",
    );
    const review = page.getByTestId("tournament-review");
    assert.equal(
      await review.getByTestId("review-leak").textContent(),
      "Biggest leakPush/fold · −3.5 bb of −4.3 bb spilled in all",
    );
    assert.deepEqual(await review.getByTestId("review-regimes").locator("li").allTextContents(), [
      "Off the bubble100% · 1 spot",
      "Bubble pressure83% · 12 spots · −3.0 bb",
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // The hand over, not yet settled: the backend sends the stack, share and ICM line of the stacks
  // the hand ended with, as the seat shows them; one state from the hand's end to "Next hand →".
  const kCovered =
    "You're covered with the bubble near (factor 1.3) — TIGHTEN: fold marginal spots, avoid coin-flips, let shorter stacks bust first. Survival is worth real $ here.";
  for (const [name, end, stack, tone, share, icm] of [
    [
      "a bust hand's end",
      { hero_stack: 0, hero_stack_bb: 0, hero_icm_share: 0, icm_advice: null },
      "Your stack00 bb",
      "text-bad",
      "ICM equity0.00%of prizes",
      null,
    ],
    [
      "a won hand's end",
      { hero_stack: 18_800, hero_stack_bb: 94, hero_icm_share: 0.1372, icm_advice: kCovered },
      "Your stack18,80094 bb",
      "text-emerald",
      "ICM equity13.72%of prizes",
      `ICM · Bubble${kCovered}`,
    ],
  ]) {
    it(`reads the finished hand's stack, share and ICM line at ${name}`, async () => {
      const full = JSON.parse(kFullTournamentView);
      const view = JSON.stringify({
        ...full,
        ...end,
        hand_complete: true,
        hero_to_act: false,
        to_act: null,
        legal: null,
        recommended_action: null,
        stage: "Complete",
        seats: full.seats.map((s) => (s.is_hero ? { ...s, stack: end.hero_stack } : s)),
      });
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeTournamentShell, view]);
      await register(page);
      const strip = page.locator('[data-slot="tournament-status"]');
      assert.equal(await strip.locator('[data-status="Your stack"]').textContent(), stack);
      // The value's colour: its tone's class and no other tone's.
      const classes = (await strip.locator('[data-status="Your stack"] > div').nth(1).getAttribute("class")).split(" ");
      assert.deepEqual(
        classes.filter((c) => /^text-(emerald|caution|bad)$/.test(c)),
        [tone],
      );
      assert.equal(await strip.locator('[data-status="ICM equity"]').textContent(), share);
      const line = page.locator('[data-slot="coach"]').getByTestId("icm-advice");
      if (icm === null) assert.equal(await line.count(), 0);
      else assert.equal(await line.textContent(), icm);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it("puts the finish panel and review in place of the action bar once busted", async () => {
    const busted = JSON.stringify({
      ...JSON.parse(kFullTournamentView),
      hero_busted: true,
      finish_place: 12,
      hero_to_act: false,
    });
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeTournamentShell, busted]);
    await register(page);
    const finish = page.locator('[data-slot="tournament-finish"]');
    assert.equal(await finish.getByTestId("finish-headline").textContent(), "Busted — finished 12th");
    const review = finish.getByTestId("tournament-review");
    assert.equal(await review.locator("h3 + span").textContent(), "30 decisions · 80% GTO");
    assert.equal(
      await review.getByTestId("review-leak").textContent(),
      "Biggest leakPush/fold · −3.5 bb of −4.3 bb spilled in all",
    );
    assert.deepEqual(await review.locator("tbody tr").allTextContents(), [
      "Push/fold92−3.5",
      "Postflop call/fold61−0.8",
    ]);
    // One regime row: no accuracy-by-pressure section.
    assert.equal(await review.getByTestId("review-regimes").count(), 0);
    assert.equal(await review.getByTestId("review-allin").textContent(), "All-in EV · 1 all-in-6 bb below expectation");
    assert.equal(await page.getByRole("button", { name: "Fold" }).count(), 0);
    assert.equal(await page.getByTestId("push-fold").count(), 0);
    await finish.getByRole("button", { name: "Back to setup →" }).waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });
});
