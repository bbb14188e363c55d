// The solver's answer as the table uses it: the line-conditioned mark and the playable action.
import type { Action, GameView, LegalActions, SolveOutput } from "../commands/types";
import { usable_answer } from "../coach/solve_quality";

const kLineConditioned = Symbol("line-conditioned");

/** A solver answer as the cash controller holds it; the mark is never a JSON key. */
export type PostflopAnswer = SolveOutput & { readonly [kLineConditioned]?: true };

export function markLineConditioned(answer: SolveOutput): PostflopAnswer {
  return Object.assign(answer, { [kLineConditioned]: true as const });
}

/** True for an answer of the line-conditioned solve, so the solver panel can badge it. */
export function isLineConditioned(answer: PostflopAnswer | null | undefined): boolean {
  return answer?.[kLineConditioned] === true;
}

/** The raise-to that puts every other seat still able to act all in: the largest of their stacks
 *  plus what they have put in this street; null when no other seat can act. */
export function covering_size(view: Pick<GameView, "seats" | "hero_seat">): number | null {
  let covers: number | null = null;
  for (const s of view.seats)
    if (s.seat !== view.hero_seat && s.status === "Active")
      covers = Math.max(covers ?? 0, s.stack + s.committed_street);
  return covers;
}

/** The solver's most frequent action as one the hero may play now, or null. An answer not solved
 *  in time gives none: its mix is no equilibrium, and the coach grades by the quick estimate. An
 *  all-in row plays the smallest bet that covers the other seat (`covers`; the label's amount
 *  without it), which the coach grades as that row, as it does the hero's whole stack. */
export function solver_action_to_play(
  result: SolveOutput | null | undefined,
  legal: LegalActions | null | undefined,
  covers: number | null = null,
): Action | null {
  if (!result || !legal || result.actions.length === 0 || !usable_answer(result)) return null;
  const label = result.actions[0]!.label;
  if (label.startsWith("Check")) return legal.can_check ? { kind: "Check" } : null;
  if (label.startsWith("Fold")) return legal.can_fold ? { kind: "Fold" } : null;
  if (label.startsWith("Call")) return legal.can_call ? { kind: "Call" } : null;
  if (label.startsWith("Bet") || label.startsWith("Raise") || label.startsWith("All-in")) {
    if (!legal.can_raise) return null;
    const digits = label.replace(/[^0-9]/g, "");
    const amount =
      label.startsWith("All-in") && covers !== null ? covers : digits === "" ? legal.min_raise_to : Number(digits);
    const to = Math.min(Math.max(amount, legal.min_raise_to), legal.max_raise_to);
    return legal.call_amount > 0 ? { kind: "Raise", to } : { kind: "Bet", to };
  }
  return null;
}

/** What the cash table and the lab offer the hero: the solver's action, else the view's. */
export function recommended_for(
  result: SolveOutput | null | undefined,
  legal: LegalActions | null,
  fallback: Action | null,
  covers: number | null = null,
): Action | null {
  return solver_action_to_play(result, legal, covers) ?? fallback;
}
