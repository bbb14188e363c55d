// A small finished hand for the history and replayer tests: six seats, the hero on the button
// raises, the big blind calls, a flop bet and call, then the hero wins at showdown.
import type { HandRecord } from "../commands/types";

export function fixtureHand(hand_number = 7): HandRecord {
  return {
    hand_number, button: 0, hero_seat: 0, small_blind: 1, big_blind: 2, ante: 0, straddle: false, rake_bps: 0,
    rake_cap: 0, stacks: [200, 200, 200, 200, 200, 200],
    holes: [
      [{ rank: "Ace", suit: "Spades" }, { rank: "Ten", suit: "Spades" }], null,
      [{ rank: "King", suit: "Hearts" }, { rank: "Queen", suit: "Clubs" }], null, null, null,
    ],
    shown: [true, false, true, false, false, false],
    board: [
      { rank: "Ace", suit: "Hearts" }, { rank: "Seven", suit: "Diamonds" }, { rank: "Two", suit: "Clubs" },
      { rank: "Nine", suit: "Spades" }, { rank: "Four", suit: "Hearts" },
    ],
    actions: [
      { seat: 3, stage: "Preflop", action: { kind: "Fold" }, pot_after: 3 },
      { seat: 4, stage: "Preflop", action: { kind: "Fold" }, pot_after: 3 },
      { seat: 5, stage: "Preflop", action: { kind: "Fold" }, pot_after: 3 },
      { seat: 0, stage: "Preflop", action: { kind: "Raise", to: 6 }, pot_after: 9 },
      { seat: 1, stage: "Preflop", action: { kind: "Fold" }, pot_after: 9 },
      { seat: 2, stage: "Preflop", action: { kind: "Call" }, pot_after: 13 },
      { seat: 2, stage: "Flop", action: { kind: "Check" }, pot_after: 13 },
      { seat: 0, stage: "Flop", action: { kind: "Bet", to: 8 }, pot_after: 21 },
      { seat: 2, stage: "Flop", action: { kind: "Call" }, pot_after: 29 },
      { seat: 2, stage: "Turn", action: { kind: "Check" }, pot_after: 29 },
      { seat: 0, stage: "Turn", action: { kind: "Check" }, pot_after: 29 },
      { seat: 2, stage: "River", action: { kind: "Check" }, pot_after: 29 },
      { seat: 0, stage: "River", action: { kind: "Check" }, pot_after: 29 },
    ],
    net: [15, -1, -14, 0, 0, 0],
    decisions: [
      { hand_number, street: "Preflop", position: "BTN", situation: "Unopened (RFI)", action: "Raise 6", verdict: "Optimal", ev_lost_bb: 0, note: "Standard button open." },
      { hand_number, street: "Flop", position: "BTN", situation: "Checked to you", action: "Bet 8", verdict: "InRange", ev_lost_bb: 0, note: "Top pair bets for value." },
      { hand_number, street: "Turn", position: "BTN", situation: "Checked to you", action: "Check", verdict: "Mistake", ev_lost_bb: 1.24, note: "Keep betting top pair." },
      { hand_number, street: "River", position: "BTN", situation: "Checked to you", action: "Check", verdict: "Optimal", ev_lost_bb: 0, note: "Fine." },
    ],
    styles: [null, "Nit", "LAG", "TAG", "Station", "Reg"],
  };
}
