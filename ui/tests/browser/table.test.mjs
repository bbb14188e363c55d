// The table screens in the built page: preview data, then a fake shell that scripts a hand.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, kFakeBridge, kZeroStats as stats, openHome, settle } from "./harness.mjs";

const env = browserSuite();
const texts = (loc) => loc.evaluateAll((els) => els.map((e) => e.textContent));
const buttons = (page, within) => texts(page.locator(`${within} button`));

async function sitDown(page) {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByTestId("poker-table").waitFor();
}

describe("cash table on preview data", () => {
  it("keeps the top seat's cards clear of the header in a small window", async () => {
    const { page } = await openHome(env.browser.context, env.server.url);
    await page.setViewportSize({ width: 1100, height: 720 });
    await sitDown(page);
    // The cards' fade-in ends 8 px higher than it starts: read where it comes to rest.
    const [header, top] = await settle(page, () =>
      page.evaluate(() => [
        document.querySelector("header").getBoundingClientRect().bottom,
        Math.min(
          ...[...document.querySelectorAll("[data-testid=poker-table] *")].map((e) => e.getBoundingClientRect().top),
        ),
      ]),
    );
    assert.ok(top >= header + 8, `table content at ${top}, header ends at ${header}`);
    await page.close();
  });

  it("draws the header, seats, button, bets and pot", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    assert.equal(await page.getByTestId("table-line").textContent(), "Hand #12 · Preflop · 1/2");
    assert.equal(await page.getByTestId("pnl").textContent(), "+24");
    assert.equal(await page.getByTestId("pnl").getAttribute("title"), "Session profit / loss");
    assert.deepEqual(await buttons(page, "header"), [
      "Instant",
      "Fast",
      "Realistic",
      "Stats 91%",
      "Hands",
      "Types: Hidden",
      "Auto: On",
      "New hand",
      "Exit",
    ]);
    assert.equal(await page.getByRole("button", { name: "Fast" }).getAttribute("aria-pressed"), "true");
    const seats = await texts(page.locator("[data-seat]"));
    assert.deepEqual(seats, ["A♠K♠You200", "Seat 2200", "Seat 3200", "Seat 4200", "Seat 5199", "Seat 6198"]);
    assert.deepEqual(await texts(page.getByTestId("dealer-button")), ["D"]);
    assert.deepEqual(await texts(page.getByTestId("chip-stack")), ["1", "2"]);
    assert.equal(await page.getByTestId("pot").textContent(), "Pot3");
    assert.deepEqual(
      await page.locator('[data-seat="0"] [data-card]').evaluateAll((e) => e.map((x) => x.textContent)),
      ["A♠", "K♠"],
    );
    assert.equal(await page.locator('[data-slot="coach"]').count(), 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("shows the action bar's texts and moves its size", async () => {
    const { page } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    const bar = page.getByTestId("action-bar");
    assert.deepEqual(await buttons(page, '[data-testid="action-bar"]'), [
      "2bb",
      "2.5bb",
      "3bb",
      "4bb",
      "All-in",
      "GTO",
      "★ Play GTO · Raise 5",
      "Fold",
      "Call 2",
      "Raise 4",
    ]);
    assert.equal(await bar.getByText("Raise to").textContent(), "Raise to");
    assert.equal(await page.getByTestId("size-bb").textContent(), "2.0bb");
    await bar.getByRole("button", { name: "3bb" }).click();
    assert.equal(await bar.getByRole("spinbutton").inputValue(), "6");
    assert.equal(await page.getByTestId("size-bb").textContent(), "3.0bb");
    await bar.getByRole("button", { name: "All-in" }).click();
    assert.equal(await bar.getByRole("button", { name: "Raise 200" }).textContent(), "Raise 200");
    await bar.getByRole("spinbutton").fill("100000");
    await bar.getByRole("spinbutton").blur();
    assert.equal(await bar.getByRole("spinbutton").inputValue(), "200");
    await bar.getByRole("button", { name: "GTO", exact: true }).click();
    assert.equal(await page.getByTestId("size-bb").textContent(), "2.5bb");
    await page.close();
  });

  it("reveals types, opens the empty hand history and closes it with Escape", async () => {
    const { page } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    await page.getByRole("button", { name: "Types: Hidden" }).click();
    assert.equal(await page.getByRole("button", { name: "Types: Shown" }).textContent(), "Types: Shown");
    assert.deepEqual(await texts(page.locator("[data-seat] span[title]")), [
      "Solid Nit",
      "Elite LAG",
      "Solid TAG",
      "Weak Station",
      "Elite Reg",
    ]);
    await page.getByRole("button", { name: "Hands" }).click();
    const drawer = page.getByRole("dialog", { name: "Hand History" });
    await drawer.getByText("No completed hands yet.", { exact: false }).waitFor();
    assert.equal(
      await drawer.locator("p").nth(1).textContent(),
      "No completed hands yet. Play a hand or two and each one lands here for step-by-step review.",
    );
    assert.equal(await drawer.locator("p").first().textContent(), "0 hands · click to replay");
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Exit" }).click();
    await page.getByRole("tab", { name: "Cash" }).waitFor();
    assert.deepEqual(await activeTabs(page), ["Stats & History", "Cash"]);
    await page.close();
  });
});

describe("tournament table on preview data", () => {
  it("shows exact amounts and no cash-only controls", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await page.getByRole("button", { name: "Tournament", exact: true }).click();
    await page.getByRole("button", { name: "Register →" }).click();
    await page.getByTestId("poker-table").waitFor();
    assert.equal(await page.locator("header > div > span").first().textContent(), "Tournament · 45-runner");
    assert.deepEqual(await buttons(page, "header"), [
      "Instant",
      "Fast",
      "Realistic",
      "Types: Hidden",
      "Auto: On",
      "Exit",
    ]);
    assert.equal(await page.getByTestId("pot").textContent(), "Pot3,500");
    assert.equal(await page.locator('[data-seat="0"] [data-testid="seat-stack"]').textContent(), "16,800");
    assert.deepEqual(await texts(page.getByTestId("chip-stack")), ["1,400", "700"]);
    assert.deepEqual((await buttons(page, '[data-testid="action-bar"]')).slice(-4), [
      "★ Play GTO · Raise 16,800",
      "Fold",
      "Call 1,400",
      "Raise 2,800",
    ]);
    for (const name of ["Stats", "Hands", "New hand"]) {
      assert.equal(
        await page
          .getByRole("button", { name, exact: false })
          .filter({ hasText: new RegExp(`^${name}`) })
          .count(),
        0,
      );
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// ---- A fake shell that scripts one hand ------------------------------------------------------

const card = (rank, suit) => ({ rank, suit });
function seat(i, stack, committed, over = {}) {
  return {
    seat: i,
    stack,
    committed_street: committed,
    committed_total: committed,
    status: "Active",
    hole: i === 0 ? [card("Ace", "Spades"), card("King", "Spades")] : null,
    style: null,
    skill: null,
    is_button: i === 2,
    is_hero: i === 0,
    is_to_act: false,
    read_correct: false,
    read_level: "None",
    coarse_style: null,
    exploit: null,
    observed: null,
    ...over,
  };
}
function view(over) {
  return {
    seats: [seat(0, 199, 1), seat(1, 198, 2), seat(2, 200, 0)],
    board: [],
    stage: "Preflop",
    current_bet: 2,
    min_raise: 2,
    big_blind: 2,
    total_pot: 3,
    to_act: 2,
    hero_seat: 0,
    button: 2,
    hand_number: 1,
    legal: null,
    recommended_action: null,
    pots: [],
    hero_to_act: false,
    hand_complete: false,
    coach: null,
    feedback: null,
    session_pnl: 0,
    stats,
    defence: null,
    defence_exploit: null,
    betting: null,
    betting_exploit: null,
    preflop_exploit: null,
    preflop_steal: null,
    postflop_opponents: 0,
    hero_hand: null,
    ...over,
  };
}
// A recorded hand's fields before its seats: three seats at 1/2, the hero first after the button.
const kRecordHeader = {
  button: 2,
  hero_seat: 0,
  small_blind: 1,
  big_blind: 2,
  ante: 0,
  straddle: false,
  rake_bps: 0,
  rake_cap: 0,
};
const ok = (v) => ({ ok: JSON.stringify(v) });
const heroLegal = {
  seat: 0,
  can_fold: true,
  can_check: false,
  can_call: true,
  call_amount: 1,
  can_raise: true,
  min_raise_to: 4,
  max_raise_to: 200,
};
const kScript = {
  "app.version": { ok: '"0.1.5"' },
  "updater.check": { ok: "null" },
  start_session: ok(view({})),
  step_bot: [
    ok({
      acted: true,
      view: view({
        to_act: 0,
        hero_to_act: true,
        legal: heroLegal,
        seats: [seat(0, 199, 1, { is_to_act: true }), seat(1, 198, 2), seat(2, 200, 0, { status: "Folded" })],
      }),
    }),
    ok({
      acted: true,
      view: view({
        to_act: null,
        hand_complete: true,
        stage: "Complete",
        total_pot: 0,
        session_pnl: 2,
        board: [
          card("Ace", "Hearts"),
          card("Seven", "Clubs"),
          card("Two", "Diamonds"),
          card("Nine", "Spades"),
          card("Four", "Hearts"),
        ],
        seats: [
          seat(0, 202, 0),
          seat(1, 198, 0, { hole: [card("King", "Hearts"), card("Queen", "Clubs")] }),
          seat(2, 200, 0, { status: "Folded" }),
        ],
      }),
    }),
  ],
  hero_action: ok(
    view({ to_act: 1, seats: [seat(0, 198, 2), seat(1, 198, 2), seat(2, 200, 0, { status: "Folded" })], total_pot: 4 }),
  ),
  next_hand: ok(view({ hand_number: 2, to_act: 0, hero_to_act: true, legal: heroLegal })),
  solve_postflop: ok(null),
  end_session: ok([]),
};

// The cash table with one recorded hand, its Hand History open.
async function openHands(record, more = {}) {
  const script = {
    ...kScript,
    start_session: ok(view({ to_act: 0, hero_to_act: true, legal: heroLegal })),
    hand_history: ok([record]),
    ...more,
  };
  const opened = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
  await sitDown(opened.page);
  await opened.page.getByRole("button", { name: "Hands" }).click();
  return opened;
}

describe("cash table with a fake shell", () => {
  it("plays a scripted hand from bot steps to showdown and the next hand", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, kScript]);
    await sitDown(page);
    await page.getByRole("button", { name: "Instant" }).click();
    await page.getByRole("button", { name: "Call 1" }).click();
    await page.getByRole("button", { name: "Next hand →" }).waitFor();
    assert.equal(await page.getByTestId("table-line").textContent(), "Hand #1 · Hand complete · 1/2");
    assert.equal(await page.getByTestId("pnl").textContent(), "+2");
    assert.deepEqual(
      await page.locator('[data-seat="1"] [data-card]').evaluateAll((e) => e.map((x) => x.textContent)),
      ["K♥", "Q♣"],
    );
    assert.equal(await page.locator('[data-seat="2"]').getByText("Folded").textContent(), "Folded");
    assert.equal(await page.getByTestId("board").locator("[data-card]").count(), 5);
    await page.getByRole("button", { name: "Next hand →" }).click();
    await page.getByTestId("action-bar").waitFor();
    assert.equal(await page.getByTestId("table-line").textContent(), "Hand #2 · Preflop · 1/2");
    const names = await page.evaluate(() => window.__calls.map((c) => c[0]).filter((n) => !n.includes(".")));
    // The page's load asks once what the start recovered; then the table's own commands.
    assert.deepEqual(names, ["recovered_games", "start_session", "step_bot", "hero_action", "step_bot", "next_hand"]);
    const action = await page.evaluate(() => window.__calls.find((c) => c[0] === "hero_action")[1]);
    assert.equal(action, '{"action":{"kind":"Call"}}');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("replays a recorded hand and keeps a refused lab start in the footer", async () => {
    const record = {
      ...kRecordHeader,
      hand_number: 4,
      stacks: [200, 200, 200],
      holes: [[card("Ace", "Spades"), card("Ten", "Spades")], [card("King", "Hearts"), card("Queen", "Clubs")], null],
      shown: [true, true, false],
      board: [card("Ace", "Hearts"), card("Seven", "Clubs"), card("Two", "Diamonds")],
      actions: [
        { seat: 2, stage: "Preflop", action: { kind: "Fold" }, pot_after: 3 },
        { seat: 0, stage: "Preflop", action: { kind: "Raise", to: 6 }, pot_after: 8 },
        { seat: 1, stage: "Preflop", action: { kind: "Call" }, pot_after: 12 },
        { seat: 1, stage: "Flop", action: { kind: "Check" }, pot_after: 12 },
      ],
      net: [6, -6, 0],
      decisions: [
        {
          hand_number: 4,
          street: "Preflop",
          position: "SB",
          situation: "Unopened",
          action: "Raise 6",
          verdict: "Mistake",
          ev_lost_bb: 0.4,
          note: "Limp more.",
        },
      ],
      styles: [null, "Nit", "Reg"],
    };
    const { page } = await openHands(record, { start_lab: { err: "lab deal refused: card used twice" } });
    const row = page.getByTestId("hand-row");
    assert.equal(await row.textContent(), "#4+1A♠10♠A♥7♣2♦Mistake+6");
    assert.equal(await row.locator("[title]").getAttribute("title"), "A10s · net +6 chips");
    await row.click();
    assert.equal(await page.getByTestId("replay-title").textContent(), "Hand #4 · +1 A10s");
    assert.equal(await page.getByTestId("replay-pot").textContent(), "Pot3");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.getByTestId("replay-step").textContent(), "Preflop · step 2/4");
    assert.equal(await page.getByTestId("replay-action").textContent(), "You · +1 Raise to 6 pot 8");
    assert.equal(
      await page.getByTestId("replay-coach").textContent(),
      "Coach · Preflop · UnopenedMistakeYou: Raise 6 — Limp more.−0.4bb",
    );
    // With the slider focused an arrow moves one step, not two.
    await page.getByRole("slider", { name: "Replay step" }).focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.getByTestId("replay-step").textContent(), "Preflop · step 3/4");
    await page.getByRole("slider", { name: "Replay step" }).fill("4");
    assert.equal(await page.getByTestId("replay-step").textContent(), "Flop · step 4/4");
    assert.equal(await page.getByTestId("replay-table").locator("[data-card]:not([data-card=back])").count(), 7);
    await page.getByRole("button", { name: "Send to Lab →" }).click();
    await page.getByText("lab deal refused: card used twice").waitFor();
    assert.equal(await page.getByTestId("replay-footer").textContent(), "lab deal refused: card used twice");
    assert.equal(await page.getByRole("button", { name: "Send to Lab →" }).isEnabled(), true);
    const sent = await page.evaluate(() => window.__calls.find((c) => c[0] === "start_lab")[1]);
    assert.equal(
      sent,
      '{"config":{"num_seats":3,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200,"straddle":false,"rake_bps":0,"rake_cap":0},' +
        '"heroSeat":0,"button":2,"stacks":[200,200,200],"deal":{"holes":[[{"rank":"Ace","suit":"Spades"},{"rank":"Ten","suit":"Spades"}],' +
        '[{"rank":"King","suit":"Hearts"},{"rank":"Queen","suit":"Clubs"}],null],"board":[{"rank":"Ace","suit":"Hearts"},{"rank":"Seven","suit":"Clubs"},{"rank":"Two","suit":"Diamonds"}]}}',
    );
    await page.close();
  });

  it("ends a hand whose jam nobody called with the pot that was won, the jam back in its stack", async () => {
    const record = {
      ...kRecordHeader,
      hand_number: 7,
      stacks: [100, 200, 200],
      holes: [[card("Ace", "Spades"), card("Ten", "Spades")], null, null],
      shown: [false, false, false],
      board: [card("Ace", "Hearts"), card("Seven", "Clubs"), card("Two", "Diamonds")],
      actions: [
        { seat: 2, stage: "Preflop", action: { kind: "Call" }, pot_after: 5 },
        { seat: 0, stage: "Preflop", action: { kind: "Call" }, pot_after: 6 },
        { seat: 1, stage: "Preflop", action: { kind: "Check" }, pot_after: 6 },
        { seat: 0, stage: "Flop", action: { kind: "Bet", to: 98 }, pot_after: 104 },
        { seat: 1, stage: "Flop", action: { kind: "Fold" }, pot_after: 104 },
        { seat: 2, stage: "Flop", action: { kind: "Fold" }, pot_after: 104 },
      ],
      net: [4, -2, -2],
      decisions: [],
      styles: [null, "Nit", "Reg"],
    };
    const { page, errors } = await openHands(record);
    await page.getByTestId("hand-row").click();
    const slider = page.getByRole("slider", { name: "Replay step" });
    const hero = page.locator("[data-replay-seat='0']");
    await slider.fill("4");
    assert.equal(await page.getByTestId("replay-pot").textContent(), "Pot104");
    assert.deepEqual(await texts(page.getByTestId("replay-bet")), ["98"]);
    assert.equal(await hero.getByText("All-in", { exact: true }).count(), 1);
    await slider.fill("6");
    assert.equal(await page.getByTestId("replay-step").textContent(), "Flop · step 6/6");
    assert.equal(await page.getByTestId("replay-pot").textContent(), "Pot6");
    // One state: the line's pot less what came back is the pill's.
    assert.equal(await page.getByTestId("replay-action").textContent(), "Seat 3 · +0 Fold pot 104 · 98 returned");
    assert.deepEqual(await texts(page.getByTestId("replay-bet")), []);
    assert.equal(await hero.getByText("All-in", { exact: true }).count(), 0);
    assert.equal(await hero.textContent(), "A♠10♠You104+1");
    assert.equal(await page.getByTestId("replay-result").textContent(), "You win 6");
    assert.deepEqual(errors, []);
    await page.close();
  });
  it("ends a big-blind ante hand on the table after the award: the ante's level back, no win", async () => {
    // The hero on the button raises to 6, the small blind folds, the big blind calls with its
    // ante of 2 in (14 in by the river against the hero's 12) and loses the showdown: 2 come
    // back to it, the pot is 25, the hero's 164 end at 177 (+13 in the list).
    const record = {
      ...kRecordHeader,
      button: 0,
      ante: 2,
      hand_number: 9,
      stacks: [164, 200, 200],
      holes: [[card("Ace", "Spades"), card("Ten", "Spades")], null, [card("King", "Hearts"), card("Queen", "Clubs")]],
      shown: [true, false, true],
      board: [
        card("Ace", "Hearts"),
        card("Seven", "Clubs"),
        card("Two", "Diamonds"),
        card("Nine", "Spades"),
        card("Four", "Hearts"),
      ],
      actions: [
        { seat: 0, stage: "Preflop", action: { kind: "Raise", to: 6 }, pot_after: 11 },
        { seat: 1, stage: "Preflop", action: { kind: "Fold" }, pot_after: 11 },
        { seat: 2, stage: "Preflop", action: { kind: "Call" }, pot_after: 15 },
        { seat: 2, stage: "Flop", action: { kind: "Check" }, pot_after: 15 },
        { seat: 0, stage: "Flop", action: { kind: "Bet", to: 6 }, pot_after: 21 },
        { seat: 2, stage: "Flop", action: { kind: "Call" }, pot_after: 27 },
        { seat: 2, stage: "Turn", action: { kind: "Check" }, pot_after: 27 },
        { seat: 0, stage: "Turn", action: { kind: "Check" }, pot_after: 27 },
        { seat: 2, stage: "River", action: { kind: "Check" }, pot_after: 27 },
        { seat: 0, stage: "River", action: { kind: "Check" }, pot_after: 27 },
      ],
      net: [13, -1, -12],
      decisions: [],
      styles: [null, "Nit", "Reg"],
    };
    const { page, errors } = await openHands(record);
    assert.equal(await page.getByTestId("hand-row").locator("[title]").getAttribute("title"), "A10s · net +13 chips");
    await page.getByTestId("hand-row").click();
    const slider = page.getByRole("slider", { name: "Replay step" });
    await slider.fill("9");
    assert.equal(await page.getByTestId("replay-pot").textContent(), "Pot27");
    assert.equal(await page.getByTestId("replay-result").count(), 0);
    await slider.fill("10");
    assert.equal(await page.getByTestId("replay-step").textContent(), "River · step 10/10");
    assert.equal(await page.getByTestId("replay-pot").textContent(), "Pot25");
    assert.deepEqual(await texts(page.getByTestId("replay-bet")), []);
    assert.equal(await page.locator("[data-replay-seat='0']").textContent(), "A♠10♠YouD177+0");
    assert.equal(await page.locator("[data-replay-seat='2']").textContent(), "K♥Q♣Seat 3188+2");
    assert.equal(await page.getByTestId("replay-result").textContent(), "You win 25");
    assert.deepEqual(errors, []);
    await page.close();
  });
});
