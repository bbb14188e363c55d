import { describe, expect, it } from "vitest";
import { sessionHistory, zeroCashOverflow } from "../commands/preview";
import type { OverflowPerf, SessionRecord, VillainPerf } from "../commands/types";
import {
  combined_rows,
  field_change,
  field_number,
  lifetime_breakdowns,
  lifetime_cash_totals,
  log_luck_line,
  log_trend_line,
  merge_breakdowns,
  merge_freq,
  merge_mdf,
  normal_cdf,
  overflow_row,
  perf_row,
  probability_text,
  record_title,
  session_log_tiles,
  session_log_title,
  session_row_texts,
  sort_positions,
  start_winrate,
  variance_figures,
  type BreakdownRec,
} from "./lifetime";

const base = sessionHistory()[0]!;
const session = (hands: number, bb: number, over: Partial<SessionRecord["summary"]> = {}): SessionRecord => ({
  ...base,
  summary: { ...base.summary, hands_played: hands, bb_per_100: bb, by_style: [], by_skill: [], ...over },
});
const row = (name: string, decisions: number, acc: number, hands = 0, bb = 0, net = 0, ev = 0): BreakdownRec => ({
  name,
  decisions,
  accuracy_pct: acc,
  ev_lost_bb: ev,
  hands,
  net_chips: net,
  bb_per_100: bb,
});

describe("lifetime_cash_totals", () => {
  const two = [
    session(100, 10, { decisions: 10, accuracy_pct: 80 }),
    session(300, -2, { decisions: 30, accuracy_pct: 90 }),
  ];
  it("weighs the win rate by hands and accuracy by decisions", () => {
    const t = lifetime_cash_totals(two, null);
    expect([t.sessions, t.hands, t.bb_per_100, t.accuracy_pct]).toEqual([2, 400, 1, 87.5]);
    expect(session_log_tiles(t).map((x) => x[1])).toEqual(["2", "400", "+1", "88%"]);
  });
  it("adds the overflow's hands and net big blinds", () => {
    const t = lifetime_cash_totals(two, {
      ...zeroCashOverflow(),
      sessions: 4,
      hands_played: 50,
      net_bb: 5,
      decisions: 10,
      acc_weighted: 500,
    });
    expect([t.sessions, t.hands, t.bb_per_100, t.accuracy_pct]).toEqual([6, 450, 2, 80]);
  });
  it("gives zeros without hands or decisions", () => {
    const t = lifetime_cash_totals([], zeroCashOverflow());
    expect([t.bb_per_100, t.accuracy_pct, t.has_ev, t.allin_count]).toEqual([0, 0, false, 0]);
    expect(log_luck_line(t)).toBeNull();
  });
  it("books all-in luck per big blind (1 when none) and the EV rate only from sessions that carry it", () => {
    const list = [
      session(100, 5, { big_blind: 2, allin: { count: 1, expected_chips: 100, actual_chips: 140 }, ev_bb_per_100: 1 }),
      session(100, 5, { big_blind: 0, allin: { count: 2, expected_chips: 50, actual_chips: 40 }, ev_bb_per_100: null }),
      session(300, 5, { allin: { count: 0, expected_chips: 999, actual_chips: 0 }, ev_bb_per_100: 3 }),
    ];
    const t = lifetime_cash_totals(list, { ...zeroCashOverflow(), hands_played: 1000, net_bb: 10 });
    expect([t.allin_count, t.allin_luck_bb, t.has_ev, t.ev_bb_per_100]).toEqual([3, 10, true, 2.5]);
    const l = log_luck_line(t)!;
    expect([l.luck!.head + l.luck!.value + " vs EV", l.ev!.sep + l.ev!.value]).toEqual([
      "All-in luck: 3 all-ins, running +10.0 bb vs EV",
      " · EV-adjusted win rate +2.5 bb/100",
    ]);
  });
  it.each<[number, boolean, number, string | null, string | null]>([
    [1, false, 0, "All-in luck: 1 all-in, running −0.5 bb", null],
    [0, true, -1.25, null, "EV-adjusted win rate −1.3 bb/100"],
  ])("luck line: %i all-ins, ev %s", (count, ev, rate, luck, evText) => {
    const l = log_luck_line({
      sessions: 1,
      hands: 1,
      bb_per_100: 0,
      accuracy_pct: 0,
      allin_count: count,
      allin_luck_bb: -0.5,
      has_ev: ev,
      ev_bb_per_100: rate,
    })!;
    expect(l.luck ? l.luck.head + l.luck.value : null).toBe(luck);
    expect(l.ev ? l.ev.sep + l.ev.value : null).toBe(evText);
  });
});

describe("breakdown rows", () => {
  it("adapts stored and aggregate rows", () => {
    const v: VillainPerf = {
      style: "LAG",
      decisions: 4,
      accuracy_pct: null,
      ev_lost_bb: 1,
      hands: 9,
      net_chips: 3,
      bb_per_100: 7,
    };
    expect(perf_row(v)).toEqual(row("LAG", 4, 0, 9, 7, 3, 1));
    const o: OverflowPerf = { key: "BB", decisions: 20, acc_weighted: 1600, ev_lost_bb: 2, hands: 50, net_bb: -5 };
    expect(overflow_row(o)).toEqual(row("BB", 20, 80, 50, -10, 0, 2));
    expect(overflow_row({ ...o, decisions: 0, hands: 0 })).toEqual(row("BB", 0, 0, 0, 0, 0, 2));
  });
  it("merges per name in first-seen order, dropping rows without a name or decisions", () => {
    const merged = merge_breakdowns([
      [row("Reg", 10, 80, 100, 10, 5, 1), row("", 50, 10), row("Nit", 0, 0, 500, 99)],
      [row("TAG", 5, 50), row("Reg", 30, 90, 300, -2, 7, 2)],
      [overflow_row({ key: "Nit", decisions: 0, acc_weighted: 0, ev_lost_bb: 0, hands: 80, net_bb: 40 })],
    ]);
    expect(merged).toEqual([
      { ...row("Reg", 40, 87.5, 400, 1, 12, 3), key: "Reg" },
      { ...row("TAG", 5, 50), key: "TAG" },
    ]);
  });
  it("combines LAG and Reg into vs Aggressive; no Nit or TAG gives no vs Tight", () => {
    const c = combined_rows(merge_breakdowns([[row("LAG", 10, 80), row("Reg", 30, 90), row("Station", 9, 10)]]));
    expect(c.map((r) => [r.name, r.decisions, r.accuracy_pct])).toEqual([["vs Aggressive", 40, 87.5]]);
    expect(combined_rows([row("Nit", 1, 100)]).map((r) => r.name)).toEqual(["vs Tight"]);
  });
  it("orders positions by the table, unknown names last in collation order", () => {
    const names = sort_positions(
      ["BB", "zeta", "UTG", "Ärger", "CO", "MP+1"].map((n) => row(n, 1, 1)),
      new Intl.Collator("en"),
    ).map((r) => r.name);
    expect(names).toEqual(["UTG", "MP+1", "CO", "BB", "Ärger", "zeta"]);
  });
  it("merges frequency buckets per situation and category, MDF buckets per text", () => {
    const f = (situation: string, category: string, n: number) => ({
      situation,
      category,
      n,
      expected: n / 2,
      actual: n / 4,
      var: n / 8,
    });
    expect(
      merge_freq([
        [f("Unopened", "raise", 8), f("Unopened", "fold", 4)],
        undefined,
        [f("Unopened", "raise", 8), f("Facing", "raise", 2)],
      ]),
    ).toEqual([f("Unopened", "raise", 16), f("Unopened", "fold", 4), f("Facing", "raise", 2)]);
    const m = (bucket: string, faced: number) => ({ bucket, faced, continued: 1, required_sum: 2, var_sum: null });
    expect(merge_mdf([[m("Small", 3)], [m("Big", 1), m("Small", 5)]])).toEqual([
      { bucket: "Small", faced: 8, continued: 2, required_sum: 4, var_sum: 0 },
      m("Big", 1),
    ]);
  });
  it("lifetime lists from the records then the aggregate; all empty is empty", () => {
    const recs = [
      session(10, 0, {
        by_style: [
          { style: "LAG", decisions: 10, accuracy_pct: 80, ev_lost_bb: 0, hands: 10, net_chips: 0, bb_per_100: 0 },
        ],
        by_position: [],
      }),
    ];
    const over = {
      ...zeroCashOverflow(),
      by_style: [{ key: "Reg", decisions: 30, acc_weighted: 2700, ev_lost_bb: 0, hands: 0, net_bb: 0 }],
      by_position: [
        { key: "BB", decisions: 2, acc_weighted: 100, ev_lost_bb: 0, hands: 2, net_bb: 0 },
        { key: "UTG", decisions: 1, acc_weighted: 100, ev_lost_bb: 0, hands: 1, net_bb: 0 },
      ],
    };
    const l = lifetime_breakdowns(recs, over);
    expect(l.style.map((r) => r.name)).toEqual(["LAG", "Reg"]);
    expect(l.combined.map((r) => [r.name, r.decisions, r.accuracy_pct])).toEqual([["vs Aggressive", 40, 87.5]]);
    expect(l.position.map((r) => r.name)).toEqual(["UTG", "BB"]);
    expect(lifetime_breakdowns([session(1, 0, { by_position: [], freq: [], mdf: [] })], null).empty).toBe(true);
  });
});

describe("variance simulator", () => {
  it.each([
    [0, 0.5],
    [1, 0.8413],
    [-1, 0.1587],
    [1.96, 0.975],
    [-3, 0.00135],
  ])("normal_cdf(%f) ≈ %f", (z, p) => expect(normal_cdf(z)).toBeCloseTo(p, 4));
  it("5 bb/100, 90 and 50,000 hands", () => {
    const f = variance_figures(5, 90, 50_000);
    expect([f.mean, f.spread, f.meanTone]).toEqual(["Expected result: +2500 bb", "± 2012 bb (1σ)", "good"]);
    expect(f.rows).toEqual([
      ["P(net loss over these hands)", "10.7%"],
      ["P(finish ≥5 buy-ins below EV)", "40.2%"],
      ["P(finish ≥10 buy-ins below EV)", "31.0%"],
    ]);
  });
  it.each([
    [3, 0, ["<0.1%", "<0.1%", "<0.1%"]],
    [-3, 0, [">99.9%", "<0.1%", "<0.1%"]],
    [0, 0, ["—", "<0.1%", "<0.1%"]],
    [3, -50, ["<0.1%", "<0.1%", "<0.1%"]],
  ])("win rate %f, spread %f", (w, sd, texts) => {
    expect(variance_figures(w, sd, 1000).rows.map((r) => r[1])).toEqual(texts);
  });
  it("counts hands below 1 as 1 and a loss as red", () => {
    const f = variance_figures(-100, 90, 0);
    expect([f.mean, f.spread, f.meanTone]).toEqual(["Expected result: −1 bb", "± 9 bb (1σ)", "bad"]);
  });
  it.each([
    [0.0009, "<0.1%"],
    [0.001, "0.1%"],
    [0.9991, ">99.9%"],
    [0.999, "99.9%"],
    [0.1071, "10.7%"],
    [Number.NaN, "—"],
  ])("probability %f → %s", (p, t) => expect(probability_text(p)).toBe(t));
  it.each([
    ["", 0],
    ["  ", 0],
    ["abc", 0],
    ["12.5", 12.5],
    ["-3", -3],
  ])("field %j → %f", (t, x) => expect(field_number(t)).toBe(x));
  it.each([
    [7, 7],
    [Number.NaN, 5],
    [undefined, 5],
    [Infinity, 5],
  ])("start win rate %s → %f", (g, x) => expect(start_winrate(g)).toBe(x));
});

describe("Session Log texts", () => {
  it.each([
    ["", "Session Log"],
    ["   ", "Session Log"],
    [" Ann ", "Ann's Session Log"],
  ])("title %j", (p, t) => expect(session_log_title(p)).toBe(t));
  it("tiles' tones", () => {
    const t = (bb: number, acc: number) =>
      session_log_tiles({
        sessions: 1,
        hands: 1,
        bb_per_100: bb,
        accuracy_pct: acc,
        allin_count: 0,
        allin_luck_bb: 0,
        has_ev: false,
        ev_bb_per_100: 0,
      });
    expect(t(0, 85).map((x) => x[3])).toEqual([null, null, null, "good"]);
    expect(t(0.6, 85)[2]).toEqual(["Lifetime win rate", "+1", "bb/100", "good"]);
    expect(
      t(-0.4, 70)
        .map((x) => [x[1], x[3]])
        .slice(2),
    ).toEqual([
      ["0", null],
      ["70%", null],
    ]);
    expect(t(-3, 69.4)[3]).toEqual(["GTO accuracy", "69%", "", "bad"]);
  });
  it.each([
    [{ dir: "up", accDelta: 4.4, n: 5 }, ["↑", "Improving over your last 5 sessions", "· +4% GTO accuracy", "good"]],
    [{ dir: "down", accDelta: -6, n: 3 }, ["↓", "Declining over your last 3 sessions", "· −6% GTO accuracy", "bad"]],
    [{ dir: "flat", accDelta: 0.2, n: 10 }, ["→", "Holding steady over your last 10 sessions", null, null]],
  ] as const)("trend %j", (t, want) => {
    const l = log_trend_line(t);
    expect([l.arrow, l.text, l.delta, l.tone]).toEqual(want);
  });
  it("row title and figures", () => {
    const ts = Date.UTC(2023, 10, 14, 12);
    expect(record_title({ name: "  Grind ", ts_ms: ts }, "Hard", "en-US", "UTC")).toBe("Grind");
    expect(record_title({ name: "  ", ts_ms: ts }, "Hard", "en-US", "UTC")).toBe("Hard · Nov 14");
    const t = session_row_texts({
      ...base.summary,
      hands_played: 41,
      accuracy_pct: 84.6,
      bb_per_100: -7.4,
      net_result_chips: -60,
      decisions: 66,
      ev_lost_bb: 5.55,
      optimal_pct: 64.5,
    });
    expect([t.right, t.accGood, t.netTone, t.details]).toEqual([
      ["41h", "85%", "−7 bb/100"],
      false,
      "bad",
      [
        ["Net", "−60"],
        ["Decisions", "66"],
        ["EV lost", "5.6 bb"],
        ["Optimal", "65%"],
      ],
    ]);
  });
  it.each<[string, string | null, string | null]>([
    ["  Evening  ", null, "  Evening  "],
    ["", null, null],
    ["   ", null, null],
    [" Grind ", "Grind", null],
    ["Grind 2", "Grind", "Grind 2"],
    ["", "Grind", ""],
  ])("leaving %j over stored %j sends %j", (text, stored, sent) => expect(field_change(text, stored)).toBe(sent));
});
