import { describe, expect, it } from "vitest";
import { cashView } from "../commands/preview";
import type { BettingAdvice, Card, DefenceMath, Rank, SolveOutput, Suit } from "../commands/types";
import {
  betting_texts,
  blocker_note,
  checked_to_hero,
  defence_texts,
  draw_text,
  hit_chance,
  multiway_badge,
  played_row,
  river_balance_text,
  solver_card,
  solver_skips_spot,
  style_family,
  type SolverMixCard,
} from "./texts";
import { backendTable } from "../test/backendTable";

const kR: Record<string, Rank> = {
  A: "Ace",
  K: "King",
  Q: "Queen",
  J: "Jack",
  T: "Ten",
  "9": "Nine",
  "8": "Eight",
  "7": "Seven",
  "6": "Six",
  "5": "Five",
  "4": "Four",
  "3": "Three",
  "2": "Two",
};
const kS: Record<string, Suit> = { c: "Clubs", d: "Diamonds", h: "Hearts", s: "Spades" };
const cards = (t: string): Card[] =>
  t
    .split(" ")
    .filter(Boolean)
    .map((x) => ({ rank: kR[x[0]!]!, suit: kS[x[1]!]! }));
const hole = (t: string) => cards(t) as [Card, Card];

describe("style_family", () => {
  it.each([
    ["Nit", "Tight"],
    ["Tag", "Tight"],
    ["TAG", "Tight"],
    ["Reg", "Balanced"],
    ["Lag", "Aggressive"],
    ["LAG", "Aggressive"],
    ["Station", "Loose"],
    ["tag", null],
    ["", null],
    ["toString", null],
  ])("%s → %s", (name, want) => expect(style_family(name)).toBe(want));
});

describe("draws", () => {
  it.each([
    [9, 9, 0, "Flush draw · 9 outs"],
    [15, 9, 2, "Combo draw · 15 outs (9 flush + 6 straight) · ~13 clean (2 pair the board)"],
    [9, 9, 1, "Flush draw · 9 outs · ~8 clean (1 pairs the board)"],
    [8, 0, 8, "Open-ended straight draw · 8 outs · paired board — outs discounted"],
    [8, 0, 0, "Open-ended straight draw · 8 outs"],
    [9, 9, 12, "Flush draw · 9 outs · paired board — outs discounted"],
  ])("draw_text(%i, %i, %i)", (o, f, t, want) => expect(draw_text(o, f, t)).toBe(want));

  it.each([
    [15, 3, 60],
    [30, 3, 99],
    [9, 4, 18],
    [9, 0, 36],
    [60, 4, 99],
  ])("hit_chance(%i, %i) = %i", (o, b, want) => expect(hit_chance(o, b)).toBe(want));
});

describe("blocker_note", () => {
  it.each([
    [
      "Ks Jh",
      "As 7s 2s Kd Qd",
      "Blocker: you hold the K♠ — you block the nut flush; and a J — you block the nut straight (bluff more, call less).",
    ],
    ["Ac 5c", "Kd Qc 4h 3s 2d", "Blocker: you hold a 5 — you block the nut straight (bluff more, call less)."],
    ["Ac Ad", "Kd Qc 4h 3s 2d", null],
    ["As Ks", "Qs Js", null],
    ["As 2c", "Ks 9s 4s", "Blocker: you hold the A♠ — you block the nut flush (bluff more, call less)."],
    // Only the first window with three board ranks: Ace-high here; the Ten blocks it.
    ["Th 3c", "Ad Kc Qh 8s", "Blocker: you hold a 10 — you block the nut straight (bluff more, call less)."],
    ["9h 9c", "Ad Kc Qh", null],
    // The article goes by the spoken rank: an Ace, an Eight.
    ["Ac 2d", "Kd Qc Jh 3s", "Blocker: you hold an A — you block the nut straight (bluff more, call less)."],
    ["8c 2d", "9d 7c 6h 2s", "Blocker: you hold an 8 — you block the nut straight (bluff more, call less)."],
    ["Tc 3d", "9d 7c 6h 2s", "Blocker: you hold a 10 — you block the nut straight (bluff more, call less)."],
    // Holding every missing rank is making that straight: no blocker note for it.
    ["Ac Td", "Kd Qc Jh 3s", null],
    ["Tc 8d", "9d 7c 6h 2s", null],
    ["Ac 5c", "Kd Qc 4h 3s 2d 6h", "Blocker: you hold a 5 — you block the nut straight (bluff more, call less)."],
    ["6c 5c", "Kd Qc 4h 3s 2d", null],
    // The flush part stays when the straight part is dropped.
    ["As Td", "Ks Qs Jh 3s", "Blocker: you hold the A♠ — you block the nut flush (bluff more, call less)."],
    // Five of the suit with the hero's cards is holding the nut flush: no blocker note for it.
    ["Ah 2h", "Kh 9h 4h", null],
    ["Ah 2c", "Kh 9h 4h", "Blocker: you hold the A♥ — you block the nut flush (bluff more, call less)."],
    ["Ah 2c", "Kh 9h 4h 7h", null],
    ["Kh 2c", "Ah 9h 4h 7h 3h", null],
    ["As Ts", "Ks Qs Jh 3s", null],
    ["Ah Th", "Kh Qh Jc 4h", null],
    ["Ah Td", "Kh Qh Jc 4h", "Blocker: you hold the A♥ — you block the nut flush (bluff more, call less)."],
  ])("%s on %s", (h, b, want) => expect(blocker_note(hole(h), cards(b))).toBe(want));
});

describe("solver_card", () => {
  const mix = (p: SolveOutput, bb: number): SolverMixCard => {
    const c = solver_card(p, bb);
    if (c.kind === "NotSolved") throw new Error("a mix was expected");
    return c;
  };
  const out = (evs: (number | null)[], facing: number | null = null) => ({
    actions: evs.map((ev, i) => ({ label: `A${i}`, freq: i === 0 ? 0.625 : 0.375, ev })),
    hero_equity: 0.415,
    exploitability: 0,
    starting_pot: 10,
    facing_bet: facing,
    quality: "Solved" as SolveOutput["quality"],
    quality_reason: null,
    opponent_reach: 1,
    decision_pot: 10,
  });
  it.each([
    [[1.0, 1.3], "Actions nearly indifferent — any listed play is fine.", [false, false]],
    [[0, 1.2], "Clear best action — the EV gap is decisive.", [false, true]],
    [[0, 0.4], "Actions nearly indifferent — any listed play is fine.", [false, false]],
    [[0, 1], null, [false, false]],
    [[1.0, null], null, [false, false]],
  ])("EVs %j at bb 2", (evs, note, best) => {
    const c = mix(out(evs), 2);
    expect(c.note?.text ?? null).toBe(note);
    expect(c.rows.map((r) => r.best)).toEqual(best);
  });
  // The rows a mix plays (1 % or more shown) are the only ones compared; bb 2, so 2 chips is 1 bb.
  const solved = (rows: [string, number | null, number | null][]): SolveOutput => ({
    actions: rows.map(([label, freq, ev]) => ({ label, freq, ev })),
    hero_equity: 0.5,
    exploitability: 0,
    starting_pot: 100,
    facing_bet: null,
    quality: "Solved",
    quality_reason: null,
    opponent_reach: 1,
    decision_pot: 100,
  });
  const kIndifferent = "Actions nearly indifferent — any listed play is fine.";
  const kClear = "Clear best action — the EV gap is decisive.";
  it.each([
    // A pure fold beside an all-in of far higher EV that the mix never plays: no gap to call.
    [
      "an unplayed row of the highest EV",
      [
        ["Fold", 1, 0],
        ["All-in 148", 0, 142],
      ],
      null,
      [false, false],
      [true, false],
      ["0.0bb", "+71.0bb"],
    ],
    [
      "two played rows 0.2 bb apart beside a far unplayed one",
      [
        ["Bet 31", 0.95, 84],
        ["Check", 0.05, 83.6],
        ["All-in 96", 0, 80.6],
      ],
      kIndifferent,
      [false, false, false],
      [true, true, false],
      ["+42.0bb", "+41.8bb", "+40.3bb"],
    ],
    [
      "the best played row is bold, not the unplayed one above it",
      [
        ["Check", 0.6, 0],
        ["Bet 4", 0.4, 2],
        ["All-in 96", 0.004, 10],
      ],
      kClear,
      [false, true, false],
      [true, true, false],
      ["0.0bb", "+1.0bb", "+5.0bb"],
    ],
    [
      "a played row at 0.5 % exactly",
      [
        ["Check", 0.995, 0],
        ["Bet 4", 0.005, 2],
      ],
      kClear,
      [false, true],
      [true, true],
      ["0.0bb", "+1.0bb"],
    ],
    [
      "0.5 % written with the float's noise",
      [
        ["Check", 0.995, 0],
        ["Bet 4", 0.7 - 0.695, 2],
      ],
      kClear,
      [false, true],
      [true, true],
      ["0.0bb", "+1.0bb"],
    ],
    [
      "just under 0.5 %",
      [
        ["Check", 0.9951, 0],
        ["Bet 4", 0.0049, 2],
      ],
      null,
      [false, false],
      [true, false],
      ["0.0bb", "+1.0bb"],
    ],
    [
      "a share not written counts as unplayed",
      [
        ["Check", 1, 0],
        ["Bet 4", null, 0.2],
      ],
      null,
      [false, false],
      [true, false],
      ["0.0bb", "+0.1bb"],
    ],
    [
      "a played row without an EV takes no part",
      [
        ["Check", 0.5, 0],
        ["Bet 4", 0.5, null],
        ["All-in 96", 0, 0.2],
      ],
      null,
      [false, false, false],
      [true, true, false],
      ["0.0bb", null, "+0.1bb"],
    ],
  ] as const)("%s", (_n, rows, note, best, played, evs) => {
    const c = mix(solved(rows as unknown as [string, number | null, number | null][]), 2);
    expect(c.note?.text ?? null).toBe(note);
    expect(c.rows.map((r) => r.best)).toEqual(best);
    expect(c.rows.map((r) => r.played)).toEqual(played);
    expect(c.rows.map((r) => r.ev)).toEqual(evs);
  });
  // Shares 0 to 2 % in steps of 0.001 %: played from 0.5 % on, the first share shown as 1 %.
  it("plays the rows from a share of 0.5 % on", () => {
    for (let k = 0; k <= 2000; k++) {
      const freq = k / 100000;
      expect(played_row(freq), `share ${freq}`).toBe(k >= 500);
    }
  });
  it("writes EVs, shares, header and footer", () => {
    const c = mix(out([1.2, -0.08], 0.75), 2);
    expect(c.rows.map((r) => [r.ev, r.pct])).toEqual([
      ["+0.6bb", 63],
      ["0.0bb", 38],
    ]);
    expect(c.header).toBe("GTO solver · facing 0.75× pot");
    expect(c.equity).toBe("Solver equity 42%");
    expect(c.footer).toMatch(/^Exact heads-up GTO — the true call/);
    const idle = mix(out([1, 2]), 0);
    expect(idle.header).toBe("GTO optimal · exact solver");
    expect(idle.rows.map((r) => r.ev)).toEqual([null, null]);
    expect(idle.note).toBeNull();
  });
  // How close the solve got, against a 40-chip pot: 0.2 chips is 0.5 %, 2 chips 5 %.
  const kFacing =
    "Exact heads-up GTO — the true call / raise / fold mix at this bet size. This is the authoritative read; the quick estimate below is the MDF / pot-odds heuristic.";
  const kChecked =
    "Exact heads-up GTO for this checked-to-you spot — the authoritative read. The quick estimate below is the value heuristic (which is what multiway falls back to).";
  const close = (x: string) =>
    `Close to GTO — stopped at the time limit, ${x}% of the pot from equilibrium. The quick estimate below is the heuristic.`;
  it.each([
    ["0.5 %, facing a bet", 0.2, 0.75, "Solved", "Solved to 0.5% of the pot.", kFacing],
    ["0.5 %, checked to", 0.2, null, "Solved", "Solved to 0.5% of the pot.", kChecked],
    ["0.04 %", 0.016, null, "Solved", "Solved to 0.0% of the pot.", kChecked],
    ["a hair below 0", -0.00001, null, "Solved", "Solved to 0.0% of the pot.", kChecked],
    ["just above 0.5 %, facing a bet", 0.2004, 0.75, "Close", null, close("0.5")],
    ["just above 0.5 %, checked to", 0.2004, null, "Close", null, close("0.5")],
    ["1.34 %", 0.536, null, "Close", null, close("1.3")],
    ["5 %, facing a bet", 2, 0.75, "Close", null, close("5.0")],
    ["5 %, checked to", 2, null, "Close", null, close("5.0")],
  ] as const)("%s", (_n, exploitability, facing, kind, quality, footer) => {
    // EVs 0 and 1.2 at bb 2 are decisive when solved; at the time limit no note is drawn.
    const c = mix({ ...out([0, 1.2], facing), exploitability, starting_pot: 40, quality: kind }, 2);
    expect(c.kind).toBe(kind);
    expect(c.quality).toBe(quality);
    expect(c.footer).toBe(footer);
    expect(c.rows.map((r) => [r.label, r.ev, r.pct])).toEqual([
      ["A0", "0.0bb", 63],
      ["A1", "+0.6bb", 38],
    ]);
    expect(c.note?.text ?? null).toBe(kind === "Solved" ? "Clear best action — the EV gap is decisive." : null);
    expect(c.rows.map((r) => r.best)).toEqual([false, kind === "Solved"]);
    const exact = kind === "Solved" ? "GTO optimal · exact solver" : "GTO optimal · close to exact";
    expect(c.header).toBe(facing === null ? exact : "GTO solver · facing 0.75× pot");
  });
  it("a Close mix with EVs nearly alike draws no indifference note", () => {
    expect(mix({ ...out([1.0, 1.3]), exploitability: 1, starting_pot: 40, quality: "Close" }, 2).note).toBeNull();
    expect(mix({ ...out([1.0, 1.3]), exploitability: 0.1, starting_pot: 40 }, 2).note?.text).toBe(
      "Actions nearly indifferent — any listed play is fine.",
    );
  });
  it.each([
    [
      "just above 5 %, facing a bet",
      2.0004,
      0.75,
      "This spot needs more than 60 s on this machine: the solve got to 5.0% of the pot from equilibrium, too far to trust. The coach uses the quick estimate below.",
    ],
    [
      "50.6 %, checked to",
      20.24,
      null,
      "This spot needs more than 60 s on this machine: the solve got to 50.6% of the pot from equilibrium, too far to trust. The coach uses the quick estimate below.",
    ],
    [
      "no iteration finished, facing a bet",
      null,
      0.75,
      "This spot needs more than 60 s on this machine. The coach uses the quick estimate below.",
    ],
    [
      "no iteration finished, checked to",
      null,
      null,
      "This spot needs more than 60 s on this machine. The coach uses the quick estimate below.",
    ],
  ] as const)("not solved in time: %s", (_n, exploitability, facing, body) => {
    const c = solver_card({ ...out([0, 1.2], facing), exploitability, starting_pot: 40, quality: "NotSolved" }, 2);
    expect(c).toEqual({ kind: "NotSolved", title: "Not solved in time", body });
  });
  // The street solved, the decision off its path: the card says so, whatever the figure.
  const kOffPath =
    "The opponent's line here is one the solution almost never plays, so its figures for this decision are not settled. The coach uses the quick estimate below.";
  const kUnsettled =
    "The solution's figures for this decision are not settled: a play its mix makes often is worth far less than its best. The coach uses the quick estimate below.";
  it.each([
    ["solved street, facing a bet", 0.1, 0.17, "OffPath", kOffPath],
    ["close street, checked to", 1.5, null, "OffPath", kOffPath],
    ["a row far below the best, facing a bet", 0.1, 0.17, "Unsettled", kUnsettled],
  ] as const)("no read at this decision: %s", (_n, exploitability, facing, quality_reason, body) => {
    const c = solver_card(
      { ...out([0, 0], facing), exploitability, starting_pot: 40, quality: "NotSolved", quality_reason },
      2,
    );
    expect(c).toEqual({ kind: "NotSolved", title: "Not a solver read", body });
  });
  // The coach's "Solver: …" note repeats these texts; the backend reads the same table.
  it.each(backendTable("poker-core/cash/tests/solver_rows.tsv"))(
    "share %s, EV %s at bb %s: %s%%, %s",
    (freq, ev, bb, share, evText) => {
      const value = (t: string) => (t === "null" ? null : Number(t));
      const row = mix({ ...out([]), actions: [{ label: "Check", freq: value(freq), ev: value(ev) }] }, Number(bb))
        .rows[0]!;
      expect([String(row.pct), row.ev]).toEqual([share, evText === "-" ? null : evText]);
    },
  );
});

describe("multiway_badge", () => {
  const kExact = "Heads-up: the MDF / pot-odds math and HU solver are exact.";
  const kClose = "Heads-up: the solver stopped at the time limit close to GTO — its mix is not exact.";
  const kQuick = "Heads-up: no exact solve is shown — the coach uses the quick estimate.";
  const kMulti =
    "Multiway: a principled approximation (value bar raised, bluff tax applied) — no exact multiway solve.";
  it.each([
    [1, "Solved", "Heads-up", "exact GTO", "good", kExact],
    [1, "Close", "Heads-up", "close to GTO", "caution", kClose],
    [1, "NotSolved", "Heads-up", "quick estimate", "caution", kQuick],
    [1, null, "Heads-up", "quick estimate", "caution", kQuick],
    [2, "Solved", "3-way pot", "principled estimate", "caution", kMulti],
    [2, null, "3-way pot", "principled estimate", "caution", kMulti],
    [5, "Close", "6-way pot", "principled estimate", "caution", kMulti],
  ] as const)("%s opponent(s), answer %s", (n, quality, head, tag, tone, hover) => {
    expect(multiway_badge(n, quality)).toEqual({ head, tag, tone, hover });
  });
});

const defence = (over: Partial<DefenceMath> = {}): DefenceMath => ({
  bet_frac: 0.5,
  mdf: 0.667,
  pot_odds: 0.25,
  alpha: 0.333,
  hero_equity: 0.41,
  should_continue: true,
  equity_margin: 0.16,
  raise_for_value: false,
  value_raise_to_x_bet: 3,
  semi_bluff_raise: false,
  draw_outs: 0,
  flush_outs: 0,
  tainted_outs: 0,
  implied_break_even: 0,
  ...over,
});

describe("defence_texts", () => {
  const head = "MDF 67% — defend at least this share of your range or a bluff prints. Balanced bluffs ≈ 33%.";
  it.each([
    [
      { raise_for_value: true },
      "Raise ~3.0×",
      "raise",
      " Your 41% beats their value range — raise for value to ~3.0× their bet (charge draws, get called by worse).",
    ],
    [
      { semi_bluff_raise: true, should_continue: false },
      "Semi-bluff ~3.0×",
      "caution",
      " Your 41% is short of the 25% price.",
    ],
    [{}, "Call", "good", " Your 41% clears the 25% price by 16 pts — call and bluff-catch."],
    [{ should_continue: false, hero_equity: 0.2 }, "Fold", "bad", " Your 20% is short of the 25% price."],
  ])("%j", (over, verdict, t, ending) => {
    const d = defence_texts(defence(over), 3);
    expect([d.verdict, d.tone, d.header]).toEqual([verdict, t, "Facing 0.50× pot"]);
    expect(d.paragraph).toBe(head + ending);
  });
  it("semi-bluff box with outs and implied odds", () => {
    const d = defence_texts(
      defence({
        semi_bluff_raise: true,
        should_continue: false,
        draw_outs: 9,
        flush_outs: 9,
        implied_break_even: 41.6,
      }),
      3,
    );
    expect(d.semi).toEqual({
      head: "Semi-bluff raise · 9 outs",
      text: "Flush draw · 9 outs (≈36% to hit by the river). Raising to ~3.0× their bet adds fold equity to your outs — you can't profitably call on direct odds, but the fold equity + outs make a raise +EV.",
      implied: "42",
    });
    const c = defence_texts(defence({ semi_bluff_raise: true, implied_break_even: 40 }), 4);
    expect(c.semi?.text).toBe(
      "Strong draw. Raising to ~3.0× their bet adds fold equity to your outs — often higher-EV than a flat call.",
    );
    expect(c.semi?.implied).toBeNull();
  });
});

const seat0 = cashView().seats.find((s) => s.is_hero)!;
const betting = (over: Partial<BettingAdvice> = {}): BettingAdvice => ({
  opponents: 1,
  hero_equity: 0.62,
  value_threshold: 0.55,
  bluff_per_player_fold: 0.4,
  recommend: "ValueBet",
  texture: "Wet",
  suggested_size_frac: 0.66,
  river_bluff_fraction: 0,
  draw_outs: 0,
  flush_outs: 0,
  tainted_outs: 0,
  ...over,
});

describe("betting_texts", () => {
  it.each([
    ["ValueBet", "Value bet", "good", true],
    ["ThinValue", "Thin value", "sky", true],
    ["CheckBack", "Check", "caution", false],
    ["CheckGiveUp", "Check / give up", "bad", false],
    ["SemiBluffBet", "Semi-bluff bet", "caution", true],
    ["ProtectionBet", "Protection bet (small)", "teal", false],
    ["Trap", "Trap / check", "raise", false],
  ] as const)("%s", (rec, label, t, sized) => {
    const b = betting_texts(betting({ recommend: rec }), null, 3);
    expect([b.label, b.tone, b.size !== null]).toEqual([label, t, sized]);
  });
  it("first to act: the header says so instead of a check nobody made", () => {
    expect(betting_texts(betting({}), null, 3, false).header).toBe("First to act · 2-way");
    expect(betting_texts(betting({ opponents: 3 }), null, 3, true).header).toBe("Checked to you · 4-way");
  });

  it.each([
    // seats as [seat, status], the hero at `hero`, the button at `button` → someone checked to him
    [
      "heads-up, hero on the button: the big blind acted first",
      [
        [0, "Active"],
        [1, "Active"],
      ],
      0,
      0,
      true,
    ],
    [
      "heads-up, hero in the big blind: first to act",
      [
        [0, "Active"],
        [1, "Active"],
      ],
      0,
      1,
      false,
    ],
    [
      "four seats, hero UTG, both blinds folded",
      [
        [0, "Folded"],
        [1, "Folded"],
        [2, "Active"],
        [3, "Active"],
      ],
      2,
      3,
      false,
    ],
    [
      "four seats, hero UTG, the small blind in",
      [
        [0, "Active"],
        [1, "Folded"],
        [2, "Active"],
        [3, "Active"],
      ],
      2,
      3,
      true,
    ],
    [
      "the earlier seat is all-in, so it checked nothing",
      [
        [0, "Active"],
        [1, "AllIn"],
        [2, "Active"],
      ],
      2,
      0,
      false,
    ],
    [
      "no hero seat",
      [
        [1, "Active"],
        [2, "Active"],
      ],
      9,
      0,
      false,
    ],
  ] as const)("checked_to_hero: %s", (_name, seats, hero, button, want) => {
    const list = seats.map(([seat, status]) => ({ seat, status, is_hero: seat === hero }));
    expect(checked_to_hero(list, button)).toBe(want);
  });

  it.each([
    ["facing a raise after his bet", "Flop", 4, 12, true, true],
    ["facing a first bet", "Flop", 0, 12, true, false],
    ["his bet not yet answered", "Turn", 12, 12, true, false],
    ["not his turn", "River", 4, 12, false, false],
    ["preflop", "Preflop", 2, 6, true, false],
  ] as const)("solver_skips_spot: %s", (_name, stage, committed, bet, toAct, want) => {
    const seats = [{ ...seat0, committed_street: committed }];
    expect(solver_skips_spot({ seats, stage, current_bet: bet, hero_to_act: toAct })).toBe(want);
  });

  it("heads-up and multiway lines, size row, river balance, exploit", () => {
    const hu = betting_texts(betting({ river_bluff_fraction: 0.25 }), null, 5);
    expect(hu.header).toBe("Checked to you · 2-way");
    expect(hu.size).toEqual({ left: "GTO size · wet / dynamic board", right: "~66% pot" });
    expect(hu.river).toBe("3.0:1 value · ~25% bluffs");
    expect(hu.paragraph).toBe("Heads-up: value bet from 55% equity. A 2/3-pot bluff needs ~40% folds to break even.");
    const mw = betting_texts(
      betting({ opponents: 2, recommend: "SemiBluffBet", draw_outs: 8 }),
      {
        style: "Station",
        adjusted_value_threshold: 0.48,
        adjusted_size_frac: 0.75,
        bluff_freq_mult: 0.5,
        recommend: "ThinValue",
        note: "n",
      },
      3,
    );
    expect(mw.paragraph).toBe(
      "3-way: value bar rises to 55%. A bluff needs EACH opponent to fold ~40% — multiway bluffs rarely pay, so bet for value or check.",
    );
    expect(mw.semi).toBe(
      "Open-ended straight draw · 8 outs (≈32% by the river) — bet as a semi-bluff: fold equity now, plus your outs if called. Better than checking and playing passively.",
    );
    expect(mw.exploit).toEqual({ right: "Thin value · bar 48%", size: "Size ~75% pot · bluffs ×0.5" });
    expect(river_balance_text(0.333)).toBe("2.0:1 value · ~33% bluffs");
  });
});
