// How close a solve got to equilibrium: one rule for the card, "★ Play GTO" and the line answer.
// The thresholds are data the backend's grade reads too, so the two sides cannot drift.
import type { SolveOutput } from "../commands/types";
import thresholds from "./solve_quality.json";

export type SolveQuality =
  /** At most the solved threshold: the mix is the equilibrium's. */
  | { kind: "Solved"; pct: number }
  /** Stopped by the time limit within the close threshold: the mix is shown and used, not exact. */
  | { kind: "Close"; pct: number }
  /** Too far to trust, or no iteration finished (`pct` null): no mix is shown or followed. */
  | { kind: "NotSolved"; pct: number | null };

/** The exploitability as a percentage of the pot the stop is measured against. */
export function solve_quality(p: Pick<SolveOutput, "exploitability" | "starting_pot">): SolveQuality {
  const e = p.exploitability;
  // Written as the backend writes it, so a figure on a threshold lands on the same side.
  const pct = e === null ? NaN : (100 * e) / Math.max(p.starting_pot, 1);
  if (!Number.isFinite(pct)) return { kind: "NotSolved", pct: null };
  if (pct <= thresholds.solved_pct) return { kind: "Solved", pct };
  if (pct <= thresholds.close_pct) return { kind: "Close", pct };
  return { kind: "NotSolved", pct };
}

/** A Solved or Close answer: its mix is shown as the solver's and "★ Play GTO" follows it. */
export const usable_answer = (p: Pick<SolveOutput, "exploitability" | "starting_pot"> | null | undefined): boolean =>
  p != null && solve_quality(p).kind !== "NotSolved";
