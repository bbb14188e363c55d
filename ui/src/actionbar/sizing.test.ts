import { describe, expect, it } from "vitest";
import type { LegalActions } from "../commands/types";
import {
  clamp_size,
  default_size,
  left_size,
  play_gto_text,
  pot_fraction,
  presets,
  raise_word,
  size_bb_text,
  sized_action,
  sizing_enabled,
  typed_size,
  type Spot,
} from "./sizing";

const legal = (over: Partial<LegalActions> = {}): LegalActions => ({
  seat: 0,
  can_fold: true,
  can_check: false,
  can_call: true,
  call_amount: 2,
  can_raise: true,
  min_raise_to: 4,
  max_raise_to: 200,
  ...over,
});
const spot = (over: Partial<Spot>): Spot => ({ legal: legal(), pot: 3, bb: 2, currentBet: 2, preflop: true, ...over });
const amounts = (s: Spot) => Object.fromEntries(presets(s).map((p) => [p.label, clamp_size(p.amount, s.legal)]));

describe("default size", () => {
  it.each<[string, Spot, number]>([
    ["unopened, bb 2, min 4", spot({}), 4],
    ["facing a raise to 6", spot({ currentBet: 6, legal: legal({ call_amount: 4, min_raise_to: 10 }) }), 18],
    [
      "facing a raise, short: lowered to the all-in",
      spot({ currentBet: 6, legal: legal({ min_raise_to: 10, max_raise_to: 15 }) }),
      15,
    ],
    ["straddled pot counts as a raise", spot({ currentBet: 4, legal: legal({ min_raise_to: 8 }) }), 12],
    [
      "after the flop: the minimum",
      spot({ preflop: false, currentBet: 0, legal: legal({ call_amount: 0, min_raise_to: 2 }) }),
      2,
    ],
  ])("%s → %d", (_n, s, size) => expect(default_size(s)).toBe(size));
});

describe("presets", () => {
  it("facing a preflop raise to 6: multiples and the pot", () => {
    const s = spot({ currentBet: 6, pot: 9, legal: legal({ call_amount: 4, min_raise_to: 10 }) });
    expect(amounts(s)).toEqual({ "3×": 18, "3.5×": 21, "4×": 24, Pot: 19 });
  });
  it("unopened, bb 2: big-blind sizes", () => {
    expect(amounts(spot({}))).toEqual({ "2bb": 4, "2.5bb": 5, "3bb": 6, "4bb": 8 });
  });
  it("flop, pot 100, no bet: fractions of the pot", () => {
    const s = spot({
      preflop: false,
      pot: 100,
      currentBet: 0,
      legal: legal({ call_amount: 0, min_raise_to: 2, max_raise_to: 500 }),
    });
    expect(presets(s).map((p) => p.label)).toEqual(["⅓", "½", "⅔", "¾", "Pot"]);
    expect(amounts(s)).toEqual({ "⅓": 33, "½": 50, "⅔": 67, "¾": 75, Pot: 100 });
  });
  it("facing a bet: the raise by f of the pot after the call, from the current bet", () => {
    const s = spot({
      preflop: false,
      pot: 60,
      currentBet: 30,
      legal: legal({ call_amount: 20, min_raise_to: 50, max_raise_to: 500 }),
    });
    expect(pot_fraction(1, s)).toBe(110);
    expect(amounts(s).Pot).toBe(110);
    expect(amounts({ ...s, legal: legal({ call_amount: 20, min_raise_to: 50, max_raise_to: 90 }) }).Pot).toBe(90);
  });
});

describe("field, clamp and wording", () => {
  const l = legal();
  it.each([
    ["", 4, 4],
    ["0", 4, 4],
    ["abc", 4, 4],
    ["3", 3, 4],
    ["100000", 100_000, 200],
    ["12.6", 12.6, 13],
  ])("typed %j → %d while typing, %d on leaving", (text, typing, left) => {
    expect(typed_size(text, l)).toBe(typing);
    expect(left_size(text, l)).toBe(left);
  });

  it("sends inside the legal range whatever the field holds", () => {
    expect(sized_action(100_000, l)).toEqual({ kind: "Raise", to: 200 });
    expect(sized_action(1, l)).toEqual({ kind: "Raise", to: 4 });
    // The big blind's option: nothing to call, chips already in.
    expect(sized_action(6, legal({ call_amount: 0, can_check: true }))).toEqual({ kind: "Bet", to: 6 });
    expect(raise_word(legal({ call_amount: 0 }))).toBe("Bet");
    expect(raise_word(l)).toBe("Raise");
  });

  it("sizing needs a range of more than one value", () => {
    expect(sizing_enabled(legal({ min_raise_to: 200 }))).toBe(false);
    expect(sizing_enabled(legal({ can_raise: false }))).toBe(false);
    expect(sizing_enabled(l)).toBe(true);
  });

  it("writes big blinds with one decimal", () => {
    expect([size_bb_text(5, 2), size_bb_text(18, 2), size_bb_text(7, 0)]).toEqual(["2.5bb", "9.0bb", "0.0bb"]);
  });

  it.each([
    [{ kind: "Fold" }, l, false, "Fold"],
    [{ kind: "Check" }, l, false, "Check"],
    [{ kind: "Call" }, l, false, "Call 2"],
    [{ kind: "Call" }, legal({ call_amount: 0 }), false, "Call"],
    [{ kind: "Bet", to: 1500 }, l, false, "Bet 1.5k"],
    [{ kind: "Raise", to: 16_800 }, l, true, "Raise 16,800"],
  ] as const)("Play GTO text of %j", (a, lg, exact, text) => expect(play_gto_text(a, lg, exact)).toBe(text));
});
