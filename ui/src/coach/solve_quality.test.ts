import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { solve_quality, usable_answer } from "./solve_quality";

describe("solve_quality", () => {
  // The kind is the reply's verdict; the figure is the exploitability in chips against the pot
  // the stop is measured on.
  it.each([
    ["solved, 0 chips", 0, 100, "Solved", null, "Solved", 0, null],
    ["solved, 0.5 % of a 5-chip pot", 0.025, 5, "Solved", null, "Solved", 0.5, null],
    ["close, 5 % of a 40-chip pot", 2, 40, "Close", null, "Close", 5, null],
    ["not solved, 50.6 %", 2.53, 5, "NotSolved", null, "NotSolved", 50.6, null],
    ["no iteration finished", null, 100, "NotSolved", null, "NotSolved", null, null],
    // The street solved, the decision off its path: the verdict, not the figure, decides.
    ["off the path at 0.1 %", 0.1, 100, "NotSolved", "OffPath", "NotSolved", 0.1, "OffPath"],
    ["unsettled at 0.2 %", 0.2, 100, "NotSolved", "Unsettled", "NotSolved", 0.2, "Unsettled"],
    // A pot below one chip is measured against one chip, never divided by zero.
    ["a pot of 0: against 1 chip", 0.004, 0, "Solved", null, "Solved", 0.4, null],
    // An answer written without its pot or its verdict is not trusted.
    ["no pot", 0, undefined, "Solved", null, "NotSolved", null, null],
    ["no verdict", 0, 100, undefined, null, "NotSolved", 0, null],
    ["a verdict with no figure", null, 100, "Solved", null, "NotSolved", null, null],
  ] as const)("%s", (_n, exploitability, pot, quality, reason, kind, pct, why) => {
    const q = solve_quality({
      exploitability,
      starting_pot: pot as unknown as number,
      quality: quality as unknown as "Solved",
      quality_reason: reason,
    });
    expect(q.kind).toBe(kind);
    if (pct === null) expect(q.pct).toBeNull();
    else expect(q.pct).toBeCloseTo(pct, 9);
    if (q.kind === "NotSolved") expect(q.reason).toBe(why);
  });

  it("uses Solved and Close answers only", () => {
    const a = (quality: "Solved" | "Close" | "NotSolved", quality_reason: "OffPath" | "Unsettled" | null = null) => ({
      exploitability: 0.5,
      starting_pot: 100,
      quality,
      quality_reason,
    });
    expect(usable_answer(null)).toBe(false);
    expect(usable_answer(a("Solved"))).toBe(true);
    expect(usable_answer(a("Close"))).toBe(true);
    expect(usable_answer(a("NotSolved"))).toBe(false);
    expect(usable_answer(a("NotSolved", "OffPath"))).toBe(false);
    expect(usable_answer(a("NotSolved", "Unsettled"))).toBe(false);
    // A reason never turns a usable verdict into an unusable one, nor the reverse.
    expect(usable_answer(a("Solved", "Unsettled"))).toBe(true);
  });

  // The backend reads the file when it is built: its bytes are part of the contract.
  it("keeps the thresholds as the backend reads them", () => {
    expect(readFileSync(join(import.meta.dirname, "solve_quality.json"), "utf8")).toBe(
      '{"solved_pct": 0.5, "close_pct": 5, "reach_floor_pct": 1, "row_gap_pct": 5, "row_gap_bb": 1}\n',
    );
  });
});
