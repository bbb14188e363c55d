// How close a solve got, on the solver card and in "★ Play GTO", at the cash table and in the lab:
// a fake shell answers each hero view's solve with a chosen exploitability, and each hero action
// with the next case's view.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { isDeepStrictEqual } from "node:util";
import { badgeTexts, kCloseBadge, kExactBadge, kQuickBadge, spot } from "./coach_spots.mjs";
import { browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

// Every action and lab action answers the next view; every solve the next answer of its queue.
// A line solve waits in window.__lines until the test answers it.
const kQualityBridge = ([first, views, spots]) => {
  window.__calls = [];
  window.__views = views;
  window.__spots = spots;
  window.__lines = [];
  const fixed = {
    "app.version": '"0.1.5"',
    "updater.check": "null",
    start_session: first,
    start_lab: first,
    range_snapshot: "[]",
    lab_range_snapshot: "[]",
    end_session: "[]",
    end_lab: "null",
  };
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name, args) {
      window.__calls.push([name, JSON.stringify(args)]);
      if (name === "hero_action" || name === "lab_action") return Promise.resolve({ ok: window.__views.shift() });
      if (name === "solve_postflop" || name === "solve_lab_postflop")
        return Promise.resolve({ ok: window.__spots.shift() });
      if (name === "solve_postflop_line") return new Promise((answer) => window.__lines.push(answer));
      return Promise.resolve(name in fixed ? { ok: fixed[name] } : { err: `Command ${name} not found` });
    },
  };
};

// The solve's stop is measured against the 8 chips at the street's start: 0.04 chips is 0.5 %.
// No finished iteration: the backend writes no rows and no equity.
// The verdict is the backend's, written here as it would write it for the figure (or, off the
// solution's path, whatever the figure).
const verdict = (exploitability, reason) => ({
  quality:
    reason !== null || exploitability === null || exploitability > 0.4
      ? "NotSolved"
      : exploitability > 0.04
        ? "Close"
        : "Solved",
  quality_reason: reason,
  opponent_reach: reason === null ? 0.5 : 0.001,
  decision_pot: 12,
});
const answer = (facing, exploitability, reason = null) =>
  JSON.stringify(
    exploitability === null
      ? {
          actions: [],
          hero_equity: 0,
          exploitability: null,
          facing_bet: facing ? 0.5 : null,
          starting_pot: 8,
          ...verdict(null, reason),
        }
      : facing
        ? {
            actions: [
              { label: "Raise 12", freq: 0.55, ev: 3.0 },
              { label: "Call", freq: 0.35, ev: 2.0 },
              { label: "Fold", freq: 0.1, ev: 0 },
            ],
            hero_equity: 0.41,
            exploitability,
            facing_bet: 0.5,
            starting_pot: 8,
            ...verdict(exploitability, reason),
          }
        : {
            actions: [
              { label: "Bet 6", freq: 0.6, ev: 2.4 },
              { label: "Check", freq: 0.4, ev: 2.2 },
            ],
            hero_equity: 0.62,
            exploitability,
            facing_bet: null,
            starting_pot: 8,
            ...verdict(exploitability, reason),
          },
  );

const kFacingFooter =
  "Exact heads-up GTO — the true call / raise / fold mix at this bet size. This is the authoritative read; the quick estimate below is the MDF / pot-odds heuristic.";
const kCheckedFooter =
  "Exact heads-up GTO for this checked-to-you spot — the authoritative read. The quick estimate below is the value heuristic (which is what multiway falls back to).";
const close = (x) =>
  `Close to GTO — stopped at the time limit, ${x}% of the pot from equilibrium. The quick estimate below is the heuristic.`;
const notSolved = (x) =>
  `This spot needs more than 60 s on this machine: the solve got to ${x}% of the pot from equilibrium, too far to trust. The coach uses the quick estimate below.`;
const kNoIteration = "This spot needs more than 60 s on this machine. The coach uses the quick estimate below.";

const kFacingRows = ["Raise 12+1.5bb55%", "Call+1.0bb35%", "Fold0.0bb10%"];
const kCheckedRows = ["Bet 6+1.2bb60%", "Check+1.1bb40%"];
const kFacingHead = ["GTO solver · facing 0.50× pot", "Solver equity 41%"];
const kCheckedHead = ["GTO optimal · exact solver", "Solver equity 62%"];
const kCheckedCloseHead = ["GTO optimal · close to exact", "Solver equity 62%"];
const kNotSolvedHead = ["Not solved in time"];
const kOffPathHead = ["Not a solver read"];
const kOffPath =
  "The opponent's line here is one the solution almost never plays, so its figures for this decision are not settled. The coach uses the quick estimate below.";
const kUnsettled =
  "The solution's figures for this decision are not settled: a play its mix makes often is worth far less than its best. The coach uses the quick estimate below.";

// [name, facing, exploitability, header spans, rows, paragraphs, the button's text, the action sent]
const kCases = [
  [
    "0.5 %, facing a bet",
    true,
    0.04,
    kFacingHead,
    kFacingRows,
    ["Clear best action — the EV gap is decisive.", "Solved to 0.5% of the pot.", kFacingFooter],
    "★ Play GTO · Raise 12",
    { kind: "Raise", to: 12 },
  ],
  [
    "0.5 %, checked to",
    false,
    0.04,
    kCheckedHead,
    kCheckedRows,
    ["Actions nearly indifferent — any listed play is fine.", "Solved to 0.5% of the pot.", kCheckedFooter],
    "★ Play GTO · Bet 6",
    { kind: "Bet", to: 6 },
  ],
  [
    "just above 0.5 %, facing a bet",
    true,
    0.0404,
    kFacingHead,
    kFacingRows,
    [close("0.5")],
    "★ Play GTO · Raise 12",
    { kind: "Raise", to: 12 },
  ],
  [
    "just above 0.5 %, checked to",
    false,
    0.0404,
    kCheckedCloseHead,
    kCheckedRows,
    [close("0.5")],
    "★ Play GTO · Bet 6",
    { kind: "Bet", to: 6 },
  ],
  [
    "5 %, facing a bet",
    true,
    0.4,
    kFacingHead,
    kFacingRows,
    [close("5.0")],
    "★ Play GTO · Raise 12",
    { kind: "Raise", to: 12 },
  ],
  [
    "5 %, checked to",
    false,
    0.4,
    kCheckedCloseHead,
    kCheckedRows,
    [close("5.0")],
    "★ Play GTO · Bet 6",
    { kind: "Bet", to: 6 },
  ],
  [
    "just above 5 %, facing a bet",
    true,
    0.4004,
    kNotSolvedHead,
    [],
    [notSolved("5.0")],
    "★ Play GTO · Call 4",
    { kind: "Call" },
  ],
  [
    "just above 5 %, checked to",
    false,
    0.4004,
    kNotSolvedHead,
    [],
    [notSolved("5.0")],
    "★ Play GTO · Check",
    { kind: "Check" },
  ],
  [
    "no iteration, facing a bet",
    true,
    null,
    kNotSolvedHead,
    [],
    [kNoIteration],
    "★ Play GTO · Call 4",
    { kind: "Call" },
  ],
  [
    "no iteration, checked to",
    false,
    null,
    kNotSolvedHead,
    [],
    [kNoIteration],
    "★ Play GTO · Check",
    { kind: "Check" },
  ],
  // The street solved, the decision off its path: the estimate's read and button.
  [
    "off the solution's path, facing a bet",
    true,
    0.01,
    kOffPathHead,
    [],
    [kOffPath],
    "★ Play GTO · Call 4",
    { kind: "Call" },
    "OffPath",
  ],
  // The street solved, a row its mix plays often far below its best: no read either.
  [
    "a row far below its best, facing a bet",
    true,
    0.01,
    kOffPathHead,
    [],
    [kUnsettled],
    "★ Play GTO · Call 4",
    { kind: "Call" },
    "Unsettled",
  ],
];

const kViews = kCases.map(([, facing], i) => JSON.stringify(spot(facing, i + 1)));
const kAnswers = kCases.map(([, facing, e, , , , , , reason]) => answer(facing, e, reason));
// After the last case the hand is over: nothing more is asked.
const kDone = JSON.stringify({
  ...spot(false, 99),
  hero_to_act: false,
  to_act: null,
  hand_complete: true,
  legal: null,
});

/** Reads until the texts are the wanted ones (a new view's card replaces the last), then compares. */
async function until(read, want, name) {
  let got;
  for (let tries = 0; tries < 400; tries++) {
    got = await read();
    if (isDeepStrictEqual(got, want)) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.deepEqual(got, want, name);
}

const panelTexts = async (panel) => ({
  head: await panel.locator(":scope > div").first().locator("span").allTextContents(),
  rows: await panel.locator("li").allTextContents(),
  paragraphs: await panel.locator(":scope > p").allTextContents(),
});
const gtoButton = (page) => page.getByTestId("action-bar").getByRole("button", { name: /Play GTO/ });
const sentActions = (page, name) =>
  page.evaluate((n) => window.__calls.filter((c) => c[0] === n).map((c) => JSON.parse(c[1]).action), name);

/** Walks the cases one hero view after another: the card's texts, then "★ Play GTO". */
async function playCases(page, actionCommand) {
  const coach = page.locator('[data-slot="coach"]');
  for (const [name, , gap, head, rows, paragraphs, button, action, reason] of kCases) {
    const panel = coach.getByTestId("solver-panel");
    // Exact only over a Solved answer; the caution colour where the answer is not exact.
    const badge = reason || gap === null || gap > 0.4 ? kQuickBadge : gap > 0.04 ? kCloseBadge : kExactBadge;
    // Consecutive cases alternate between facing a bet and checked to, so their texts differ.
    await until(
      async () => ({ ...(await panelTexts(panel)), badge: await badgeTexts(coach) }),
      { head, rows, paragraphs, badge },
      name,
    );
    // The estimate's cards are the read when the solve is not to be trusted, demoted otherwise.
    const usable = rows.length > 0;
    assert.equal(await coach.getByText("Quick estimate", { exact: true }).count(), usable ? 1 : 0, name);
    assert.equal(await coach.getByTestId("idle-card").count(), 0, name);
    assert.equal(await gtoButton(page).textContent(), button, name);
    const sent = (await sentActions(page, actionCommand)).length;
    await gtoButton(page).click();
    await page.waitForFunction(([n, c]) => window.__calls.filter((x) => x[0] === c).length > n, [sent, actionCommand]);
    assert.deepEqual((await sentActions(page, actionCommand))[sent], action, name);
  }
}

// The other seat holds less than a bet behind: the answer's only row is the all-in, which "★ Play
// GTO" plays as the smallest legal bet, covering him; where the answer's all-in is short of the
// table's (a line solve rebuilds the stacks), the bet that covers the table's.
// [name, big blind, the other seat's chips behind, the answer's row, the button, the action sent]
const kAllInCases = [
  ["1/2, 1 behind", 2, 1, "All-in 1", "★ Play GTO · Bet 2", { kind: "Bet", to: 2 }],
  ["2/5, 4 behind", 5, 4, "All-in 4", "★ Play GTO · Bet 5", { kind: "Bet", to: 5 }],
  ["3/7, 6 behind", 7, 6, "All-in 6", "★ Play GTO · Bet 7", { kind: "Bet", to: 7 }],
  ["an all-in short of the table's", 2, 94, "All-in 92", "★ Play GTO · Bet 94", { kind: "Bet", to: 94 }],
];
const allInView = ([, bb, behind], hand) => {
  const v = spot(false, hand);
  return JSON.stringify({
    ...v,
    big_blind: bb,
    seats: v.seats.map((s, i) => (i === 5 ? { ...s, stack: behind } : s)),
    legal: { ...v.legal, min_raise_to: bb },
  });
};
const allInAnswer = ([, , , label]) =>
  JSON.stringify({
    actions: [{ label, freq: 1, ev: 2 }],
    hero_equity: 0.6,
    exploitability: 0.01,
    facing_bet: null,
    starting_pot: 8,
    quality: "Solved",
    quality_reason: null,
    opponent_reach: 1,
    decision_pot: 8,
  });

async function playAllInCases(page, actionCommand) {
  for (const c of kAllInCases) {
    const [name, , , , button, action] = c;
    await until(async () => await gtoButton(page).textContent(), button, name);
    const sent = (await sentActions(page, actionCommand)).length;
    await gtoButton(page).click();
    await page.waitForFunction(([n, x]) => window.__calls.filter((y) => y[0] === x).length > n, [sent, actionCommand]);
    assert.deepEqual((await sentActions(page, actionCommand))[sent], action, name);
  }
}

describe("an all-in row in ★ Play GTO", () => {
  for (const [where, command] of [
    ["cash table", "hero_action"],
    ["lab", "lab_action"],
  ]) {
    it(`${where}: the smallest bet that covers the other seat`, async () => {
      const [first, ...rest] = kAllInCases.map((c, i) => allInView(c, i + 1));
      const { page, errors } = await openHome(env.browser.context, env.server.url, [
        kQualityBridge,
        [first, [...rest, kDone], kAllInCases.map(allInAnswer)],
      ]);
      if (command === "lab_action") {
        await page.getByRole("tab", { name: "Lab" }).click();
        await page.getByRole("button", { name: "Play this spot →" }).click();
        await page.getByTestId("lab-line").waitFor();
      } else {
        await page.getByRole("button", { name: "Sit down →" }).click();
        await page.getByTestId("poker-table").waitFor();
      }
      await playAllInCases(page, command);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("solve quality on the solver card", () => {
  it("cash table: each kind's texts and what ★ Play GTO plays, facing a bet and checked to", async () => {
    const [first, ...rest] = kViews;
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kQualityBridge,
      [first, [...rest, kDone], kAnswers],
    ]);
    await page.getByRole("button", { name: "Sit down →" }).click();
    await page.getByTestId("poker-table").waitFor();
    await playCases(page, "hero_action");
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("lab: each kind's texts and what ★ Play GTO plays, facing a bet and checked to", async () => {
    const [first, ...rest] = kViews;
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kQualityBridge,
      [first, [...rest, kDone], kAnswers],
    ]);
    await page.getByRole("tab", { name: "Lab" }).click();
    await page.getByRole("button", { name: "Play this spot →" }).click();
    await page.getByTestId("lab-line").waitFor();
    await playCases(page, "lab_action");
    const solves = await page.evaluate(() => window.__calls.filter((c) => c[0] === "solve_lab_postflop").length);
    assert.equal(solves, kCases.length);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("line solves: one not solved in time keeps a usable spot answer, a usable one replaces it", async () => {
    // [spot gap, line gap, what the card shows, the button]
    const cases = [
      [0.04, 0.4004, "spot", "★ Play GTO · Raise 12"],
      [0.4, null, "spot", "★ Play GTO · Raise 12"],
      [0.4004, 0.2, "line", "★ Play GTO · Call 4"],
      [null, 0.04, "line", "★ Play GTO · Call 4"],
      [0.4004, null, "line", "★ Play GTO · Call 4"],
    ];
    const views = cases.map((_c, i) => JSON.stringify(spot(true, i + 1, "Turn")));
    const spots = cases.map(([e]) => answer(true, e));
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kQualityBridge,
      [views[0], [...views.slice(1), kDone], spots],
    ]);
    await page.getByRole("button", { name: "Sit down →" }).click();
    await page.getByTestId("poker-table").waitFor();
    const coach = page.locator('[data-slot="coach"]');
    const panel = coach.getByTestId("solver-panel");
    for (const [spotGap, lineGap, shown, button] of cases) {
      const name = `spot ${spotGap}, line ${lineGap}`;
      await page.waitForFunction(() => window.__lines.length === 1);
      await panel.waitFor();
      // The line solve found Call the better play: its first row says so.
      const line = JSON.parse(answer(true, lineGap));
      if (line.actions.length > 0) line.actions = [line.actions[1], line.actions[0], line.actions[2]];
      await page.evaluate((a) => window.__lines.shift()({ ok: a }), JSON.stringify(line));
      const gap = shown === "line" ? lineGap : spotGap;
      const quality = gap === null || gap > 0.4 ? "NotSolved" : gap > 0.04 ? "Close" : "Solved";
      // Consecutive cases differ in what they show, so a lagging card never passes for the next.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await until(
        async () => [
          await coach.getByText("Line-conditioned").count(),
          await panel.getAttribute("data-solve-quality"),
          await gtoButton(page).textContent(),
        ],
        [shown === "line" ? 1 : 0, quality, button],
        name,
      );
      if (shown === "spot") {
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        assert.equal(await coach.getByText("Line-conditioned").count(), 0, name);
      }
      await gtoButton(page).click();
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
});
