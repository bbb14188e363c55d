import { describe, expect, it } from "vitest";
import type { Card } from "../commands/types";
import {
  card_key,
  chip_text,
  chip_text_exact,
  number_locale,
  is_red_suit,
  rank_text,
  seat_position_label,
  short_date_text,
  street_label,
  suit_symbol,
} from "./text";

describe("chip_text", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1k"],
    [1500, "1.5k"],
    [2000, "2k"],
    [2340, "2.3k"],
    [1150, "1.2k"],
    [1050, "1.1k"],
    [9960, "10.0k"],
    [9999, "10.0k"],
    [10_000, "10k"],
    [12_345, "12k"],
    [12_499, "12k"],
    [12_500, "13k"],
    [150_000, "150k"],
    [-5, "-5"],
    [-5000, "-5000"],
  ])("%d → %s", (amount, text) => expect(chip_text(amount)).toBe(text));
});

describe("chip_text_exact, short_date_text (en-US, UTC)", () => {
  it.each([
    [16_800, "16,800"],
    [999, "999"],
    [1_234_567, "1,234,567"],
  ])("%d → %s", (a, t) => expect(chip_text_exact(a, "en-US")).toBe(t));
  it.each([
    ["en-US-u-va-posix", "en-US"],
    ["en-US-u-nu-latn-va-posix", "en-US"],
    ["en-US", undefined],
    ["de-DE", undefined],
    ["fr-FR-u-nu-latn", undefined],
  ])("a page resolved to %s writes numbers as %s", (resolved, want) => expect(number_locale(resolved)).toBe(want));
  it("writes a short month and the day", () => {
    expect(short_date_text(Date.UTC(2023, 10, 14, 23, 59), "en-US", "UTC")).toBe("Nov 14");
    expect(short_date_text(Date.UTC(2023, 10, 14, 23, 59), "en-US", "Asia/Tokyo")).toBe("Nov 15");
  });
  it("gives an empty text for an instant that cannot be formed", () => {
    expect(short_date_text(Number.NaN, "en-US", "UTC")).toBe("");
    expect(short_date_text(8.7e15, "en-US", "UTC")).toBe("");
  });
});

describe("street_label", () => {
  it.each([
    ["Preflop", "Preflop"],
    ["Flop", "Flop"],
    ["Turn", "Turn"],
    ["River", "River"],
    ["Showdown", "Showdown"],
    ["Complete", "Hand complete"],
    ["Bogus", null],
  ])("%s → %s", (s, t) => expect(street_label(s)).toBe(t));
});

describe("seat_position_label", () => {
  // Seats 0..n−1 with the button on seat 1, so k = seat − 1 mod n.
  const row = (n: number) => Array.from({ length: n }, (_, seat) => seat_position_label((seat + 1) % n, 1, n));
  it.each<[number, string[]]>([
    [2, ["BTN/SB", "BB"]],
    [3, ["+0", "+1", "+2"]],
    [4, ["+0", "+1", "+2", "+3"]],
    [5, ["+0", "+1", "+2", "+3", "+4"]],
    [6, ["BTN", "SB", "BB", "UTG", "HJ", "CO"]],
    [7, ["BTN", "SB", "BB", "UTG", "MP", "HJ", "CO"]],
    [8, ["BTN", "SB", "BB", "UTG", "UTG+1", "MP", "HJ", "CO"]],
    [9, ["BTN", "SB", "BB", "UTG", "UTG+1", "MP", "LJ", "HJ", "CO"]],
    [10, ["BTN", "SB", "BB", "UTG", "UTG+1", "UTG+2", "MP", "LJ", "HJ", "CO"]],
  ])("%d seats", (n, names) => expect(row(n)).toEqual(names));

  it("wraps seats before the button", () => {
    expect(seat_position_label(0, 3, 6)).toBe("UTG");
    expect(seat_position_label(2, 3, 6)).toBe("CO");
  });
});

describe("card texts", () => {
  const c = (rank: Card["rank"], suit: Card["suit"]): Card => ({ rank, suit });
  it("ranks, suits, colour and key", () => {
    expect(["Two", "Nine", "Ten", "Jack", "Queen", "King", "Ace"].map((r) => rank_text(r as Card["rank"]))).toEqual([
      "2",
      "9",
      "10",
      "J",
      "Q",
      "K",
      "A",
    ]);
    expect((["Clubs", "Diamonds", "Hearts", "Spades"] as const).map(suit_symbol)).toEqual(["♣", "♦", "♥", "♠"]);
    expect((["Clubs", "Diamonds", "Hearts", "Spades"] as const).map(is_red_suit)).toEqual([false, true, true, false]);
    expect(card_key(c("Ace", "Spades"))).toBe("Ace-Spades");
  });
});
