import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { solve_quality, usable_answer } from "./solve_quality";

describe("solve_quality", () => {
  // The kind is the reply's verdict; the figure is the exploitability in chips against the pot
  // the stop is measured on.
  it.each([
    ["solved, 0 chips", 0, 100, "Solved", null, "Solved", 0, false],
    ["solved, 0.5 % of a 5-chip pot", 0.025, 5, "Solved", null, "Solved", 0.5, false],
    ["close, 5 % of a 40-chip pot", 2, 40, "Close", null, "Close", 5, false],
    ["not solved, 50.6 %", 2.53, 5, "NotSolved", null, "NotSolved", 50.6, false],
    ["no iteration finished", null, 100, "NotSolved", null, "NotSolved", null, false],
    // The street solved, the decision off its path: the verdict, not the figure, decides.
    ["off the path at 0.1 %", 0.1, 100, "NotSolved", "OffPath", "NotSolved", 0.1, true],
    // A pot below one chip is measured against one chip, never divided by zero.
    ["a pot of 0: against 1 chip", 0.004, 0, "Solved", null, "Solved", 0.4, false],
    // An answer written without its pot or its verdict is not trusted.
    ["no pot", 0, undefined, "Solved", null, "NotSolved", null, false],
    ["no verdict", 0, 100, undefined, null, "NotSolved", 0, false],
    ["a verdict with no figure", null, 100, "Solved", null, "NotSolved", null, false],
  ] as const)("%s", (_n, exploitability, pot, quality, reason, kind, pct, off_path) => {
    const q = solve_quality({
      exploitability,
      starting_pot: pot as unknown as number,
      quality: quality as unknown as "Solved",
      quality_reason: reason,
    });
    expect(q.kind).toBe(kind);
    if (pct === null) expect(q.pct).toBeNull();
    else expect(q.pct).toBeCloseTo(pct, 9);
    if (q.kind === "NotSolved") expect(q.off_path).toBe(off_path);
  });

  it("uses Solved and Close answers only", () => {
    const a = (quality: "Solved" | "Close" | "NotSolved", quality_reason: "OffPath" | null = null) => ({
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
  });

  // The backend reads the file when it is built: its bytes are part of the contract.
  it("keeps the thresholds as the backend reads them", () => {
    expect(readFileSync(join(import.meta.dirname, "solve_quality.json"), "utf8")).toBe(
      '{"solved_pct": 0.5, "close_pct": 5, "reach_floor_pct": 1, "row_gap_pct": 5, "row_gap_bb": 1}\n',
    );
  });
});
