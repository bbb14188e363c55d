// The action bar's numbers and words: the bet size it starts at, its presets, clamping, and the
// texts of its buttons. Sizes are raise-to amounts: the actor's street total after the action.
import type { Action, LegalActions } from "../commands/types";
import { chip_text, chip_text_exact } from "../format/text";

export interface Spot {
  legal: LegalActions;
  pot: number;
  bb: number;
  currentBet: number;
  preflop: boolean;
}

export const no_call = (legal: LegalActions): boolean => legal.call_amount === 0;
export const raise_word = (legal: LegalActions): "Bet" | "Raise" => (no_call(legal) ? "Bet" : "Raise");
export const sizing_enabled = (legal: LegalActions): boolean =>
  legal.can_raise && legal.max_raise_to > legal.min_raise_to;
export const facing_preflop_raise = (s: Pick<Spot, "preflop" | "currentBet" | "bb">): boolean =>
  s.preflop && s.currentBet > s.bb;

/** Rounded, then held inside the legal range. */
export function clamp_size(x: number, legal: LegalActions): number {
  return Math.min(Math.max(Math.round(x), legal.min_raise_to), legal.max_raise_to);
}

/** Facing a preflop raise, three times the bet; else the minimum. */
export function default_size(s: Spot): number {
  if (facing_preflop_raise(s))
    return Math.min(Math.max(Math.round(3 * s.currentBet), s.legal.min_raise_to), s.legal.max_raise_to);
  return s.legal.min_raise_to;
}

/** f of the pot; facing a bet, a raise by f of the pot as it stands after the call. */
export function pot_fraction(f: number, s: Spot): number {
  if (no_call(s.legal)) return f * s.pot;
  return s.currentBet + f * (s.pot + s.legal.call_amount);
}

export interface Preset {
  label: string;
  amount: number;
}

/** The spot's preset buttons with their unclamped amounts. */
export function presets(s: Spot): Preset[] {
  if (facing_preflop_raise(s)) {
    return [
      { label: "3×", amount: 3 * s.currentBet },
      { label: "3.5×", amount: 3.5 * s.currentBet },
      { label: "4×", amount: 4 * s.currentBet },
      { label: "Pot", amount: pot_fraction(1, s) },
    ];
  }
  if (s.preflop) {
    return [
      { label: "2bb", amount: 2 * s.bb },
      { label: "2.5bb", amount: 2.5 * s.bb },
      { label: "3bb", amount: 3 * s.bb },
      { label: "4bb", amount: 4 * s.bb },
    ];
  }
  return (
    [
      ["⅓", 1 / 3],
      ["½", 1 / 2],
      ["⅔", 2 / 3],
      ["¾", 3 / 4],
      ["Pot", 1],
    ] as const
  ).map(([label, f]) => ({
    label,
    amount: pot_fraction(f, s),
  }));
}

/** The number field's text as a size: empty, zero or not a number give the minimum. */
function typed_number(text: string, legal: LegalActions): number {
  const n = text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(n) && n !== 0 ? n : legal.min_raise_to;
}
/** While typing: not clamped yet. */
export const typed_size = (text: string, legal: LegalActions): number => typed_number(text, legal);
/** On leaving the field: clamped. */
export const left_size = (text: string, legal: LegalActions): number => clamp_size(typed_number(text, legal), legal);

/** The Bet or Raise button's action: always inside the legal range, whatever the field holds. */
export function sized_action(size: number, legal: LegalActions): Action {
  const to = clamp_size(size, legal);
  return no_call(legal) ? { kind: "Bet", to } : { kind: "Raise", to };
}

export const gto_size = (recommended: Action | null): number | null =>
  recommended && (recommended.kind === "Bet" || recommended.kind === "Raise") ? recommended.to : null;

export const amount_text = (amount: number, exact: boolean): string =>
  exact ? chip_text_exact(amount) : chip_text(amount);

/** "6.0bb"; 0.0 when there is no big blind. */
export const size_bb_text = (size: number, bb: number): string => `${(bb > 0 ? size / bb : 0).toFixed(1)}bb`;

/** The "Play GTO" button's action text. */
export function play_gto_text(a: Action, legal: LegalActions, exact: boolean): string {
  switch (a.kind) {
    case "Fold":
      return "Fold";
    case "Check":
      return "Check";
    case "Call":
      return legal.call_amount > 0 ? `Call ${amount_text(legal.call_amount, exact)}` : "Call";
    case "Bet":
      return `Bet ${amount_text(a.to, exact)}`;
    case "Raise":
      return `Raise ${amount_text(a.to, exact)}`;
  }
}

export const kGtoSizeTooltip = "Load the GTO-recommended size, then confirm with the bet/raise button";
export const kPlayGtoTooltip =
  "Play the exact GTO action. Heads-up postflop this follows the exact solver; otherwise the coach's chart / MDF read.";
