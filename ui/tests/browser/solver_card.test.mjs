// The solver card at the cash table inside a fake shell whose solves answer only when the test
// lets them: the running time, a memory refusal, and no answer shown for a hand that has moved on.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { kBaseView } from "../../../bench/ui/fake_table.mjs";
import { badgeTexts, kExactBadge, kQuickBadge, spot } from "./coach_spots.mjs";
import { browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

// Each next_hand answers the next view of the queue; each solve_postflop waits in
// window.__solves until the test answers it.
const kHeldSolveBridge = ([first, views]) => {
  window.__solves = [];
  window.__views = views;
  const fixed = {
    "app.version": '"0.1.5"',
    "updater.check": "null",
    start_session: first,
    range_snapshot: "[]",
    end_session: "[]",
  };
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name) {
      if (name === "solve_postflop") return new Promise((answer) => window.__solves.push(answer));
      if (name === "next_hand") return Promise.resolve({ ok: window.__views.shift() });
      return Promise.resolve(name in fixed ? { ok: fixed[name] } : { err: `Command ${name} not found` });
    },
  };
};
const answerSolve = (page, answer) => page.evaluate((a) => window.__solves.shift()(a), answer);

const card = (rank, suit) => ({ rank, suit });
const legal = {
  seat: 0,
  can_fold: false,
  can_check: true,
  can_call: false,
  call_amount: 0,
  can_raise: true,
  min_raise_to: 2,
  max_raise_to: 200,
};
const heads_up = kBaseView.seats.map((s, i) => (i === 0 || i === 5 ? s : { ...s, status: "Folded" }));
const flop = (hand) =>
  JSON.stringify({
    ...kBaseView,
    seats: heads_up,
    hand_number: hand,
    stage: "Flop",
    board: [card("King", "Diamonds"), card("Eight", "Spades"), card("Three", "Clubs")],
    current_bet: 0,
    to_act: 0,
    hero_to_act: true,
    legal,
    recommended_action: null,
    postflop_opponents: 1,
    total_pot: 4,
  });
const preflop = (hand) => JSON.stringify({ ...kBaseView, hand_number: hand });
const kSolved = JSON.stringify({
  actions: [
    { label: "Check", freq: 0.6, ev: 1.0 },
    { label: "Bet 2", freq: 0.4, ev: 1.2 },
  ],
  hero_equity: 0.55,
  exploitability: 0.02,
  facing_bet: null,
  starting_pot: 4,
  quality: "Solved",
  quality_reason: null,
  opponent_reach: 1,
  decision_pot: 4,
});
const kRefusal = "game: Memory usage exceeds the budget: the game needs more than 6.88 GB, the budget is 1.72 GB";
const kNothingToSpare =
  "game: No memory can be spared for the game now: 132.7 MB is available and 134.2 MB is kept back";

// Solved answers (0.5 % of an 8-chip pot at most); at bb 2 an EV of 2 chips is +1.0bb.
const solvedMix = (rows) =>
  JSON.stringify({
    actions: rows.map(([label, freq, ev]) => ({ label, freq, ev })),
    hero_equity: 0.5,
    exploitability: 0.008,
    facing_bet: null,
    starting_pot: 8,
    quality: "Solved",
    quality_reason: null,
    opponent_reach: 1,
    decision_pot: 8,
  });

async function sitDown(page) {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByTestId("poker-table").waitFor();
}

describe("solver card", () => {
  it("counts the seconds of a running solve, then says a spot is too large for this machine", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kHeldSolveBridge,
      [flop(1), [flop(2), flop(3), flop(4)]],
    ]);
    // Date.now stands still while the timers run on: the line reads what the solve's first frame
    // shows however slow the machine, and moves on when the test moves the time.
    const now = await page.evaluate(() => Date.now());
    await page.clock.setFixedTime(now);
    await sitDown(page);
    const coach = page.locator('[data-slot="coach"]');
    const refining = coach.getByTestId("refining-card");
    await refining.waitFor();
    assert.equal(await refining.getByTestId("solve-elapsed").textContent(), "Solver running · 0 s");
    await page.clock.setFixedTime(now + 1000);
    await refining.getByText("Solver running · 1 s").waitFor();
    assert.equal(await refining.getByTestId("solve-elapsed").textContent(), "Solver running · 1 s");

    await answerSolve(page, { err: kRefusal });
    const refused = coach.getByTestId("solve-error");
    await refused.waitFor();
    assert.deepEqual(await refused.locator("p").allTextContents(), [
      "Spot too large to solve",
      "This spot is too large to solve on this machine: it needs more than 6.88 GB of memory, and 1.72 GB can be spared for it now.",
    ]);
    assert.equal(await refining.count(), 0);
    assert.equal(await coach.getByTestId("idle-card").count(), 0);

    // Another error is shown as the backend wrote it; a new hand clears it and counts afresh.
    await page.getByRole("button", { name: "New hand" }).click();
    await refining.waitFor();
    assert.equal(await refused.count(), 0);
    assert.equal(await refining.getByTestId("solve-elapsed").textContent(), "Solver running · 0 s");
    await answerSolve(page, { err: "solve task failed: unknown error" });
    await refused.waitFor();
    assert.deepEqual(await refused.locator("p").allTextContents(), [
      "Solver error",
      "solve task failed: unknown error",
    ]);

    // A machine that can spare nothing says so, with what is available and what is kept back.
    await page.getByRole("button", { name: "New hand" }).click();
    await refining.waitFor();
    await answerSolve(page, { err: kNothingToSpare });
    await refused.waitFor();
    assert.deepEqual(await refused.locator("p").allTextContents(), [
      "No memory to spare",
      "No memory can be spared for a solve on this machine now: 132.7 MB is available, and 134.2 MB is kept back for the rest of the system.",
    ]);

    // The watch stopped the solve because something else took the memory: plain words again.
    await page.getByRole("button", { name: "New hand" }).click();
    await refining.waitFor();
    await answerSolve(page, { err: "Stopped: this machine ran short of memory while solving." });
    await refused.waitFor();
    assert.deepEqual(await refused.locator("p").allTextContents(), [
      "Stopped: short of memory",
      "This machine ran short of memory while solving, so the solve stopped and gave its memory back. The coach uses the quick estimate above.",
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("compares only the rows the mix plays: the unplayed row is muted and never bold", async () => {
    // [the answer, the rows shown, the bold EV's row, the note]
    const cases = [
      // A pure fold beside an all-in of far higher EV that the mix never plays.
      [
        [
          ["Fold", 1, 0],
          ["All-in 148", 0, 142],
        ],
        ["Fold0.0bb100%", "All-in 148+71.0bb0%"],
        null,
        null,
      ],
      // The two played rows are 0.2 bb apart; the unplayed all-in is further off.
      [
        [
          ["Bet 31", 0.95, 84],
          ["Check", 0.05, 83.6],
          ["All-in 96", 0, 80.6],
        ],
        ["Bet 31+42.0bb95%", "Check+41.8bb5%", "All-in 96+40.3bb0%"],
        null,
        "Actions nearly indifferent — any listed play is fine.",
      ],
      // A decisive gap between played rows: the best of them is bold, not the unplayed one above.
      [
        [
          ["Check", 0.6, 0],
          ["Bet 4", 0.396, 2],
          ["All-in 200", 0.004, 10],
        ],
        ["Check0.0bb60%", "Bet 4+1.0bb40%", "All-in 200+5.0bb0%"],
        "Bet 4",
        "Clear best action — the EV gap is decisive.",
      ],
    ];
    const views = cases.map((_c, i) => JSON.stringify(spot(i === 0, i + 1)));
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kHeldSolveBridge,
      [views[0], views.slice(1)],
    ]);
    await sitDown(page);
    const coach = page.locator('[data-slot="coach"]');
    const panel = coach.getByTestId("solver-panel");
    const kUnplayed =
      "Played under 0.5% by the mix: its EV is the solve's least settled figure, so it is not compared.";
    for (const [i, [rows, texts, bold, note]] of cases.entries()) {
      if (i > 0) await page.getByRole("button", { name: "New hand" }).click();
      // Until the answer comes the coach reads by the quick estimate, and the badge says so.
      await coach.getByTestId("refining-card").waitFor();
      assert.deepEqual(await badgeTexts(coach), kQuickBadge);
      await answerSolve(page, { ok: solvedMix(rows) });
      await panel.waitFor();
      assert.deepEqual(await badgeTexts(coach), kExactBadge);
      assert.deepEqual(await panel.locator("li").allTextContents(), texts);
      // Each row as drawn: bold EVs, whether played, the label's colour and the row's hover.
      const drawn = await panel.locator("li").evaluateAll((lis) =>
        lis.map((li) => ({
          bold: [...li.querySelectorAll("span")].some((e) => getComputedStyle(e).fontWeight === "700"),
          played: li.dataset.played,
          label: getComputedStyle(li.querySelector("span")).color,
          hover: li.title,
        })),
      );
      const equity = await panel.getByText(/^Solver equity/).evaluate((e) => getComputedStyle(e).color);
      const ink = await panel
        .locator("li span")
        .first()
        .evaluate((e) => getComputedStyle(e.closest("section")).color);
      rows.forEach(([label, freq], r) => {
        const played = freq >= 0.005;
        assert.equal(drawn[r].bold, label === bold, `${label} bold`);
        assert.equal(drawn[r].played, String(played), `${label} played`);
        assert.equal(drawn[r].label, played ? ink : equity, `${label} colour`);
        assert.equal(drawn[r].hover, played ? "" : kUnplayed, `${label} hover`);
      });
      assert.notEqual(ink, equity);
      const paragraphs = await panel.locator(":scope > p").allTextContents();
      assert.deepEqual(paragraphs.slice(0, -2), note === null ? [] : [note]);
      assert.equal(paragraphs.at(-2), "Solved to 0.1% of the pot.");
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("never shows the answer of a solve whose hand has moved on", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kHeldSolveBridge,
      [flop(1), [preflop(2), flop(3)]],
    ]);
    await sitDown(page);
    const coach = page.locator('[data-slot="coach"]');
    await coach.getByTestId("refining-card").waitFor();
    // Hand 2 comes while hand 1's solve runs; its answer then arrives and is dropped.
    await page.getByRole("button", { name: "New hand" }).click();
    await page
      .getByTestId("table-line")
      .getByText(/^Hand #2/)
      .waitFor();
    await answerSolve(page, { ok: kSolved });
    // Time for the answer to be drawn, had it been kept: two frames however slow the machine.
    const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    await Promise.all([page.waitForTimeout(200), frame().then(frame)]);
    assert.equal(await coach.getByTestId("solver-panel").count(), 0);
    assert.equal(await coach.getByTestId("refining-card").count(), 0);

    // Hand 3's own answer is shown.
    await page.getByRole("button", { name: "New hand" }).click();
    await coach.getByTestId("refining-card").waitFor();
    await answerSolve(page, { ok: kSolved });
    const panel = coach.getByTestId("solver-panel");
    await panel.waitFor();
    assert.equal(await panel.locator("span").first().textContent(), "GTO optimal · exact solver");
    assert.equal(await coach.getByTestId("solve-error").count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
