import { describe, expect, it } from "vitest";
import type { GameView, LegalActions, SeatView, SolveOutput } from "../commands/types";
import { covering_size, recommended_for, solver_action_to_play } from "./solver";

const legal = (over: Partial<LegalActions>): LegalActions => ({
  seat: 0,
  can_fold: true,
  can_check: false,
  can_call: true,
  call_amount: 100,
  can_raise: true,
  min_raise_to: 300,
  max_raise_to: 1000,
  ...over,
});
const rows = (...labels: string[]): SolveOutput => ({
  actions: labels.map((label) => ({ label, freq: 0.5, ev: 1 })),
  hero_equity: 0.5,
  exploitability: 0,
  starting_pot: 10,
  quality: "Solved",
  quality_reason: null,
  opponent_reach: 1,
  decision_pot: 10,
  facing_bet: null,
});

describe("solver_action_to_play", () => {
  const facing = legal({});
  const open = legal({
    can_fold: false,
    can_check: true,
    can_call: false,
    call_amount: 0,
    min_raise_to: 100,
    max_raise_to: 1000,
  });
  it.each([
    ["Raise 260 facing a bet: raised to the minimum", rows("Raise 260"), facing, { kind: "Raise", to: 300 }],
    ["All-in 1450: lowered to the maximum", rows("All-in 1450", "Call"), facing, { kind: "Raise", to: 1000 }],
    ["Bet 150 with nothing to call", rows("Bet 150"), open, { kind: "Bet", to: 150 }],
    ["Check when checking is not legal", rows("Check"), facing, null],
    ["Check when legal", rows("Check"), open, { kind: "Check" }],
    ["Fold", rows("Fold"), facing, { kind: "Fold" }],
    ["Fold when folding is not legal", rows("Fold"), open, null],
    ["Call", rows("Call"), facing, { kind: "Call" }],
    ["Call when calling is not legal", rows("Call"), open, null],
    ["Bet without digits: the minimum", rows("Bet"), open, { kind: "Bet", to: 100 }],
    ["every digit read as one number", rows("Raise 1,2 x3"), legal({ min_raise_to: 100 }), { kind: "Raise", to: 123 }],
    ["raise when raising is not legal", rows("Raise 400"), legal({ can_raise: false }), null],
    ["an unknown label", rows("Limp"), facing, null],
    ["no rows", rows(), facing, null],
  ] as const)("%s", (_n, result, l, action) => expect(solver_action_to_play(result, l)).toEqual(action));

  it("needs a result and legal actions", () => {
    expect(solver_action_to_play(null, facing)).toBeNull();
    expect(solver_action_to_play(rows("Call"), null)).toBeNull();
  });

  // The reply's verdict decides: against the 10-chip pot of `rows`, 0.5 chips is 5 %.
  it.each([
    ["solved", 0.05, "Solved", null, { kind: "Raise", to: 500 }],
    ["close", 0.5, "Close", null, { kind: "Raise", to: 500 }],
    ["just above 5 %", 0.5001, "NotSolved", null, { kind: "Call" }],
    ["no iteration finished", null, "NotSolved", null, { kind: "Call" }],
    ["off the solution's path", 0.05, "NotSolved", "OffPath", { kind: "Call" }],
  ] as const)("%s: the button follows %j", (_n, exploitability, quality, quality_reason, action) => {
    const result = { ...rows("Raise 500", "Call"), exploitability, quality, quality_reason };
    expect(recommended_for(result, facing, { kind: "Call" })).toEqual(action);
    if (action.kind === "Call") expect(solver_action_to_play(result, facing)).toBeNull();
  });

  it("falls back to the view's recommendation when the solver gives none", () => {
    expect(recommended_for(rows("Check"), facing, { kind: "Call" })).toEqual({ kind: "Call" });
    expect(recommended_for(rows("Raise 500"), facing, { kind: "Call" })).toEqual({ kind: "Raise", to: 500 });
  });
});

const seat = (n: number, stack: number, committed_street: number, status: SeatView["status"] = "Active"): SeatView =>
  ({ seat: n, stack, committed_street, status }) as SeatView;
const table = (hero: number, ...seats: SeatView[]): Pick<GameView, "seats" | "hero_seat"> => ({
  seats,
  hero_seat: hero,
});

describe("covering_size", () => {
  it.each([
    ["the other seat's stack and street chips", table(1, seat(0, 30, 10), seat(1, 500, 0)), 40],
    ["the largest of two others", table(0, seat(0, 90, 0), seat(1, 20, 5), seat(2, 60, 0)), 60],
    [
      "folded and all-in seats cannot act",
      table(0, seat(0, 90, 0), seat(1, 0, 50, "AllIn"), seat(2, 80, 0, "Folded")),
      null,
    ],
    ["the hero alone", table(0, seat(0, 90, 0)), null],
  ] as const)("%s", (_n, view, covers) => expect(covering_size(view)).toBe(covers));
});

// The other seat holds less than a bet behind: the answer's all-in row plays the smallest legal bet,
// which covers him, at three blind levels; and where a line solve's stack differs from the table's,
// the bet that covers the table's.
describe("an all-in row plays the smallest covering bet", () => {
  const open = (min: number, max: number) =>
    legal({ can_check: true, can_call: false, call_amount: 0, min_raise_to: min, max_raise_to: max });
  it.each([
    ["1/2, 1 behind", "All-in 1", table(1, seat(0, 1, 0), seat(1, 118, 0)), open(2, 118), { kind: "Bet", to: 2 }],
    ["2/5, 4 behind", "All-in 4", table(1, seat(0, 4, 0), seat(1, 200, 0)), open(5, 200), { kind: "Bet", to: 5 }],
    ["3/7, 6 behind", "All-in 6", table(1, seat(0, 6, 0), seat(1, 200, 0)), open(7, 200), { kind: "Bet", to: 7 }],
    [
      "the solver's stack below the table's",
      "All-in 92",
      table(1, seat(0, 94, 0), seat(1, 200, 0)),
      open(2, 200),
      { kind: "Bet", to: 94 },
    ],
    [
      "the hero the shorter",
      "All-in 50",
      table(1, seat(0, 94, 0), seat(1, 50, 0)),
      open(2, 50),
      { kind: "Bet", to: 50 },
    ],
    [
      "facing a bet",
      "All-in 150",
      table(1, seat(0, 120, 20), seat(1, 500, 0)),
      legal({ min_raise_to: 40, max_raise_to: 500 }),
      { kind: "Raise", to: 140 },
    ],
  ] as const)("%s", (_n, label, view, l, action) => {
    expect(solver_action_to_play(rows(label, "Check"), l, covering_size(view))).toEqual(action);
    expect(recommended_for(rows(label), l, null, covering_size(view))).toEqual(action);
  });
  it("a bet row keeps its own size", () => {
    expect(solver_action_to_play(rows("Bet 60"), open(2, 200), 94)).toEqual({ kind: "Bet", to: 60 });
  });
});
