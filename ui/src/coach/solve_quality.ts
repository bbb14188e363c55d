// How far to trust a solver answer: the backend's verdict, named in the reply, for the card,
// "★ Play GTO" and the line answer alike; the page keeps no copy of the rule.
import type { SolveOutput } from "../commands/types";

export type SolveQuality =
  /** At most the solved threshold: the mix is the equilibrium's. */
  | { kind: "Solved"; pct: number }
  /** Stopped by the time limit within the close threshold: the mix is shown and used, not exact. */
  | { kind: "Close"; pct: number }
  /** Too far to trust, or no iteration finished (`pct` null), or a solved street that is no read
   *  at this decision (`reason`): no mix is shown or followed. */
  | { kind: "NotSolved"; pct: number | null; reason: SolveOutput["quality_reason"] };

type Verdict = Pick<SolveOutput, "exploitability" | "starting_pot" | "quality" | "quality_reason">;

/** The reply's verdict, with the exploitability as a percentage of the pot its stop is measured
 *  against. An answer without a verdict is not trusted. */
export function solve_quality(p: Verdict): SolveQuality {
  const e = p.exploitability;
  const pct = e === null ? NaN : (100 * e) / Math.max(p.starting_pot, 1);
  const finite = Number.isFinite(pct);
  if (finite && (p.quality === "Solved" || p.quality === "Close")) return { kind: p.quality, pct };
  return { kind: "NotSolved", pct: finite ? pct : null, reason: p.quality_reason ?? null };
}

/** A Solved or Close answer: its mix is shown as the solver's and "★ Play GTO" follows it. */
export const usable_answer = (p: Verdict | null | undefined): boolean =>
  p != null && solve_quality(p).kind !== "NotSolved";
