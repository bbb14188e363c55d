// What the solver card says while a solve runs and when it fails.

/** Whole seconds from `startedMs` to `nowMs`, never below 0. */
export function elapsed_seconds(startedMs: number, nowMs: number): number {
  return Math.max(0, Math.floor((nowMs - startedMs) / 1000));
}

/** Milliseconds from `nowMs` to the next whole second of the solve's running time (1–1000). */
export function ms_to_next_second(startedMs: number, nowMs: number): number {
  return 1000 - (Math.max(0, nowMs - startedMs) % 1000);
}

/** The refining card's running line. */
export function solving_elapsed_text(seconds: number): string {
  return `Solver running · ${seconds} s`;
}

export interface MemoryRefusal {
  /** "18.96 GB", with "more than " before it when the backend stopped counting the game's need. */
  needed: string;
  /** "1.72 GB": what this machine can give a solve now. */
  budget: string;
}

const kMemoryRefusal =
  /Memory usage exceeds the budget: the game needs (more than )?(\d+(?:\.\d+)? GB), the budget is (\d+(?:\.\d+)? GB)/;

/** The two figures of the backend's memory refusal, or null for any other text. */
export function memory_refusal(text: string): MemoryRefusal | null {
  const m = kMemoryRefusal.exec(text);
  if (!m) return null;
  return { needed: `${m[1] ?? ""}${m[2]}`, budget: m[3]! };
}

export interface NothingToSpare {
  /** "100.0 MB" (below a gigabyte) or "1.50 GB": what is free under the tightest limit. */
  available: string;
  /** "134.2 MB": what the backend keeps back of it for the rest of the system. */
  kept: string;
}

const kNothingToSpare =
  /No memory can be spared for the game now: (\d+(?:\.\d+)? [MG]B) is available and (\d+(?:\.\d+)? [MG]B) is kept back/;

/** The two figures of the backend's refusal when no memory can be spared at all, or null. */
export function nothing_to_spare(text: string): NothingToSpare | null {
  const m = kNothingToSpare.exec(text);
  if (!m) return null;
  return { available: m[1]!, kept: m[2]! };
}

/** The backend's answer when memory ran short during a solve. */
export const kMemoryWatchStop = "Stopped: this machine ran short of memory while solving.";

export interface SolveFailure {
  title: string;
  body: string;
}

/** The card for a solve that failed: a memory refusal in plain words, any other text as it came. */
export function solve_failure(text: string): SolveFailure {
  const memory = memory_refusal(text);
  if (memory) {
    return {
      title: "Spot too large to solve",
      body: `This spot is too large to solve on this machine: it needs ${memory.needed} of memory, and ${memory.budget} can be spared for it now.`,
    };
  }
  const none = nothing_to_spare(text);
  if (none) {
    return {
      title: "No memory to spare",
      body: `No memory can be spared for a solve on this machine now: ${none.available} is available, and ${none.kept} is kept back for the rest of the system.`,
    };
  }
  // The watch stopped a running solve when the machine, not the spot, ran short.
  if (text.includes(kMemoryWatchStop)) {
    return {
      title: "Stopped: short of memory",
      body: "This machine ran short of memory while solving, so the solve stopped and gave its memory back. The coach uses the quick estimate above.",
    };
  }
  return { title: "Solver error", body: text };
}
