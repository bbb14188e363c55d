import { describe, expect, it } from "vitest";
import { drillQuestion, statsOf } from "../commands/preview";
import type { DrillSeat, DrillStats, SituationStats } from "../commands/types";
import {
  auto_advance_active,
  bet_text,
  drawer_rows,
  has_bet_chip,
  key_hint,
  mini_table_places,
  seat_options,
  seat_plate_text,
  seat_tooltip,
  spot_pills,
  stat_chips,
} from "./texts";

const seat = (label: string, role: string, bet_bb: number | null = 0, btn = false): DrillSeat => ({
  label,
  role,
  bet_bb,
  btn,
});
const round = (p: { x: number; y: number }) => ({ x: Math.round(p.x * 10) / 10, y: Math.round(p.y * 10) / 10 });

describe("toolbar chips", () => {
  it.each<[string, DrillStats | null, string[], boolean]>([
    ["no stats", null, ["0", "0", "—", "—", "0"], false],
    [
      "score of 0 answers",
      statsOf({ total: 0, optimal: 0, in_range: 0, mistakes: 0, streak: 0, best: 0 }),
      ["0", "0", "—", "—", "0"],
      false,
    ],
    [
      "a streak of 3",
      { ...statsOf({ total: 3, optimal: 2, in_range: 1, mistakes: 0, streak: 3, best: 3 }) },
      ["3", "3", "100%", "67%", "3"],
      true,
    ],
    [
      "rounding",
      { ...statsOf({ total: 8, optimal: 1, in_range: 4, mistakes: 3, streak: 2, best: 4 }) },
      ["2", "4", "63%", "13%", "8"],
      false,
    ],
  ])("%s", (_n, stats, values, hot) => {
    const chips = stat_chips(stats);
    expect(chips.map((c) => c.caption)).toEqual(["Streak", "Best", "Accuracy", "Optimal", "Reps"]);
    expect(chips.map((c) => c.value)).toEqual(values);
    expect(chips[0]!.hot).toBe(hot);
  });
});

describe("seat texts", () => {
  it.each<[DrillSeat, string, boolean, string]>([
    [seat("HJ", "raiser", 3), "HJ — raised · 3bb in", true, "HJ"],
    [seat("SB", "caller", 2.5), "SB — called · 2.5bb in", true, "SB"],
    [seat("BB", "folded", 1), "BB — folded", false, "BB"],
    [seat("UTG", "pending", 0), "UTG — to act", false, "UTG"],
    [seat("MP", "limper", 1), "MP — limped · 1bb in", true, "MP"],
    [seat("CO", "hero", 0), "CO — you", false, "★YOU · CO"],
    [seat("BTN", "pending", null), "BTN — to act", false, "BTN"],
  ])("%o", (s, tooltip, chip, plate) => {
    expect(seat_tooltip(s)).toBe(tooltip);
    expect(has_bet_chip(s)).toBe(chip);
    expect(seat_plate_text(s)).toBe(plate);
  });

  it.each([
    [3, "3"],
    [2.5, "2.5"],
    [0.5, "0.5"],
    [12, "12"],
    [2.25, "2.3"],
  ])("bet %d → %s", (bb, text) => {
    expect(bet_text(bb)).toBe(text);
  });

  it("key hints and seat entries", () => {
    expect([" ", "f", "R"].map(key_hint)).toEqual(["Space", "F", "R"]);
    expect(seat_options().map((o) => o.text)).toEqual([
      "Seats: Mix",
      "2-handed",
      "3-handed",
      "4-handed",
      "5-handed",
      "6-handed",
      "7-handed",
      "8-handed",
      "9-handed",
      "10-handed",
    ]);
  });
});

describe("mini table geometry", () => {
  it("hero in list position 2 of 4: bottom, next one clockwise (left), previous anticlockwise (right)", () => {
    const seats = [seat("BTN", "pending"), seat("SB", "pending"), seat("BB", "hero"), seat("UTG", "raiser", 2)];
    const p = mini_table_places(seats).map((x) => round(x.plate));
    expect(p[2]).toEqual({ x: 50, y: 86 }); // bottom centre
    expect(p[3]).toEqual({ x: 9, y: 50 }); // one step clockwise on screen: left
    expect(p[0]).toEqual({ x: 50, y: 14 }); // opposite: top
    expect(p[1]).toEqual({ x: 91, y: 50 }); // one step anticlockwise: right
    expect(round(mini_table_places(seats)[3]!.chip)).toEqual({ x: 26, y: 50 });
  });

  it("without a hero row the first row sits at the bottom", () => {
    const p = mini_table_places([seat("SB", "pending"), seat("BB", "pending")]).map((x) => round(x.plate));
    expect(p).toEqual([
      { x: 50, y: 86 },
      { x: 50, y: 14 },
    ]);
  });
});

describe("spot pills", () => {
  it("pills in order, the ICM pill only above a factor of 1.05", () => {
    const spot = drillQuestion();
    expect(spot_pills(spot)).toEqual({ pills: ["9-handed", "CO", "100bb", "Facing a raise"], icm: null });
    expect(spot_pills({ ...spot, bubble_factor: 1.05 }).icm).toBeNull();
    expect(spot_pills({ ...spot, bubble_factor: 1.46, icm_context: "Bubble" }).icm).toEqual({
      text: "⚠ Bubble",
      title: "Graded under ICM pressure (bubble factor 1.5) — busting costs more than chips",
    });
  });
});

describe("drawer and pace", () => {
  it("weakest first, ties in the backend's order", () => {
    const row = (situation: string, accuracy_pct: number): SituationStats => ({
      situation,
      total: 1,
      correct: 1,
      optimal: 0,
      accuracy_pct,
      optimal_pct: 0,
    });
    const stats = {
      ...statsOf({ total: 0, optimal: 0, in_range: 0, mistakes: 0, streak: 0, best: 0 }),
      per_situation: [row("A", 90), row("B", 50), row("C", 90), row("D", 10)],
    };
    expect(drawer_rows(stats).map((r) => r.situation)).toEqual(["D", "B", "A", "C"]);
    expect(drawer_rows(null)).toEqual([]);
  });

  it.each([
    ["Optimal", 3000, true],
    ["InRange", 5000, true],
    ["Mistake", 3000, false],
    ["InRange", 0, false],
    [null, 3000, false],
  ] as const)("%s at %d ms → %s", (verdict, ms, active) => {
    expect(auto_advance_active(verdict, ms)).toBe(active);
  });
});
