import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../bridge/bridge", () => ({ hasBridge: () => false, inShell: () => false, invokeBridge: vi.fn() }));

import { invokeBridge } from "../bridge/bridge";
import { createCommandClient, kLabNeedsDesktop } from "./client";
import * as preview from "./preview";
import type { CoarseStyle, Style } from "./types";

const client = createCommandClient(false);
const cfg = { num_seats: 2, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200 };

beforeEach(() => preview.resetDrillTally());

describe("preview drill grading", () => {
  it.each([
    ["raise", "Optimal", "Optimal — 3-bet to 8bb"],
    ["call", "InRange", "In range — 40% Call"],
    ["fold", "InRange", "In range — 5% fold (the unlisted remainder)"],
    ["check", "Mistake", "GTO prefers 3-bet to 8bb"],
  ])("%s grades %s with %s", async (category, verdict, message) => {
    const r = await client.drillAnswer(category);
    expect(r.verdict).toBe(verdict);
    expect(r.message).toBe(message);
    expect(r.chosen).toBe(category);
    expect(r.correct).toBe(verdict !== "Mistake");
    expect(r.note).toBe(
      "3-bet your value (incl. AKo) + suited-wheel bluffs; flat pairs/suited Broadways IP; fold the rest.",
    );
    expect(r.advice.actions.map((a) => [a.label, a.freq, a.primary])).toEqual([
      ["3-bet to 8bb", 0.55, true],
      ["Call", 0.4, false],
    ]);
  });

  it.each([
    ["3-bet to 8bb", "raise"],
    ["Squeeze to 11bb", "raise"],
    ["Jam", "raise"],
    ["Iso-raise", "raise"],
    ["Bet 3bb", "raise"],
    ["Call", "call"],
    ["Over-limp", "call"],
    ["Fold", null],
    ["Check", null],
  ])("row %s counts as %s", (label, category) => {
    expect(preview.rowCategory(label)).toBe(category);
  });

  it("keeps the tally across answers: streak, best, counts and percentages", async () => {
    for (const c of ["raise", "call", "fold", "check", "raise"]) await client.drillAnswer(c);
    const s = await client.drillStats();
    // Hand-worked: O, I, I, M, O → 2 optimal, 2 in range, 1 mistake; streak 1 after the mistake; best 3.
    expect(s).toEqual({
      total: 5,
      optimal: 2,
      in_range: 2,
      mistakes: 1,
      accuracy_pct: 80,
      optimal_pct: 40,
      streak: 1,
      best_streak: 3,
      per_situation: [
        { situation: "Facing a raise", total: 5, correct: 4, optimal: 2, accuracy_pct: 80, optimal_pct: 40 },
      ],
    });
    const reset = await client.drillReset();
    expect(reset).toEqual({
      total: 0,
      optimal: 0,
      in_range: 0,
      mistakes: 0,
      accuracy_pct: 0,
      optimal_pct: 0,
      streak: 0,
      best_streak: 0,
      per_situation: [],
    });
  });

  it("asks the fixed question", async () => {
    const q = await client.drillNext();
    expect(q.scenario).toBe("CO · 100bb · HJ opens to 2.5bb, folded to you — 3-bet, call, or fold?");
    expect(q.seats.map((s) => `${s.label}:${s.role}:${s.bet_bb}${s.btn ? "*" : ""}`)).toEqual([
      "BTN:pending:0*",
      "SB:pending:0.5",
      "BB:pending:1",
      "UTG:folded:0",
      "UTG+1:folded:0",
      "MP:folded:0",
      "LJ:folded:0",
      "HJ:raiser:2.5",
      "CO:hero:0",
    ]);
    expect(q.actions).toEqual([
      { category: "raise", label: "3-bet", key: "r" },
      { category: "call", label: "Call", key: "c" },
      { category: "fold", label: "Fold", key: "f" },
    ]);
  });
});

describe("preview reads", () => {
  // Seats: 1 Nit, 2 LAG, 3 TAG, 4 Station, 5 Reg; seat 0 is the hero with no style.
  it.each<[number, Style, boolean]>([
    [1, "Nit", true],
    [2, "Lag", true],
    [3, "Tag", true],
    [4, "Station", true],
    [5, "Reg", true],
    [3, "Lag", false],
    [2, "Tag", false],
    [0, "Nit", false],
    [9, "Nit", false],
  ])("seat %i read as %s is %s", async (seat, guess, correct) => {
    for (const r of [await client.submitRead(seat, guess), await client.tournamentSubmitRead(seat, guess)]) {
      expect(r.correct).toBe(correct);
      if (correct) {
        expect(r.exploit).toEqual({
          style: preview.style_display(guess),
          bluffcatch_mult: 1,
          bluff_mult: 1,
          thin_value_mult: 1,
          steal_mult: 1,
          headline: "(preview) exploit unlocked",
          tips: ["Run the desktop app for live reads."],
        });
      } else expect(r.exploit).toBeNull();
    }
  });

  it.each<[number, CoarseStyle, boolean]>([
    [1, "Tight", true],
    [3, "Tight", true],
    [2, "Aggressive", true],
    [4, "Loose", true],
    [5, "Balanced", true],
    [1, "Loose", false],
    [2, "Tight", false],
    [0, "Tight", false],
  ])("seat %i family read as %s is %s", async (seat, guess, correct) => {
    const r = await client.submitReadCoarse(seat, guess);
    expect(r.correct).toBe(correct);
    expect(r.exploit?.headline ?? null).toBe(correct ? "(preview) family read unlocked" : null);
    expect(r.exploit?.style ?? null).toBe(correct ? guess : null);
  });
});

describe("preview histories", () => {
  it("builds the three sessions by their rule", async () => {
    const h = await client.sessionHistory();
    expect(h.map((r) => [r.id, r.ts_ms, r.name, r.notes])).toEqual([
      [1_700_000_000_000, 1_700_000_000_000, "Evening grind", null],
      [1_699_913_600_000, 1_699_913_600_000, null, null],
      [1_699_740_800_000, 1_699_740_800_000, "Crushed the Hard table", null],
    ]);
    // Worked by hand from (net, accuracy, hands): decisions, optimal %, EV lost, bb/100.
    expect(
      h.map((r) => [
        r.summary.net_result_chips,
        r.summary.hands_played,
        r.summary.decisions,
        r.summary.accuracy_pct,
        r.summary.optimal_pct,
        r.summary.ev_lost_bb,
        r.summary.bb_per_100,
      ]),
    ).toEqual([
      [180, 64, 102, 92, 72, 3, 141],
      [-60, 41, 66, 86, 66, 6, -73],
      [240, 88, 141, 90, 70, 4, 136],
    ]);
    expect(h[0]!.summary.by_style.map((r) => r.style)).toEqual(["TAG", "Reg", "Station"]);
    expect(h[0]!.summary.by_skill.map((r) => r.skill)).toEqual(["Elite", "Solid", "Weak"]);
  });

  it("builds the three tournaments by their rule", async () => {
    const h = await client.tournamentHistory();
    expect(h.map((r) => r.ts_ms)).toEqual([1_700_000_000_000, 1_699_827_200_000, 1_699_568_000_000]);
    const s = h.map((r) => r.summary);
    expect(
      s.map((x) => [
        x.finish_place,
        x.won,
        x.in_the_money,
        x.prize_fraction,
        x.levels_reached,
        x.final_stack_bb,
        x.pf_decisions,
        x.decisions_graded,
      ]),
    ).toEqual([
      [1, true, true, 0.3, 8, 300, 18, 55],
      [12, false, false, 0, 4, 0, 9, 26],
      [4, false, true, 0.11, 6, 0, 14, 42],
    ]);
    expect(s[0]!.cash_buyins).toBeCloseTo(13.5, 12);
    expect(s[0]!.roi_pct).toBeCloseTo(1250, 9);
    expect(s[1]!.roi_pct).toBe(-100);
    expect(s[2]!.cash_buyins).toBeCloseTo(3.3, 12);
    expect(s[1]!.finish_pct).toBeCloseTo((100 * 33) / 44, 12);
    expect(s[2]!.finish_pct).toBeCloseTo((100 * 26) / 29, 12);
    expect(s.map((x) => x.ev_lost_bb)).toEqual([(100 - 91) * 0.4, (100 - 79) * 0.4, (100 - 87) * 0.4]);
    expect(
      s.every((x) => x.allin.count === 2 && x.allin.expected_chips === 30000 && x.allin.actual_chips === 30000),
    ).toBe(true);
  });

  it("edits answer the unchanged records, clearing answers empty and the next listing the three again", async () => {
    const three = await client.sessionHistory();
    expect(await client.renameSession(three[0]!.id, "x")).toEqual(three);
    expect(await client.setSessionNotes(three[0]!.id, "y")).toEqual(three);
    expect(await client.deleteSession(three[0]!.id)).toEqual(three);
    expect(await client.clearHistory()).toEqual([]);
    expect(await client.sessionHistory()).toEqual(three);
    const t = await client.tournamentHistory();
    expect(await client.deleteTournament(t[1]!.id)).toEqual(t);
    expect(await client.clearTournamentHistory()).toEqual([]);
    expect(await client.endTournament()).toEqual(t);
  });
});

describe("preview lab and tables", () => {
  it.each([
    ["startLab", () => client.startLab(cfg, 0, 1, [200, 200], { holes: [null, null], board: [] })],
    ["labView", () => client.labView()],
    ["labAction", () => client.labAction(0, { kind: "Fold" })],
  ])("%s refuses with the lab text", async (_n, call) => {
    await expect(call()).rejects.toThrow(kLabNeedsDesktop);
  });

  it("ends the lab without calling anything", async () => {
    await expect(client.endLab()).resolves.toBeNull();
    expect(invokeBridge).not.toHaveBeenCalled();
  });

  it("has the hero to act in both views, so pacing never steps", async () => {
    const step = await client.stepBot();
    expect(step.acted).toBe(false);
    expect(step.view.hero_to_act && step.view.to_act === 0 && !step.view.hand_complete).toBe(true);
    const t = await client.tournamentStepBot();
    expect(t.acted).toBe(false);
    expect(t.view.hero_to_act && t.view.to_act === 0 && !t.view.hand_complete && !t.view.hero_busted).toBe(true);
  });

  it("answers the empty lists and nulls", async () => {
    expect(await client.handHistory()).toEqual([]);
    expect(await client.rangeSnapshot()).toEqual([]);
    expect(await client.labRangeSnapshot()).toEqual([]);
    expect(await client.solvePostflop()).toBeNull();
    expect(await client.solvePostflopLine()).toBeNull();
    expect(await client.solveLabPostflop()).toBeNull();
  });

  it("deals the hero the ace and king of spades at a six-seat table", async () => {
    const v = await client.getView();
    expect(v.seats.map((s) => [s.stack, s.committed_total, s.style, s.skill, s.is_button])).toEqual([
      [200, 0, null, null, false],
      [200, 0, "Nit", "Solid", false],
      [200, 0, "LAG", "Elite", false],
      [200, 0, "TAG", "Solid", true],
      [199, 1, "Station", "Weak", false],
      [198, 2, "Reg", "Elite", false],
    ]);
    expect(v.seats[0]!.hole).toEqual([
      { rank: "Ace", suit: "Spades" },
      { rank: "King", suit: "Spades" },
    ]);
    expect(v.legal).toEqual({
      seat: 0,
      can_fold: true,
      can_check: false,
      can_call: true,
      call_amount: 2,
      can_raise: true,
      min_raise_to: 4,
      max_raise_to: 200,
    });
    expect(v.recommended_action).toEqual({ kind: "Raise", to: 5 });
    // The pot is the sum of every seat's commitment.
    expect(v.seats.reduce((n, s) => n + s.committed_total, 0)).toBe(v.total_pot);
  });
});
