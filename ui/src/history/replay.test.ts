import { describe, expect, it } from "vitest";
import type { Action, ActionRecord, Card, DecisionRecord, HandRecord, Street } from "../commands/types";
import {
  action_text,
  ev_loss_text,
  hand_label,
  hand_net,
  hand_result_text,
  hands_count_text,
  hero_decision_at_step,
  lab_spec_from_hand,
  last_action_parts,
  mistakes_badge,
  pot_winnings,
  replay_snapshot,
  shown_snapshot,
} from "./replay";

const c = (rank: Card["rank"], suit: Card["suit"]): Card => ({ rank, suit });
const act = (seat: number, stage: Street, action: Action, pot_after: number): ActionRecord => ({
  seat,
  stage,
  action,
  pot_after,
});
const fold = { kind: "Fold" } as const;
const call = { kind: "Call" } as const;
const check = { kind: "Check" } as const;
const raise = (to: number) => ({ kind: "Raise", to }) as const;
const bet = (to: number) => ({ kind: "Bet", to }) as const;
const dec = (
  street: string,
  action: string,
  verdict: DecisionRecord["verdict"] = "Optimal",
  ev = 0,
): DecisionRecord => ({
  hand_number: 1,
  street,
  position: "BTN",
  situation: `${street} spot`,
  action,
  verdict,
  ev_lost_bb: ev,
  note: `${action} note`,
});

function hand(over: Partial<HandRecord> & { stacks: number[] }): HandRecord {
  const n = over.stacks.length;
  return {
    hand_number: 1,
    button: 0,
    hero_seat: 0,
    small_blind: 1,
    big_blind: 2,
    ante: 0,
    straddle: false,
    rake_bps: 0,
    rake_cap: 0,
    holes: Array(n).fill(null),
    shown: Array(n).fill(false),
    board: [],
    actions: [],
    net: Array(n).fill(0),
    decisions: [],
    styles: Array(n).fill(null),
    ...over,
  };
}
const view = (r: HandRecord, k: number) => {
  const s = replay_snapshot(r, k);
  return {
    ...s,
    committed: s.seats.map((x) => x.committed),
    stacks: s.seats.map((x) => x.stack),
    allIn: s.seats.map((x) => x.allIn),
  };
};

describe("replay_snapshot: forced bets", () => {
  it("heads-up: the button posts the small blind", () => {
    const s = view(hand({ stacks: [200, 200], button: 1 }), 0);
    expect(s.committed).toEqual([2, 1]);
    expect(s).toMatchObject({ pot: 3, stage: "Preflop", actingSeat: null, boardShown: 0 });
  });

  it("an ante comes from the big blind's stack, not its street commitment", () => {
    const s = view(hand({ stacks: [200, 200, 200, 200], ante: 2 }), 0);
    expect(s.committed).toEqual([0, 1, 2, 0]);
    expect(s.stacks).toEqual([200, 199, 196, 200]);
    expect(s.pot).toBe(5);
  });

  it.each([
    // stack of the big blind, its blind, stack left, step-0 pot (what was really posted), and
    // what a call then puts in: the ante comes first and the largest blind posted is the bet
    [3, 1, 0, 4, 1],
    [1, 0, 0, 2, 1],
    [4, 2, 0, 5, 2],
  ])(
    "a short big blind with %d chips pays the ante, then posts %d, keeps %d, pot %d; a call puts in %d",
    (stack, committed, left, pot, called) => {
      const r = hand({ stacks: [200, 200, stack], ante: 2, actions: [act(0, "Preflop", call, pot + called)] });
      const s = view(r, 0);
      expect([s.committed[2], s.stacks[2], s.allIn[2], s.pot]).toEqual([committed, left, true, pot]);
      expect(view(r, 1).committed[0]).toBe(called);
    },
  );

  it("a straddle: the seat after the big blind posts two big blinds and a call matches it", () => {
    const r = hand({
      stacks: [200, 200, 200, 200, 200],
      straddle: true,
      actions: [act(4, "Preflop", call, 11), act(0, "Preflop", fold, 11)],
    });
    const s0 = view(r, 0);
    expect(s0.committed).toEqual([0, 1, 2, 4, 0]);
    expect(s0.pot).toBe(7);
    expect(s0.actingSeat).toBe(4);
    expect(view(r, 1).committed).toEqual([0, 1, 2, 4, 4]);
  });

  it("a straddle at three seats is the button's", () => {
    expect(view(hand({ stacks: [200, 200, 200], straddle: true }), 0).committed).toEqual([4, 1, 2]);
    expect(view(hand({ stacks: [200, 200], straddle: true }), 0).committed).toEqual([1, 2]);
  });
});

describe("replay_snapshot: actions", () => {
  const r = hand({
    stacks: [200, 200, 200],
    board: [c("Ace", "Spades"), c("Seven", "Hearts"), c("Two", "Clubs"), c("King", "Diamonds"), c("Nine", "Spades")],
    actions: [
      act(0, "Preflop", raise(6), 9),
      act(1, "Preflop", call, 14),
      act(2, "Preflop", fold, 14),
      act(1, "Flop", check, 14),
      act(0, "Flop", bet(10), 24),
      act(1, "Flop", raise(30), 54),
      act(0, "Flop", call, 74),
    ],
  });

  it("a call after a raise posts the difference to the seat's own commitment", () => {
    const s = view(r, 2);
    expect(s.committed).toEqual([6, 6, 2]);
    expect(s.stacks).toEqual([194, 194, 198]);
    expect(s.pot).toBe(14);
  });

  it("the first action of the flop clears every street commitment", () => {
    const s = view(r, 4);
    expect(s.committed).toEqual([0, 0, 0]);
    expect(s).toMatchObject({ stage: "Flop", boardShown: 3, actingSeat: 0 });
    expect(view(r, 3).seats[2]!.folded).toBe(true);
  });

  it("raise and call on the flop", () => {
    expect(view(r, 6).committed).toEqual([10, 30, 0]);
    expect(view(r, 7).committed).toEqual([30, 30, 0]);
  });

  it("the last step shows the whole board even before the run-out", () => {
    expect(view(r, 6).boardShown).toBe(3);
    expect(view(r, 7)).toMatchObject({ boardShown: 5, actingSeat: null, pot: 74 });
    expect(view(r, 99)).toMatchObject({ boardShown: 5 });
  });
});

describe("hero_decision_at_step", () => {
  const r = hand({
    stacks: [200, 200],
    button: 0,
    actions: [
      act(0, "Preflop", call, 4),
      act(1, "Preflop", check, 4),
      act(1, "Flop", bet(2), 6),
      act(0, "Flop", raise(8), 14),
      act(1, "Flop", raise(20), 32),
      act(0, "Flop", call, 44),
    ],
    decisions: [dec("Preflop", "Call"), dec("Flop", "Raise to 8"), dec("Flop", "Call", "Mistake", 1.25)],
  });
  it.each([
    [0, null],
    [1, "Call"],
    [2, null],
    [3, null],
    [4, "Raise to 8"],
    [5, null],
    [6, "Call"],
  ])("step %d → %s", (k, action) => expect(hero_decision_at_step(r, k)?.action ?? null).toBe(action));

  it("answers nothing without a matching decision", () => {
    expect(hero_decision_at_step({ ...r, decisions: [dec("Preflop", "Call")] }, 4)).toBeNull();
  });
});

describe("lab_spec_from_hand", () => {
  const holes: HandRecord["holes"] = [
    [c("Ace", "Spades"), c("Ten", "Spades")],
    null,
    [c("Two", "Clubs"), c("Two", "Hearts")],
  ];
  const r = hand({
    stacks: [150, 90, 120],
    button: 2,
    hero_seat: 1,
    ante: 1,
    straddle: true,
    rake_bps: 500,
    rake_cap: 10,
    holes,
    board: [c("King", "Hearts"), c("Queen", "Hearts"), c("Jack", "Clubs")],
  });

  it("keeps every hole and the board; the starting stack is at least 100 big blinds", () => {
    const spec = lab_spec_from_hand(r);
    expect(JSON.stringify(spec)).toBe(
      '{"config":{"num_seats":3,"small_blind":1,"big_blind":2,"ante":1,"starting_stack":200,"straddle":true,"rake_bps":500,"rake_cap":10},' +
        '"heroSeat":1,"button":2,"stacks":[150,90,120],' +
        '"deal":{"holes":[[{"rank":"Ace","suit":"Spades"},{"rank":"Ten","suit":"Spades"}],null,[{"rank":"Two","suit":"Clubs"},{"rank":"Two","suit":"Hearts"}]],' +
        '"board":[{"rank":"King","suit":"Hearts"},{"rank":"Queen","suit":"Hearts"},{"rank":"Jack","suit":"Clubs"}]}}',
    );
    expect(spec.stacks).not.toBe(r.stacks);
    expect(spec.deal.holes[0]).not.toBe(holes[0]);
  });

  it("a stack above 100 big blinds is the starting stack", () => {
    expect(lab_spec_from_hand({ ...r, stacks: [150, 90, 420] }).config.starting_stack).toBe(420);
  });
});

describe("texts", () => {
  it.each([
    [[c("Ace", "Spades"), c("Ten", "Spades")], "A10s"],
    [[c("Ten", "Hearts"), c("Ten", "Clubs")], "1010"],
    [[c("Seven", "Hearts"), c("King", "Clubs")], "K7o"],
    [null, "—"],
  ] as const)("hand_label %j → %s", (cards, text) => expect(hand_label(cards as never)).toBe(text));

  it("counts, badges, nets and actions", () => {
    expect([0, 1, 2].map(hands_count_text)).toEqual([
      "0 hands · click to replay",
      "1 hand · click to replay",
      "2 hands · click to replay",
    ]);
    const r = hand({
      stacks: [200, 200],
      holes: [[c("Ace", "Spades"), c("King", "Spades")], null],
      net: [-1500, 1500],
    });
    expect(mistakes_badge(r)).toBeNull();
    expect(mistakes_badge({ ...r, decisions: [dec("Flop", "Call", "Mistake")] })).toBe("Mistake");
    expect(mistakes_badge({ ...r, decisions: [dec("Flop", "Call", "Mistake"), dec("Turn", "Bet", "Mistake")] })).toBe(
      "2 mistakes",
    );
    expect(hand_net(r)).toEqual({ text: "−1.5k", tone: "bad", title: "AKs · net −1500 chips" });
    expect(hand_net({ ...r, net: [0, 0] })).toEqual({ text: "0", tone: "neutral", title: "AKs · net 0 chips" });
    expect(hand_net({ ...r, net: [24, -24] })).toMatchObject({ text: "+24", tone: "good" });
    expect([fold, check, call, bet(12), raise(30)].map(action_text)).toEqual([
      "Fold",
      "Check",
      "Call",
      "Bet 12",
      "Raise to 30",
    ]);
    expect(last_action_parts(hand({ stacks: [200, 200, 200], button: 0 }), act(2, "Flop", bet(1500), 12_500))).toEqual({
      who: "Seat 3",
      position: "+2",
      action: "Bet 1500",
      pot: "pot 13k",
      returned: null,
    });
    expect([ev_loss_text(dec("Flop", "x", "Mistake", 1.25)), ev_loss_text(dec("Flop", "x"))]).toEqual(["−1.3bb", null]);
  });
});

describe("the hand's end: the table, the pot and the result", () => {
  // Three seats, button 0: seat 1 posts 1, seat 2 posts 2 (and the ante, when there is one).
  // Worked by hand from the chips in, the chips back and the net: what each seat took, then the
  // last step's bet chips, stacks after the pots were paid, and pot, as the table showed them.
  const free = [false, false, false];
  // Everyone limps to the flop, seat 3 bets and both others fold.
  const flop_bet_folded = (to: number) => [
    act(0, "Preflop", call, 5),
    act(1, "Preflop", call, 6),
    act(2, "Preflop", check, 6),
    act(1, "Flop", check, 6),
    act(2, "Flop", bet(to), 6 + to),
    act(0, "Flop", fold, 6 + to),
    act(1, "Flop", fold, 6 + to),
  ];
  // Both seats left check every street after the flop, the big blind first.
  const checked_down = (pot: number) =>
    (["Flop", "Turn", "River"] as const).flatMap((st) => [act(2, st, check, pot), act(0, st, check, pot)]);
  // With an ante of 2: the button raises to 6, the small blind folds, the big blind calls (8 in
  // with its ante) and both check it down. Levels 6 and 8: a pot of 13 and the big blind's 2.
  const ante_called = () => [
    act(0, "Preflop", raise(6), 11),
    act(1, "Preflop", fold, 11),
    act(2, "Preflop", call, 15),
    ...checked_down(15),
  ];
  const jam_called_short = {
    stacks: [300, 200, 100],
    actions: [act(0, "Preflop", raise(300), 303), act(1, "Preflop", fold, 303), act(2, "Preflop", call, 401)],
  };
  // The line after the last action names the pot before the uncalled chips went back; it says
  // what came back, so that pot less those chips is the pill's pot.
  it.each([
    [
      "a flop bet of 74 folded to",
      { stacks: [200, 200, 200], actions: flop_bet_folded(74) },
      "pot 80",
      "· 74 returned",
      6,
    ],
    ["a jam over a shorter call", { ...jam_called_short, net: [100, -1, -99] }, "pot 401", "· 200 returned", 201],
    ["a hand checked down", { stacks: [200, 200, 200], actions: ante_called(), ante: 2 }, "pot 15", "· 2 returned", 13],
    [
      "a called river bet",
      {
        stacks: [200, 200, 200],
        actions: [...flop_bet_folded(4).slice(0, 5), act(0, "Flop", call, 14), act(1, "Flop", call, 18)],
      },
      "pot 18",
      null,
      18,
    ],
  ])("last step, %s: %s %s, the pill %i", (_, over, pot, returned, pill) => {
    const r = hand(over);
    const parts = last_action_parts(r, r.actions.at(-1)!);
    expect([parts.pot, parts.returned]).toEqual([pot, returned]);
    expect(shown_snapshot(r, r.actions.length).pot).toBe(pill);
    // Before the last step the same kind of line says nothing came back.
    expect(last_action_parts(r, r.actions[0]!).returned).toBeNull();
  });
  it.each([
    [
      "a walk: the big blind's unmatched chip goes back",
      { stacks: [200, 200, 200], actions: [act(0, "Preflop", fold, 3), act(1, "Preflop", fold, 3)], net: [0, -1, 1] },
      [0, 0, 2],
      { committed: [0, 1, 1], stacks: [200, 199, 201], allIn: free, pot: 2 },
      "Seat 3 wins 2",
    ],
    [
      "a raise nobody calls: the raise beyond the big blind comes back",
      {
        stacks: [200, 200, 200],
        actions: [act(0, "Preflop", raise(6), 9), act(1, "Preflop", fold, 9), act(2, "Preflop", fold, 9)],
        net: [3, -1, -2],
      },
      [5, 0, 0],
      { committed: [2, 1, 2], stacks: [203, 199, 198], allIn: free, pot: 5 },
      "You win 5",
    ],
    [
      "a flop bet nobody calls",
      {
        stacks: [200, 200, 200],
        actions: flop_bet_folded(4),
        net: [-2, -2, 4],
      },
      [0, 0, 6],
      { committed: [0, 0, 0], stacks: [198, 198, 204], allIn: free, pot: 6 },
      "Seat 3 wins 6",
    ],
    [
      "a flop jam nobody calls: the jammer is no longer all in",
      {
        stacks: [200, 200, 100],
        actions: flop_bet_folded(98),
        net: [-2, -2, 4],
      },
      [0, 0, 6],
      { committed: [0, 0, 0], stacks: [198, 198, 104], allIn: free, pot: 6 },
      "Seat 3 wins 6",
    ],
    [
      "a split pot at showdown: both winners net 0 and each takes half",
      {
        stacks: [200, 200, 200],
        actions: [
          act(0, "Preflop", fold, 3),
          act(1, "Preflop", raise(150), 152),
          act(2, "Preflop", call, 300),
          act(1, "Flop", check, 300),
          act(2, "Flop", check, 300),
        ],
        net: [0, 0, 0],
      },
      [0, 150, 150],
      { committed: [0, 0, 0], stacks: [200, 200, 200], allIn: free, pot: 300 },
      "Seat 2 wins 150 · Seat 3 wins 150",
    ],
    [
      "a jam called short: the uncovered part comes back to the jammer",
      {
        ...jam_called_short,
        net: [101, -1, -100],
      },
      [201, 0, 0],
      { committed: [0, 0, 0], stacks: [401, 199, 0], allIn: [false, false, true], pot: 201 },
      "You win 201",
    ],
    [
      "a jam called short that the caller wins",
      {
        ...jam_called_short,
        net: [-100, -1, 101],
      },
      [0, 0, 201],
      // The caller stays marked all in, as at the table.
      { committed: [0, 0, 0], stacks: [200, 199, 201], allIn: [false, false, true], pot: 201 },
      "Seat 3 wins 201",
    ],
    [
      "a big-blind ante nobody matched goes back to the losing big blind: no win of its own",
      { ante: 2, stacks: [200, 200, 200], actions: ante_called(), net: [7, -1, -6] },
      [13, 0, 0],
      { committed: [0, 0, 0], stacks: [207, 199, 194], allIn: free, pot: 13 },
      "You win 13",
    ],
    [
      "the big blind wins it: the ante's level only came back",
      { ante: 2, stacks: [200, 200, 200], actions: ante_called(), net: [-6, -1, 7] },
      [0, 0, 13],
      { committed: [0, 0, 0], stacks: [194, 199, 207], allIn: free, pot: 13 },
      "Seat 3 wins 13",
    ],
    [
      "a walk with an ante: the blind and the ante beyond the small blind's chip come back",
      {
        ante: 2,
        stacks: [200, 200, 200],
        actions: [act(0, "Preflop", fold, 5), act(1, "Preflop", fold, 5)],
        net: [0, -1, 1],
      },
      [0, 0, 2],
      { committed: [0, 1, 0], stacks: [200, 199, 201], allIn: free, pot: 2 },
      "Seat 3 wins 2",
    ],
    [
      "5 chips split over two layers (a folded small blind's chip): the odd chip left of the button",
      {
        stacks: [200, 200, 200],
        actions: [
          act(0, "Preflop", call, 5),
          act(1, "Preflop", fold, 5),
          act(2, "Preflop", check, 5),
          ...checked_down(5),
        ],
        net: [0, -1, 1],
      },
      [2, 0, 3],
      { committed: [0, 0, 0], stacks: [200, 199, 201], allIn: free, pot: 5 },
      "You win 2 · Seat 3 wins 3",
    ],
  ])("%s", (_, over, won, end, text) => {
    const r = hand(over);
    const last = r.actions.length;
    expect(pot_winnings(r)).toEqual(won);
    expect(hand_result_text(r)).toBe(text);
    const shown = shown_snapshot(r, last);
    expect({
      committed: shown.seats.map((s) => s.committed),
      stacks: shown.seats.map((s) => s.stack),
      allIn: shown.seats.map((s) => s.allIn),
      pot: shown.pot,
    }).toEqual(end);
    // Before the last step the bet is on the table as it was made.
    expect(shown_snapshot(r, last - 1)).toEqual(replay_snapshot(r, last - 1));
  });

  it("names the hero and writes large amounts short", () => {
    const r = hand({
      stacks: [20_000, 20_000],
      hero_seat: 1,
      actions: [act(0, "Preflop", raise(20_000), 20_002), act(1, "Preflop", call, 40_000)],
      net: [20_000, -20_000],
    });
    expect(hand_result_text(r)).toBe("Seat 1 wins 40k");
    expect(hand_result_text({ ...r, net: [-20_000, 20_000] })).toBe("You win 40k");
    expect(hand_result_text({ ...r, net: [0, 0], actions: [act(0, "Preflop", fold, 3)], stacks: [0, 0] })).toBeNull();
  });
});
