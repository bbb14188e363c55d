import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { solve_quality, usable_answer } from "./solve_quality";

describe("solve_quality", () => {
  // Exploitability in chips against the pot the stop is measured on.
  it.each([
    ["0 chips", 0, 100, "Solved", 0],
    ["0.5 % of the pot", 0.5, 100, "Solved", 0.5],
    ["0.5 % of a 5-chip pot", 0.025, 5, "Solved", 0.5],
    ["just above 0.5 %", 0.5001, 100, "Close", 0.5001],
    ["5 % of the pot", 5, 100, "Close", 5],
    ["5 % of a 40-chip pot", 2, 40, "Close", 5],
    ["just above 5 %", 5.0001, 100, "NotSolved", 5.0001],
    ["50.6 % of the pot", 2.53, 5, "NotSolved", 50.6],
    ["no iteration finished", null, 100, "NotSolved", null],
    // A pot below one chip is measured against one chip, never divided by zero.
    ["a pot of 0: against 1 chip", 0.004, 0, "Solved", 0.4],
    ["a pot of 0: 3 % of 1 chip", 0.03, 0, "Close", 3],
    // An answer written without its pot is not trusted.
    ["no pot", 0, undefined, "NotSolved", null],
  ] as const)("%s", (_n, exploitability, pot, kind, pct) => {
    const q = solve_quality({ exploitability, starting_pot: pot as unknown as number });
    expect(q.kind).toBe(kind);
    if (pct === null) expect(q.pct).toBeNull();
    else expect(q.pct).toBeCloseTo(pct, 9);
  });

  it("uses Solved and Close answers only", () => {
    expect(usable_answer(null)).toBe(false);
    expect(usable_answer({ exploitability: 0.5, starting_pot: 100 })).toBe(true);
    expect(usable_answer({ exploitability: 5, starting_pot: 100 })).toBe(true);
    expect(usable_answer({ exploitability: 5.0001, starting_pot: 100 })).toBe(false);
    expect(usable_answer({ exploitability: null, starting_pot: 100 })).toBe(false);
  });

  // The backend reads the same file when it is built: its bytes are part of the contract.
  it("keeps the thresholds as the backend reads them", () => {
    expect(readFileSync(join(import.meta.dirname, "solve_quality.json"), "utf8")).toBe(
      '{"solved_pct": 0.5, "close_pct": 5}\n',
    );
  });
});
