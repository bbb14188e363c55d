// The small text helpers every screen shares: chip amounts, streets, positions, cards, dates.
import type { Card, Rank, Suit } from "../commands/types";

/** Compact chips: 12k, 1.5k, 2k, 999. Halves round up; 9,960 stays "10.0k" (one decimal below 10,000). */
export function chip_text(amount: number): string {
  if (amount >= 10_000) return `${Math.floor(amount / 1000 + 0.5)}k`;
  if (amount >= 1000) {
    if (amount % 1000 === 0) return `${amount / 1000}k`;
    // Tenths in integer arithmetic, so 1,150 gives 1.2k and not the float's 1.1k.
    const tenths = Math.floor((amount + 50) / 100);
    return `${Math.floor(tenths / 10)}.${tenths % 10}k`;
  }
  return String(amount);
}

/** A count and its noun: "1 decision", "2 decisions"; `plural` for a noun that takes more than an s. */
export const counted = (count: number, word: string, plural = `${word}s`): string =>
  `${count} ${count === 1 ? word : plural}`;

/** The locale that writes the user's numbers, from the one the page resolves by default: a system
 *  with no locale set (the POSIX "C" locale, which the web view resolves as "en-US-u-va-posix"
 *  and which groups no digits) writes them as en-US does; any other stays the user's (undefined). */
export function number_locale(resolved: string): string | undefined {
  return /-u(-[a-z0-9]+)*-va-posix\b/i.test(resolved) ? "en-US" : undefined;
}

// Resolved once: the page's locale does not change while it lives.
let userNumbers: { locale: string | undefined } | null = null;

/** The amount with the locale's digit grouping (16,800). `locale` undefined = the user's. */
export function chip_text_exact(amount: number, locale?: string): string {
  userNumbers ??= { locale: number_locale(new Intl.NumberFormat().resolvedOptions().locale) };
  return amount.toLocaleString(locale ?? userNumbers.locale);
}

const kStreetLabel: Record<string, string> = {
  Preflop: "Preflop",
  Flop: "Flop",
  Turn: "Turn",
  River: "River",
  Showdown: "Showdown",
  Complete: "Hand complete",
};

/** The street's caption, or null for a value that has none (callers then show it raw). */
export function street_label(street: string): string | null {
  return kStreetLabel[street] ?? null;
}

/** The street's caption, else the raw name. */
export function street_text(street: string): string {
  return street_label(street) ?? street;
}

// Names by distance k from the button, per table size.
export const kPositionNames: Record<number, readonly string[]> = {
  2: ["BTN/SB", "BB"],
  6: ["BTN", "SB", "BB", "UTG", "HJ", "CO"],
  7: ["BTN", "SB", "BB", "UTG", "MP", "HJ", "CO"],
  8: ["BTN", "SB", "BB", "UTG", "UTG+1", "MP", "HJ", "CO"],
  9: ["BTN", "SB", "BB", "UTG", "UTG+1", "MP", "LJ", "HJ", "CO"],
  10: ["BTN", "SB", "BB", "UTG", "UTG+1", "UTG+2", "MP", "LJ", "HJ", "CO"],
};

/** The seat's position name; sizes without a row (3 to 5 seats) read "+k" from the button. */
export function seat_position_label(seat: number, button: number, n: number): string {
  if (n <= 0) return "";
  const k = (((seat - button) % n) + n) % n;
  return kPositionNames[n]?.[k] ?? `+${k}`;
}

const kRankText: Record<Rank, string> = {
  Two: "2",
  Three: "3",
  Four: "4",
  Five: "5",
  Six: "6",
  Seven: "7",
  Eight: "8",
  Nine: "9",
  Ten: "10",
  Jack: "J",
  Queen: "Q",
  King: "K",
  Ace: "A",
};
export const kRankValue: Record<Rank, number> = {
  Two: 2,
  Three: 3,
  Four: 4,
  Five: 5,
  Six: 6,
  Seven: 7,
  Eight: 8,
  Nine: 9,
  Ten: 10,
  Jack: 11,
  Queen: 12,
  King: 13,
  Ace: 14,
};
const kSuitSymbol: Record<Suit, string> = { Clubs: "♣", Diamonds: "♦", Hearts: "♥", Spades: "♠" };

export const rank_text = (rank: Rank): string => kRankText[rank];
export const suit_symbol = (suit: Suit): string => kSuitSymbol[suit];
export const is_red_suit = (suit: Suit): boolean => suit === "Hearts" || suit === "Diamonds";
/** A card's identity in lists and sets: "Ace-Spades". */
export const card_key = (card: Card): string => `${card.rank}-${card.suit}`;

/** "Nov 14" in the user's locale; empty when the instant cannot be formed. */
export function short_date_text(ms: number, locale?: string, timeZone?: string): string {
  try {
    return new Intl.DateTimeFormat(locale, { month: "short", day: "numeric", timeZone }).format(new Date(ms));
  } catch {
    return "";
  }
}
