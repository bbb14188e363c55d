// Texts and numbers of the tournament coach column's ICM cards, worked out apart from drawing.
import type { BettingIcmAdvice, IcmDefence, Num, PushFoldHint } from "../commands/types";
import { one_decimal, share_pct, two_decimals, whole } from "../format/numbers";
import type { Tone } from "../format/tones";
import { draw_text } from "./texts";

const n = (x: Num): number => (x !== null && Number.isFinite(x) ? x : 0);
// A missing bubble factor is no ICM pressure.
const bubble = (x: Num): number => (x !== null && Number.isFinite(x) ? x : 1);

/** The push/fold box sees ICM pressure above this bubble factor. */
export const kPushFoldPressure = 1.12;
/** The facing-a-bet card sees ICM pressure above this bubble factor. */
export const kDefencePressure = 1.05;

export interface PushFoldTexts {
  act: boolean;
  tone: Tone;
  right: string;
  /** Bar fill and marker, percent 0–100. */
  fill: number;
  marker: number;
  /** " · Nash {nash}% → ICM {thr}%" under bubble pressure, else null. */
  nash: string | null;
}

/** A call-or-fold spot (also where no jam can be made, the call standing in for it) acts with a
 *  calling range, not a jamming one. */
const acting_word = (h: PushFoldHint): string => (h.headline.startsWith("Call or fold") ? "call" : "jam");

export function push_fold_texts(h: PushFoldHint): PushFoldTexts {
  const thr = n(h.threshold_pct);
  const hand = n(h.hand_pct);
  // With nothing to call the check is right for every hand outside the jam range (and for every
  // hand where no raise is open): the box is never red over it.
  const good = h.in_range || h.action === "Check";
  return {
    act: good,
    tone: good ? "good" : "bad",
    right: `hand top ${whole(hand)}% · ${acting_word(h)} top ${whole(thr)}%`,
    fill: Math.min(thr, 100),
    marker: Math.min(hand, 100),
    nash: bubble(h.bubble_factor) > kPushFoldPressure ? ` · Nash ${whole(n(h.nash_pct))}% → ICM ${whole(thr)}%` : null,
  };
}

export interface IcmDefenceTexts {
  header: string;
  cont: boolean;
  verdict: "Continue" | "Fold";
  tone: Tone;
  pressed: boolean;
  eq: number;
  chips: number;
  icm: number;
  line: string;
  /** Follows `line`: amber under ICM pressure. */
  tail: string;
  semi: string | null;
  /** The implied-odds line: the emphasised chip count and what follows it. */
  implied: { chips: string; tail: string } | null;
}

/** `canRaise`: a raise is open to the hero; without one nothing leans on a semi-bluff raise. */
export function icm_defence_texts(d: IcmDefence, canRaise = true): IcmDefenceTexts {
  const b = d.base;
  const pressed = bubble(d.bubble_factor) > kDefencePressure;
  const eq = share_pct(n(b.hero_equity));
  const chips = share_pct(n(b.pot_odds));
  const icm = share_pct(n(d.icm_pot_odds));
  const cont = d.icm_should_continue;
  const draw = b.draw_outs > 0 ? draw_text(b.draw_outs, b.flush_outs, b.tainted_outs) : "Strong draw";
  const implied = n(b.implied_break_even);
  return {
    header: `Facing ${two_decimals(n(b.bet_frac))}× pot${pressed ? " · ICM" : ""}`,
    cont,
    verdict: cont ? "Continue" : "Fold",
    tone: cont ? "good" : "bad",
    pressed,
    eq,
    chips,
    icm,
    line: `Equity ${eq}% · chips need ${chips}%`,
    tail: pressed
      ? ` · ICM needs ${icm}% (bubble factor ${one_decimal(bubble(d.bubble_factor))} — risk is taxed, call tighter)`
      : " · chip-EV spot",
    semi: b.semi_bluff_raise
      ? `${draw} — a semi-bluff raise to ~${one_decimal(n(b.value_raise_to_x_bet))}× adds fold equity to your outs.`
      : null,
    implied:
      implied > 0
        ? {
            chips: whole(implied),
            tail: pressed
              ? canRaise
                ? " — but ICM discounts implied odds (you can't extract if you bust), so lean on the semi-bluff raise or fold."
                : " — but ICM discounts implied odds (you can't extract if you bust), so fold."
              : " — fine deep vs someone who'll pay you off, weak if stacks are shallow.",
          }
        : null,
  };
}

export const icm_betting_texts = (icm: BettingIcmAdvice): { head: string; pill: string } => ({
  head: `ICM · bubble factor ${one_decimal(bubble(icm.bubble_factor))}`,
  pill: `size ~${share_pct(n(icm.icm_size_frac))}% pot`,
});

export const kTournamentIdleText =
  "Your preflop chart — adjusted for stack depth, antes, and ICM — plus push/fold and postflop MDF/value coaching appear here on your turn.";
