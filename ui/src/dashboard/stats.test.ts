import { describe, expect, it } from "vitest";
import { cashView, sessionHistory } from "../commands/preview";
import type { FreqBucket, LeakRow, PositionPerf, SessionRecord } from "../commands/types";
import {
  allin_luck,
  confidence_line,
  dashboard_tiles,
  frequency_rows,
  mdf_rows,
  mix_widths,
  past_sessions,
  session_summary_sentence,
  session_trend,
  trend_text,
} from "./stats";

const session = (ts: number, hands: number, acc: number, net = 0, bb = 0): SessionRecord => {
  const base = sessionHistory()[0]!;
  return {
    ...base,
    id: ts,
    ts_ms: ts,
    summary: { ...base.summary, hands_played: hands, accuracy_pct: acc, net_result_chips: net, bb_per_100: bb },
  };
};

describe("session_trend", () => {
  it.each([
    [
      [
        [1, 20, 70],
        [2, 20, 75],
        [3, 20, 80],
      ],
      "↑ Improving · +10% accuracy over 3 sessions",
      "up",
    ],
    [
      [
        [3, 20, 70],
        [2, 20, 75],
        [1, 20, 80],
      ],
      "↓ Declining · −10% accuracy over 3 sessions",
      "down",
    ],
    [
      [
        [1, 20, 80],
        [2, 20, 80.5],
        [3, 20, 80.4],
      ],
      "→ Steady",
      "flat",
    ],
  ])("%j", (rows, text, dir) => {
    const t = session_trend(rows.map(([ts, h, a]) => session(ts!, h!, a!)))!;
    expect([t.dir, trend_text(t)]).toEqual([dir, text]);
  });
  it("leaves out 9-hand sessions, needs three, keeps the last ten", () => {
    expect(session_trend([session(1, 20, 70), session(2, 9, 99), session(3, 20, 80)])).toBeNull();
    const many = Array.from({ length: 14 }, (_, i) => session(i, 20, i < 4 ? 0 : 80));
    expect(session_trend(many)).toEqual({ dir: "flat", accDelta: 0, n: 10 });
  });
});

const pos = (position: string, hands: number, bb: number): PositionPerf => ({
  position,
  hands,
  bb_per_100: bb,
  decisions: 1,
  accuracy_pct: 90,
  ev_lost_bb: 0,
  net_chips: 0,
});
const leak = (ev: number): LeakRow => ({
  category: "River calls",
  decisions: 5,
  mistakes: 2,
  ev_lost_bb: ev,
  ev_lost_per_decision_bb: 0,
});

describe("session_summary_sentence", () => {
  it.each([
    [[pos("BTN", 12, 35), pos("UTG", 8, -10)], [], "Strongest from BTN (+35 bb/100), weakest from UTG (-10)."],
    [
      [pos("BTN", 12, 35), pos("UTG", 8, -10)],
      [leak(3.24)],
      "Strongest from BTN (+35 bb/100), weakest from UTG (-10); biggest leak: River calls (−3.2 bb).",
    ],
    [[pos("BTN", 12, 35), pos("UTG", 4, -10)], [leak(3.24)], "Biggest leak: River calls (−3.2 bb)."],
    [[pos("BTN", 12, 30), pos("UTG", 8, 10)], [leak(0.5)], null],
    [
      [pos("BTN", 12, 30.1), pos("UTG", 8, 10)],
      [leak(0.51)],
      "Strongest from BTN (+30 bb/100), weakest from UTG (+10); biggest leak: River calls (−0.5 bb).",
    ],
    [[pos("BTN", 12, 40), pos("BTN", 8, 10)], [], null],
  ])("%j %j", (by_position, leaks, want) => expect(session_summary_sentence({ by_position, leaks })).toBe(want));
});

const fb = (
  situation: string,
  category: string,
  n: number,
  expected: number,
  actual: number,
  v: number,
): FreqBucket => ({ situation, category, n, expected, actual, var: v });

describe("discipline rows", () => {
  it("judges, sorts by |z|, keeps 8, groups by situation", () => {
    expect(frequency_rows([fb("Flop", "bet", 20, 0.3, 5, 1)])).toEqual([]);
    const [g] = frequency_rows([fb("Flop", "bet", 8, 4, 8, 2)]);
    expect(g!.rows[0]!.z).toBeCloseTo(2.83, 2);
    expect(g!.rows[0]).toMatchObject({ category: "Bet", status: "too often", flagged: true, target: 50, share: 100 });
    const nine = Array.from({ length: 9 }, (_, i) => fb(i % 2 ? "Turn" : "Flop", `c${i}`, 10, 5, 5 + i * 0.5, 1));
    // A pure bucket off its count is the surest deviation of all: it leads.
    const groups = frequency_rows([fb("River", "zero var", 10, 5, 9, 0), ...nine]);
    expect(groups.map((x) => x.situation)).toEqual(["River", "Flop", "Turn"]);
    expect(groups.flatMap((x) => x.rows.map((r) => r.category))).toEqual([
      "Zero var",
      "C8",
      "C6",
      "C4",
      "C2",
      "C7",
      "C5",
      "C3",
    ]);
    expect(frequency_rows(undefined)).toEqual([]);
    expect(frequency_rows([fb("Flop", "check", 10, 5, 1, 1)])[0]!.rows[0]!.status).toBe("not enough");
  });
  // Pure expected actions (each 0 or 1) leave no variance: the expected count is then exact, and
  // any other count is off target for certain. 11 folds expected in 13 unopened hands, 5 taken:
  // "GTO 85% · you 38%" must not read "on target".
  it.each([
    ["Unopened", "fold", 13, 11, 5, "not enough", true],
    ["Unopened", "raise", 13, 2, 8, "too often", true],
    ["Unopened", "fold", 13, 11, 11, "on target", false],
    ["Unopened", "fold", 13, 11, 10, "not enough", true],
  ] as const)("var 0: %s %s, %i hands, %d expected, %i taken: %s", (sit, cat, n, e, a, status, flagged) => {
    const [g] = frequency_rows([fb(sit, cat, n, e, a, 0)]);
    expect(g!.rows[0]).toMatchObject({ status, flagged });
  });
  it("var 0: two certain deviations and a z of 3 keep their order, the certain ones first", () => {
    const rows = frequency_rows([
      fb("Flop", "bet", 10, 5, 8, 1),
      fb("Flop", "check", 10, 5, 2, 0),
      fb("Flop", "raise", 10, 2, 4, 0),
      fb("Flop", "fold", 10, 2, 2, 0),
    ])[0]!.rows;
    expect(rows.map((r) => [r.category, r.status])).toEqual([
      ["Check", "not enough"],
      ["Raise", "too often"],
      ["Bet", "too often"],
      ["Fold", "on target"],
    ]);
  });
  it.each([
    [6, 0, 6, "over-folding", true],
    [6, 6, 0, "too sticky", true],
    [6, 3, 3, "disciplined", false],
  ] as const)("MDF var_sum 0: %i faced, %i continued, %d required: %s", (faced, continued, req, status, flagged) => {
    const [row] = mdf_rows([{ bucket: "Pot", faced, continued, required_sum: req, var_sum: 0 }]);
    expect(row).toMatchObject({ status, flagged });
  });
  it("MDF rows: filter at 6, statuses", () => {
    const rows = mdf_rows([
      { bucket: "Small bets", faced: 5, continued: 0, required_sum: 3, var_sum: 1 },
      { bucket: "Half pot", faced: 10, continued: 3, required_sum: 6.7, var_sum: 1 },
      { bucket: "Pot", faced: 10, continued: 8, required_sum: 5, var_sum: 1 },
      { bucket: "Over", faced: 10, continued: 5, required_sum: 5, var_sum: 0 },
    ]);
    expect(rows.map((r) => [r.category, r.status, r.flagged])).toEqual([
      ["Half pot", "over-folding", true],
      ["Pot", "too sticky", true],
      ["Over", "disciplined", false],
    ]);
    expect(rows[0]).toMatchObject({ share: 30 });
    expect(rows[0]!.target).toBeCloseTo(67);
  });
});

describe("boxes", () => {
  it("past sessions over 25 records sums the newest 20", () => {
    const list = Array.from({ length: 25 }, (_, i) =>
      session(100 - i, 10, i < 20 ? 80 : 0, i < 20 ? 5 : 1000, i < 20 ? -3 : 100),
    );
    expect(past_sessions(list)).toMatchObject({ count: 20, hands: 200, net: 100, avgAcc: 80, avgBb: -3 });
  });
  it.each([
    [
      { count: 1, expected_chips: 20, actual_chips: 10 },
      2,
      "· 1 all-in",
      "Expected 10.0bb, actual 5.0bb — ",
      "running below by 5.0bb.",
      "bad",
    ],
    [
      { count: 3, expected_chips: 5, actual_chips: 5 },
      0,
      "· 3 all-ins",
      "Expected 5.0bb, actual 5.0bb — ",
      "running above by 0.0bb.",
      "neutral",
    ],
    [
      // 0.04 bb short of expectation reads as the 0.0 it shows.
      { count: 1, expected_chips: 104, actual_chips: 100 },
      100,
      "· 1 all-in",
      "Expected 1.0bb, actual 1.0bb — ",
      "running above by 0.0bb.",
      "neutral",
    ],
  ])("all-in luck %j at bb %i", (allin, bb, caption, head, tail, tone) =>
    expect(allin_luck(allin, bb)).toEqual({ caption, head, tail, tone }),
  );
  it("hides the luck box and the confidence line when they do not apply", () => {
    expect(allin_luck({ count: 0, expected_chips: 0, actual_chips: 0 }, 2)).toBeNull();
    expect(allin_luck(undefined, 2)).toBeNull();
    const w = cashView().stats.winrate;
    expect(confidence_line({ ...w, hands: 1 })).toBeNull();
    expect(confidence_line({ ...w, std_error: null })).toBeNull();
    expect(confidence_line({ ...w, std_error: Number.POSITIVE_INFINITY })).toBeNull();
    expect(confidence_line(w)).toEqual({
      head: "95% CI [−24, 87] bb/100 · ",
      verdict: "within noise — need more hands",
      tone: null,
    });
  });
  it("tiles and mix widths", () => {
    expect(dashboard_tiles(cashView().stats)).toEqual([
      ["Win rate", "+31.6", "bb/100", "good"],
      ["Net", "+24", "chips", "good"],
      ["GTO accuracy", "91%", "64% optimal", "good"],
      ["EV spilled", "−8.4", "bb total", null],
    ]);
    // Before any graded decision: no accuracy, and zeros that read as zeros.
    const none = { ...cashView().stats, decisions: 0, accuracy_pct: 0, optimal_pct: 0, ev_lost_bb: 0.04 };
    expect(dashboard_tiles({ ...none, bb_per_100: -0.04, net_result_chips: 0 })).toEqual([
      ["Win rate", "0.0", "bb/100", null],
      ["Net", "0", "chips", null],
      ["GTO accuracy", "—", "— optimal", null],
      ["EV spilled", "0.0", "bb total", "good"],
    ]);
    expect(mix_widths(0, 0, 0)).toEqual([0, 0, 0]);
    expect(mix_widths(1, 1, 2)).toEqual([25, 25, 50]);
  });
});
