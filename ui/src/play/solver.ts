// The solver's answer as the table uses it: the line-conditioned mark and the playable action.
import type { Action, LegalActions, SolveOutput } from "../commands/types";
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

/** The solver's most frequent action as one the hero may play now, or null. An answer not solved
 *  in time gives none: its mix is no equilibrium, and the coach grades by the quick estimate. */
export function solver_action_to_play(
  result: SolveOutput | null | undefined,
  legal: LegalActions | null | undefined,
): Action | null {
  if (!result || !legal || result.actions.length === 0 || !usable_answer(result)) return null;
  const label = result.actions[0]!.label;
  if (label.startsWith("Check")) return legal.can_check ? { kind: "Check" } : null;
  if (label.startsWith("Fold")) return legal.can_fold ? { kind: "Fold" } : null;
  if (label.startsWith("Call")) return legal.can_call ? { kind: "Call" } : null;
  if (label.startsWith("Bet") || label.startsWith("Raise") || label.startsWith("All-in")) {
    if (!legal.can_raise) return null;
    const digits = label.replace(/[^0-9]/g, "");
    const amount = digits === "" ? legal.min_raise_to : Number(digits);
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
): Action | null {
  return solver_action_to_play(result, legal) ?? fallback;
}
