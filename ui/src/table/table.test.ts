import { describe, expect, it } from "vitest";
import { cashView, tournamentView } from "../commands/preview";
import type { ObservedStats, SeatView } from "../commands/types";
import { hud_offset, hud_placement, seat_layout, seat_point, type Box } from "./geometry";
import { hud_hands_text, hud_rows } from "./hud";
import { tournament_table_state } from "./tableState";
import { cash_header_line, pnl_pill, stats_button_text, type_badge } from "./texts";

describe("seat geometry", () => {
  it("six seats, hero in seat 4: seat 5 lower left at k 1, seat 3 lower right at k 5", () => {
    const p5 = seat_point(5, 4, 6);
    const p3 = seat_point(3, 4, 6);
    expect(p5.k).toBe(1);
    expect(p3.k).toBe(5);
    expect(p5.x).toBeLessThan(50);
    expect(p5.y).toBeGreaterThan(50);
    expect(p3.x).toBeGreaterThan(50);
    expect(p3.y).toBeGreaterThan(50);
    const hero = seat_point(4, 4, 6);
    expect([hero.x, hero.y]).toEqual([50, 89]);
  });

  it("ten seats: the upper band opens below; sides align outward", () => {
    const rows = Array.from({ length: 10 }, (_, seat) => {
      const p = seat_point(seat, 0, 10);
      return [p.k, hud_placement(p).below, hud_placement(p).align];
    });
    expect(rows).toEqual([
      [0, false, "center"],
      [1, false, "left"],
      [2, false, "left"],
      [3, true, "left"],
      [4, true, "left"],
      [5, true, "center"],
      [6, true, "right"],
      [7, true, "right"],
      [8, false, "right"],
      [9, false, "right"],
    ]);
  });
});

describe("statistics pop-up placement", () => {
  // A 100×40 seat at (300, 300) in an 800×800 window; the pop-up is 200×150; the table's centre
  // is at x 400. Offsets are the pop-up's top left from the seat's.
  const seat: Box = { x: 300, y: 300, r: 400, b: 340 };
  const clip: Box = { x: 0, y: 0, r: 800, b: 800 };
  const under = { below: true, align: "left" as const };
  const low: Box = { x: 360, y: 350, r: 600, b: 500 };
  const high: Box = { x: 360, y: 140, r: 600, b: 298 };
  it.each<[string, Box[], Box, { dx: number; dy: number }]>([
    ["nothing in the way: the usual place", [], clip, { dx: 0, dy: 44 }],
    [
      "the board under the left edge's far end: centred",
      [{ x: 460, y: 400, r: 520, b: 420 }],
      clip,
      { dx: -50, dy: 44 },
    ],
    ["the board right under: over the seat", [{ x: 200, y: 350, r: 600, b: 500 }], clip, { dx: 0, dy: -154 }],
    ["under and over taken: beside it, away from the centre", [low, high], clip, { dx: -204, dy: 0 }],
    ["no room beside: against the visible area's edge", [low, high], { ...clip, x: 150 }, { dx: -146, dy: 44 }],
  ])("%s", (_, avoid, c, want) => {
    expect(hud_offset(seat, 200, 150, avoid, c, under, 400)).toEqual(want);
  });

  it("nowhere clear: the place covering least", () => {
    // The whole window is the board; a second box covers the band over the seat as well.
    const board: Box = { x: 0, y: 0, r: 800, b: 800 };
    expect(hud_offset(seat, 200, 150, [board, { x: 0, y: 0, r: 800, b: 300 }], clip, under, 400)).toEqual({
      dx: 0,
      dy: 44,
    });
  });
});

describe("seat layout", () => {
  // Where each seat's bet goes, by k from the hero: beside the plate towards the board at the
  // table's ends (|cos θ| ≥ 0.8), else over the cards in the lower half and under the plate above.
  it.each([
    [2, ["above", "below"]],
    [6, ["above", "right", "right", "below", "left", "left"]],
    [9, ["above", "above", "right", "right", "below", "below", "left", "left", "above"]],
    [10, ["above", "above", "right", "right", "below", "below", "below", "left", "left", "above"]],
  ])("%i seats", (n, sides) => {
    const layout = Array.from({ length: n }, (_, seat) => seat_layout(seat, 0, n));
    expect(layout.map((l) => l.bet)).toEqual(sides);
    // The hero's taller cards lift its plate further: the cards and plate are centred together.
    expect(layout.map((l) => l.lift)).toEqual(layout.map((l) => (l.k === 0 ? 2.125 : 1.625)));
  });

  it("counts k from the hero's seat", () => {
    expect(seat_layout(3, 3, 6)).toMatchObject({ k: 0, x: 50, y: 89, bet: "above" });
    expect(seat_layout(4, 3, 6)).toMatchObject({ k: 1, bet: "right" });
  });
});

describe("SeatHud rows", () => {
  const obs = (hands: number, vpip: number): ObservedStats => ({
    hands_dealt: hands,
    vpip,
    pfr: 2,
    threebets: 1,
    postflop_aggr: 3,
    postflop_calls: 4,
    folds_to_bet: 2,
    showdowns: 1,
    shown_hands: [],
  });
  it("9 hands: counts without percentages", () => {
    expect(hud_rows(obs(9, 3))).toEqual([
      { label: "VPIP", value: "3/9", pct: null },
      { label: "PFR", value: "2/9", pct: null },
      { label: "3bet", value: "1", pct: null },
      { label: "AF", value: "3/4", pct: null },
      { label: "FvBet", value: "2", pct: null },
      { label: "WTSD", value: "1/3", pct: null },
    ]);
  });
  it.each([
    [0, "0 hands"],
    [1, "1 hand"],
    [2, "2 hands"],
  ])("%i dealt: %s", (hands, text) => expect(hud_hands_text(obs(hands, 0))).toBe(text));
  it("10 hands: percentages, but WTSD stays bare while vpip is 0", () => {
    expect(hud_rows(obs(10, 3)).map((r) => r.pct)).toEqual(["30%", "20%", null, null, null, "33%"]);
    expect(hud_rows(obs(10, 0)).map((r) => r.pct)).toEqual(["0%", "20%", null, null, null, null]);
  });
});

describe("header and badge texts", () => {
  it("writes the header line, pill and stats button", () => {
    expect(
      cash_header_line(cashView(), { num_seats: 6, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200 }),
    ).toBe("Hand #12 · Preflop · 1/2");
    expect(cash_header_line({ ...cashView(), stage: "Complete" }, null)).toBe("Hand #12 · Hand complete");
    expect([pnl_pill(24), pnl_pill(0), pnl_pill(-16)]).toEqual([
      { text: "+24", tone: "good" },
      { text: "0", tone: "neutral" },
      { text: "−16", tone: "bad" },
    ]);
  });

  it.each([
    [{ decisions: 64, accuracy_pct: 90.6 }, "Stats 91%"],
    [{ decisions: 3, accuracy_pct: 0 }, "Stats 0%"],
    [{ decisions: 0, accuracy_pct: 0 }, "Stats —"],
    [{ decisions: 0, accuracy_pct: null }, "Stats —"],
    [{ decisions: 2, accuracy_pct: null }, "Stats —"],
  ])("the stats button of %o reads %s", (stats, want) => {
    expect(stats_button_text(stats)).toBe(want);
  });

  it("badges a correct read even while types are hidden", () => {
    const seat = (over: Partial<SeatView>): SeatView => ({ ...cashView().seats[1]!, ...over });
    expect(type_badge(seat({}), false)).toBeNull();
    expect(type_badge(seat({}), true)).toEqual({ text: "Solid Nit", title: "Solid Nit", tone: "sky" });
    expect(type_badge(seat({ read_correct: true }), false)).toEqual({
      text: "✓ Solid Nit",
      title: "You read this player: Solid Nit",
      tone: "emerald",
    });
    expect(type_badge(seat({ skill: null }), true)).toMatchObject({ text: "Nit", tone: "primary" });
    expect(type_badge(seat({ skill: "Weak" }), true)?.tone).toBe("amber");
    expect(type_badge(cashView().seats[0]!, true)).toBeNull();
  });
});

describe("tournament_table_state", () => {
  it("copies the table fields and fixes the cash-only ones", () => {
    const v = tournamentView();
    const t = tournament_table_state(v);
    expect(Object.keys(t)).toEqual(Object.keys(cashView()));
    expect(t).toMatchObject({
      hero_seat: 0,
      hand_number: 0,
      pots: [],
      session_pnl: 0,
      coach: null,
      total_pot: 3500,
      big_blind: 1400,
      button: 6,
    });
    expect(Object.keys(t.seats[0]!)).toEqual(Object.keys(cashView().seats[0]!));
    expect(t.stats.winrate.ci_level).toBe(0.95);
    expect(t.postflop_opponents).toBe(0);
    const flop = tournament_table_state({
      ...v,
      board: [
        { rank: "Two", suit: "Clubs" },
        { rank: "Three", suit: "Clubs" },
        { rank: "Four", suit: "Clubs" },
      ],
    });
    // Eight seats, the hero and one folded seat not counted.
    expect(flop.postflop_opponents).toBe(6);
  });
});
