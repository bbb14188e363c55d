import { describe, expect, it } from "vitest";
import type { Card, Rank, Suit } from "../commands/types";
import {
  board_slot_open,
  initial_form,
  lab_check,
  lab_spec,
  resize,
  ring_point,
  sanitize_amount,
  sanitize_stack,
  set_slot,
  used_cards,
  type LabForm,
} from "./builder";

const c = (rank: Rank, suit: Suit): Card => ({ rank, suit });
const As = c("Ace", "Spades"),
  Kd = c("King", "Diamonds"),
  Th = c("Ten", "Hearts"),
  Qc = c("Queen", "Clubs");

describe("lab builder form", () => {
  it("defaults: 6 seats, 1/2, ante 0, button seat 1, hero seat 3, 200 each", () => {
    const f = initial_form(null);
    expect(f).toMatchObject({
      n: 6,
      sb: 1,
      bb: 2,
      ante: 0,
      button: 0,
      hero: 2,
      stacks: [200, 200, 200, 200, 200, 200],
    });
    expect(f.holes).toHaveLength(6);
    expect(f.board).toEqual([null, null, null, null, null]);
  });

  it("6 → 8 at big blind 5 adds two stacks of 500 and empty pairs; back to 4 moves button and hero", () => {
    let f: LabForm = { ...initial_form(null), bb: 5 };
    f = resize(f, 8);
    expect(f.stacks).toEqual([200, 200, 200, 200, 200, 200, 500, 500]);
    expect(f.holes.slice(6)).toEqual([
      [null, null],
      [null, null],
    ]);
    f = resize({ ...f, button: 6, hero: 7 }, 4);
    expect(f).toMatchObject({ n: 4, button: 3, hero: 3, stacks: [200, 200, 200, 200] });
  });

  it.each([
    ["", 1, 1],
    ["0", 1, 1],
    ["abc", 0, 0],
    ["-3", 0, 0],
    ["0.5", 1, 1],
    ["2.5", 1, 2.5],
    ["0", 0, 0],
    ["7", 0, 7],
  ])("amount %j with minimum %d → %d", (text, min, v) => expect(sanitize_amount(text, min)).toBe(v));

  it.each([
    ["", 0],
    ["x", 0],
    ["-5", -5],
    ["150.4", 150.4],
  ])("stack %j → %d", (text, v) => expect(sanitize_stack(text)).toBe(v));

  it("board slots open in order; clearing a flop card clears every later one", () => {
    let f = initial_form(null);
    expect([0, 1, 2, 3, 4].map((i) => board_slot_open(f, i))).toEqual([true, false, false, false, false]);
    for (const [i, card] of [As, Kd, Th, Qc].entries()) f = set_slot(f, { kind: "board", i }, card);
    expect(board_slot_open(f, 4)).toBe(true);
    f = set_slot(f, { kind: "board", i: 1 }, null);
    expect(f.board).toEqual([As, null, null, null, null]);
  });

  it("the used set leaves out the slot being edited", () => {
    let f = set_slot(initial_form(null), { kind: "hole", seat: 0, k: 0 }, As);
    f = set_slot(f, { kind: "board", i: 0 }, Kd);
    expect([...used_cards(f, { kind: "hole", seat: 0, k: 0 })]).toEqual(["King-Diamonds"]);
    expect([...used_cards(f, { kind: "board", i: 0 })]).toEqual(["Ace-Spades"]);
    expect(used_cards(f, null).size).toBe(2);
  });
});

describe("lab checks, in order", () => {
  const base = initial_form(null);
  it.each<[string, LabForm, string | null]>([
    ["a good spot", base, null],
    [
      "one hole card on a seat with stack 0",
      { ...set_slot(base, { kind: "hole", seat: 4, k: 1 }, As), stacks: [200, 200, 200, 200, 0, 200] },
      "Seat 5 needs both hole cards or neither — leave both empty to deal it random.",
    ],
    [
      "the one-card seat comes before a chipless hero",
      { ...set_slot(base, { kind: "hole", seat: 1, k: 0 }, As), stacks: [200, 200, 0, 200, 200, 200] },
      "Seat 2 needs both hole cards or neither — leave both empty to deal it random.",
    ],
    ["hero without chips", { ...base, stacks: [200, 200, -4, 200, 200, 200] }, "The hero seat needs chips."],
    ["one seat with chips", { ...base, stacks: [0, 0, 200, 0, 0, 0] }, "At least two seats need chips."],
    [
      "a card twice",
      set_slot(
        set_slot(set_slot(base, { kind: "hole", seat: 0, k: 0 }, Th), { kind: "hole", seat: 0, k: 1 }, Kd),
        { kind: "board", i: 0 },
        Th,
      ),
      "Card 10♥ is used twice.",
    ],
  ])("%s", (_n, f, text) => expect(lab_check(f)).toBe(text));
});

describe("lab set-up", () => {
  it("stacks 150.4, 80, 0 at big blind 1 give 150, 80, 0 and starting stack 150", () => {
    const f = { ...resize({ ...initial_form(null), bb: 1, sb: 0.5, hero: 0 }, 3), stacks: [150.4, 80, 0] };
    expect(JSON.stringify(lab_spec(f))).toBe(
      '{"config":{"num_seats":3,"small_blind":0.5,"big_blind":1,"ante":0,"starting_stack":150},"heroSeat":0,"button":0,' +
        '"stacks":[150,80,0],"deal":{"holes":[null,null,null],"board":[]}}',
    );
  });

  it("negative stacks go as 0; 100 big blinds is the least starting stack; the board is its filled prefix", () => {
    let f = { ...initial_form(null), stacks: [-5, 20, 30, 40, 50, 60] };
    f = set_slot(set_slot(f, { kind: "hole", seat: 2, k: 0 }, As), { kind: "hole", seat: 2, k: 1 }, Kd);
    f = set_slot(f, { kind: "board", i: 0 }, Th);
    const spec = lab_spec(f);
    expect(spec.stacks).toEqual([0, 20, 30, 40, 50, 60]);
    expect(spec.config.starting_stack).toBe(200);
    expect(spec.deal.holes[2]).toEqual([As, Kd]);
    expect(spec.deal.board).toEqual([Th]);
  });

  it("a spot from a finished hand loses rake and straddle after Edit spot", () => {
    const spec = {
      ...lab_spec(initial_form(null)),
      config: { ...lab_spec(initial_form(null)).config, rake_bps: 500, rake_cap: 10, straddle: true },
    };
    expect(Object.keys(lab_spec(initial_form(spec)).config)).toEqual([
      "num_seats",
      "small_blind",
      "big_blind",
      "ante",
      "starting_stack",
    ]);
  });

  it("ring: hero at the bottom centre, the next seat clockwise (left)", () => {
    const r = (s: number) => {
      const p = ring_point(s, 2, 4);
      return [Math.round(p.left), Math.round(p.top)];
    };
    expect([r(2), r(3), r(0), r(1)]).toEqual([
      [50, 90],
      [8, 50],
      [50, 10],
      [92, 50],
    ]);
  });
});
