import { describe, expect, it } from "vitest";
import { cashView } from "../commands/preview";
import type { Card, GameView, Pot, SeatView } from "../commands/types";
import type { LabSpec } from "./labSpec";
import {
  client_legal_actions,
  lab_drawn_view,
  lab_header_line,
  lab_result_text,
  lab_turn,
  pot_payouts,
} from "./screen";

const view = (over: Partial<GameView> = {}): GameView => ({ ...cashView(), ...over });
const withSeat = (seat: number, committed: number, stack: number, over: Partial<GameView>) => {
  const v = view(over);
  v.seats[seat] = { ...v.seats[seat]!, committed_street: committed, stack };
  return v;
};

describe("client_legal_actions", () => {
  it.each([
    [
      "short stack facing a big bet",
      withSeat(2, 0, 30, { current_bet: 80, min_raise: 80 }),
      {
        seat: 2,
        can_fold: true,
        can_check: false,
        can_call: true,
        call_amount: 30,
        can_raise: false,
        min_raise_to: 30,
        max_raise_to: 30,
      },
    ],
    [
      "40 in, 60 behind, bet 50, min raise 100",
      withSeat(2, 40, 60, { current_bet: 50, min_raise: 100 }),
      {
        seat: 2,
        can_fold: true,
        can_check: false,
        can_call: true,
        call_amount: 10,
        can_raise: true,
        min_raise_to: 100,
        max_raise_to: 100,
      },
    ],
    [
      "nothing to call",
      withSeat(2, 20, 100, { current_bet: 20, min_raise: 20 }),
      {
        seat: 2,
        can_fold: true,
        can_check: true,
        can_call: false,
        call_amount: 0,
        can_raise: true,
        min_raise_to: 40,
        max_raise_to: 120,
      },
    ],
    [
      "no stack left",
      withSeat(2, 20, 0, { current_bet: 50, min_raise: 30 }),
      {
        seat: 2,
        can_fold: true,
        can_check: false,
        can_call: false,
        call_amount: 0,
        can_raise: false,
        min_raise_to: 20,
        max_raise_to: 20,
      },
    ],
  ])("%s", (_name, v, want) => expect(client_legal_actions(v, 2)).toEqual(want));
  // Seat 2 faces a bet of 50 with 200 behind; the others are as given, any more have folded.
  const facing = (others: [SeatView["status"], number][]): GameView => {
    const v = withSeat(2, 0, 200, { current_bet: 50, min_raise: 50 });
    v.seats = v.seats.map((s) => {
      if (s.seat === 2) return s;
      const [status, stack] = others.shift() ?? ["Folded", 200];
      return { ...s, status, stack };
    });
    return v;
  };
  it.each([
    [
      "heads-up against an all-in",
      [
        ["AllIn", 0],
        ["Folded", 200],
        ["Folded", 200],
      ],
      false,
    ],
    [
      "three-handed, both others all in",
      [
        ["AllIn", 0],
        ["AllIn", 0],
        ["Folded", 200],
      ],
      false,
    ],
    [
      "a player with chips still in the hand",
      [
        ["AllIn", 0],
        ["Active", 200],
        ["Folded", 200],
      ],
      true,
    ],
    [
      "nobody all in",
      [
        ["Active", 200],
        ["Active", 200],
        ["Active", 200],
      ],
      true,
    ],
  ] as [string, [SeatView["status"], number][], boolean][])("%s", (_name, others, want) => {
    const legal = client_legal_actions(facing([...others]), 2);
    expect(legal.can_raise).toBe(want);
    expect([legal.can_call, legal.call_amount]).toEqual([true, 50]);
  });
  it("a seat the view does not have counts as 0 committed and 0 behind", () => {
    expect(client_legal_actions(view({ current_bet: 0 }), 9)).toMatchObject({
      seat: 9,
      can_check: true,
      can_raise: false,
      max_raise_to: 0,
    });
  });
});

describe("the lab's result line", () => {
  // Three seats, the hero in seat 1 (index 0). The odd chips go one each to the winners from the
  // seat left of the button round the table: with the button on index 0 that is index 1, then
  // 2, then 0. Every amount is worked by hand and the entries add up to the pots.
  const pot = (amount: number, winners: number[], eligible = winners): Pot => ({ amount, eligible, winners });
  it.each([
    ["one winner of two layers is one entry", 0, [pot(3, [0], [0, 1]), pot(20, [0], [0, 2])], [23, 0, 0], "You win 23"],
    [
      "5 chips split over two layers (3 and 2): the odd chip left of the button",
      0,
      [pot(3, [0, 2]), pot(2, [0, 2])],
      [2, 0, 3],
      "You win 2 · Seat 3 wins 3",
    ],
    [
      "the same split with the button on seat 3: the hero is first left of it",
      2,
      [pot(3, [0, 2]), pot(2, [0, 2])],
      [3, 0, 2],
      "You win 3 · Seat 3 wins 2",
    ],
    ["101 split two ways", 0, [pot(101, [0, 2])], [50, 0, 51], "You win 50 · Seat 3 wins 51"],
    [
      "8 split three ways: two odd chips from the seat left of the button",
      1,
      [pot(8, [0, 1, 2])],
      [3, 2, 3],
      "You win 3 · Seat 2 wins 2 · Seat 3 wins 3",
    ],
    [
      "a main pot and a side pot to different seats, large amounts short",
      0,
      [pot(60, [1], [0, 1, 2]), pot(1500, [2], [1, 2]), pot(1500, [2], [2])],
      [0, 60, 3000],
      "Seat 2 wins 60 · Seat 3 wins 3k",
    ],
    ["a pot without winners pays nobody", 0, [pot(40, [], [0])], [0, 0, 0], null],
    ["no pots", 0, [], [0, 0, 0], null],
  ])("%s", (_, button, pots, won, text) => {
    const v = view({ pots, button, seats: view().seats.slice(0, 3), hero_seat: 0 });
    expect(pot_payouts(v.pots, v.button, v.seats.length)).toEqual(won);
    expect(lab_result_text(v)).toBe(text);
  });
});

describe("the lab screen's rules", () => {
  const ace: [Card, Card] = [
    { rank: "Ace", suit: "Spades" },
    { rank: "Ace", suit: "Hearts" },
  ];
  const spec = (ante: number): LabSpec => ({
    config: { num_seats: 6, small_blind: 1, big_blind: 2, ante, starting_stack: 200 },
    heroSeat: 0,
    button: 3,
    stacks: [200, 200, 200, 200, 200, 200],
    deal: { holes: [null, null, ace, null, null, null], board: [] },
  });
  it("puts the set-up's fixed cards into seats that show none", () => {
    const drawn = lab_drawn_view(view(), spec(0));
    expect(drawn.seats[2]!.hole).toEqual(ace);
    expect(drawn.seats[1]!.hole).toBeNull();
    const shown = view();
    shown.seats[2] = { ...shown.seats[2]!, hole: [ace[1], ace[0]] };
    expect(lab_drawn_view(shown, spec(0)).seats[2]!.hole).toEqual([ace[1], ace[0]]);
    const plain = view();
    expect(lab_drawn_view(plain, null)).toBe(plain);
  });
  it.each([
    [0, "Preflop", "Preflop · 1/2"],
    [1, "Flop", "Flop · 1/2 · ante 1"],
    [0, "Complete", "Hand complete · 1/2"],
  ] as const)("ante %i on %s: %s", (ante, stage, line) =>
    expect(lab_header_line(view({ stage }), spec(ante))).toBe(line),
  );
  it.each([
    ["hero", {}, { heroTurn: true, scripted: null }],
    ["a scripted seat", { hero_to_act: false, legal: null, to_act: 4 }, { heroTurn: false, scripted: 4 }],
    ["no one", { hero_to_act: false, legal: null, to_act: null }, { heroTurn: false, scripted: null }],
    [
      "complete",
      { hero_to_act: false, legal: null, to_act: 4, hand_complete: true },
      { heroTurn: false, scripted: null },
    ],
  ])("turn: %s", (_n, over, want) => expect(lab_turn(view(over as Partial<GameView>))).toEqual(want));
});
