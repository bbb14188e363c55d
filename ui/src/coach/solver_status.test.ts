import { describe, expect, it } from "vitest";
import {
  elapsed_seconds,
  memory_refusal,
  ms_to_next_second,
  nothing_to_spare,
  solve_failure,
  solving_elapsed_text,
} from "./solver_status";

describe("elapsed time of a running solve", () => {
  it.each([
    [1000, 1000, 0],
    [1000, 1999, 0],
    [1000, 2000, 1],
    [0, 61_500, 61],
    [5000, 4000, 0], // a clock that stepped back shows 0, never a negative count
  ])("elapsed_seconds(%i, %i) = %i", (start, now, want) => expect(elapsed_seconds(start, now)).toBe(want));

  // The timer lands on the edge where the shown second changes, so every tick changes the text.
  it.each([
    [1000, 1000, 1000],
    [1000, 1001, 999],
    [1000, 1999, 1],
    [1000, 2000, 1000],
    [0, 61_500, 500],
    [5000, 4000, 1000], // a clock that stepped back waits a whole second, never longer
  ])("ms_to_next_second(%i, %i) = %i", (start, now, want) => {
    expect(ms_to_next_second(start, now)).toBe(want);
    expect(elapsed_seconds(start, now + want)).toBe(elapsed_seconds(start, now) + (now >= start ? 1 : 0));
  });

  it.each([
    [0, "Solver running · 0 s"],
    [12, "Solver running · 12 s"],
    [75, "Solver running · 75 s"],
  ])("solving_elapsed_text(%i)", (s, want) => expect(solving_elapsed_text(s)).toBe(want));
});

describe("solve failures", () => {
  it.each([
    [
      "game: Memory usage exceeds the budget: the game needs more than 6.88 GB, the budget is 1.72 GB",
      { needed: "more than 6.88 GB", budget: "1.72 GB" },
    ],
    [
      "game: Memory usage exceeds the budget: the game needs 2.151 GB, the budget is 2.150 GB",
      { needed: "2.151 GB", budget: "2.150 GB" },
    ],
    [
      "game: Memory usage exceeds the budget: the game needs 3.31 GB, the budget is 0.00 GB",
      { needed: "3.31 GB", budget: "0.00 GB" },
    ],
    ["hero hand AhAh not in the solved range", null],
    ["solve task failed: Memory usage exceeds maximum size", null],
    ["game: No memory can be spared for the game now: 100.0 MB is available and 134.2 MB is kept back", null],
  ])("memory_refusal(%s)", (text, want) => expect(memory_refusal(text)).toEqual(want));

  it.each([
    // Below a gigabyte the backend writes megabytes, with the decimals that tell them apart.
    [
      "game: No memory can be spared for the game now: 132.7 MB is available and 134.2 MB is kept back",
      { available: "132.7 MB", kept: "134.2 MB" },
    ],
    [
      "game: No memory can be spared for the game now: 134.20 MB is available and 134.22 MB is kept back",
      { available: "134.20 MB", kept: "134.22 MB" },
    ],
    [
      "game: No memory can be spared for the game now: 0.0 MB is available and 134.2 MB is kept back",
      { available: "0.0 MB", kept: "134.2 MB" },
    ],
    [
      "game: No memory can be spared for the game now: 0.90 GB is available and 1.07 GB is kept back",
      { available: "0.90 GB", kept: "1.07 GB" },
    ],
    ["game: No memory can be spared for the game now: 132.7 kB is available and 134.2 MB is kept back", null],
    ["game: Memory usage exceeds the budget: the game needs 3.31 GB, the budget is 0.00 GB", null],
    ["No memory can be spared", null],
  ])("nothing_to_spare(%s)", (text, want) => expect(nothing_to_spare(text)).toEqual(want));

  it.each([
    // Far over the budget: the backend stopped counting (at most 2 GiB past it).
    [
      "game: Memory usage exceeds the budget: the game needs more than 6.88 GB, the budget is 1.72 GB",
      "Spot too large to solve",
      "This spot is too large to solve on this machine: it needs more than 6.88 GB of memory, and 1.72 GB can be spared for it now.",
    ],
    // Just over: the figures carry the decimals that tell them apart.
    [
      "game: Memory usage exceeds the budget: the game needs 2.151 GB, the budget is 2.150 GB",
      "Spot too large to solve",
      "This spot is too large to solve on this machine: it needs 2.151 GB of memory, and 2.150 GB can be spared for it now.",
    ],
    [
      "game: Memory usage exceeds the budget: the game needs 3.31 GB, the budget is 2.50 GB",
      "Spot too large to solve",
      "This spot is too large to solve on this machine: it needs 3.31 GB of memory, and 2.50 GB can be spared for it now.",
    ],
    // Nothing to spare at all: no figure of the spot, what is available and what is kept back.
    [
      "game: No memory can be spared for the game now: 132.7 MB is available and 134.2 MB is kept back",
      "No memory to spare",
      "No memory can be spared for a solve on this machine now: 132.7 MB is available, and 134.2 MB is kept back for the rest of the system.",
    ],
    // The watch stopped the solve: as the backend writes it, and under the job's prefix.
    [
      "Stopped: this machine ran short of memory while solving.",
      "Stopped: short of memory",
      "This machine ran short of memory while solving, so the solve stopped and gave its memory back. The coach uses the quick estimate above.",
    ],
    [
      "solve task failed: Stopped: this machine ran short of memory while solving.",
      "Stopped: short of memory",
      "This machine ran short of memory while solving, so the solve stopped and gave its memory back. The coach uses the quick estimate above.",
    ],
    ["hero hand AhAh not in the solved range", "Solver error", "hero hand AhAh not in the solved range"],
    ["solve task failed: unknown error", "Solver error", "solve task failed: unknown error"],
  ])("solve_failure(%s)", (text, title, body) => expect(solve_failure(text)).toEqual({ title, body }));
});
