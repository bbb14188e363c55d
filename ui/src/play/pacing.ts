// Opponent pacing and auto-advance. Both run on an injected clock and random source so tests
// can drive them on fake timers; the product uses the page's timers and Math.random.
import type { StepReply } from "../commands/types";

export type Speed = "Instant" | "Fast" | "Realistic";
export const kSpeeds: readonly Speed[] = ["Instant", "Fast", "Realistic"];

export interface Clock {
  setTimeout(fire: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}
export type RandomSource = () => number;

export const kPageClock: Clock = {
  setTimeout: (fire, ms) => globalThis.setTimeout(fire, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Delay before the next opponent acts; `draw` is a uniform draw in [0, 1). */
export function pacing_delay_ms(speed: Speed, draw: number): number {
  switch (speed) {
    case "Instant":
      return 60;
    case "Fast":
      return 400 + draw * 500;
    case "Realistic":
      return 1000 + draw * 1400;
  }
}

export interface PacerDeps<V> {
  clock: Clock;
  random: RandomSource;
  speed: () => Speed;
  /** True when no opponent should act now (hero to act, hand over, nobody to act, …). */
  paused: (view: V) => boolean;
  step: () => Promise<StepReply<V>>;
  /** The controller's view now: an answer counts only while its view is still this one. */
  current: () => V | null;
  take: (view: V) => void;
  /** Asks for the table's view as it stands; used when a step brought none. */
  recover: () => void;
}

/** A step still unanswered this long has been lost: the table's view is asked for instead. */
export const kStepPatienceMs = 3000;
/** Steps in a row that may fail or go unanswered, each followed by a fresh view, before pacing
 *  waits for a view from elsewhere (a backend that fails every step is not asked forever). */
export const kStepRecoveries = 3;

/** Lets the opponents act one at a time, each after its own delay, until the pause test holds. */
export class BotPacer<V> {
  private timer: unknown = null;
  private failures = 0;
  constructor(private deps: PacerDeps<V>) {}

  /** Every view object received: cancel what was armed for the last one, then maybe arm anew. */
  onView(view: V | null): void {
    this.cancel();
    if (view === null || this.deps.paused(view)) return;
    const speed = this.deps.speed();
    const delay = pacing_delay_ms(speed, speed === "Instant" ? 0 : this.deps.random());
    this.timer = this.deps.clock.setTimeout(() => {
      this.timer = null;
      void this.fire(view);
    }, delay);
  }

  cancel(): void {
    if (this.timer !== null) this.deps.clock.clearTimeout(this.timer);
    this.timer = null;
  }

  // A step that fails or never answers may still have been played by the backend (the hand's
  // last fold among them): without a view after it the page would draw a finished hand as
  // running, with nothing armed to move it on. So its view is asked for instead.
  private async fire(view: V): Promise<void> {
    let settled = false;
    const lost = () => {
      if (settled) return;
      settled = true;
      if (this.deps.current() !== view || this.failures >= kStepRecoveries) return;
      this.failures += 1;
      this.deps.recover();
    };
    const patience = this.deps.clock.setTimeout(lost, kStepPatienceMs);
    let reply: StepReply<V>;
    try {
      reply = await this.deps.step();
    } catch {
      this.deps.clock.clearTimeout(patience);
      lost(); // nothing shown
      return;
    }
    this.deps.clock.clearTimeout(patience);
    settled = true;
    // Also when late: a view asked for meanwhile was sent after this step, so it replaces this.
    if (this.deps.current() !== view) return;
    this.failures = 0;
    this.deps.take(reply.view);
  }
}

export const kAutoAdvanceMs = 2500;

/** Deals the next hand 2,500 ms after a hand ends; re-armed only by a change of its inputs. */
export class AutoAdvanceTimer {
  private timer: unknown = null;
  private last: [boolean, boolean] | null = null;
  private next: () => void = () => {};
  constructor(private clock: Clock = kPageClock) {}

  /** The latest next-hand operation; the armed timer calls whichever is latest when it fires. */
  setNext(next: () => void): void {
    this.next = next;
  }

  /** The condition and the flag; a change of either cancels first, then arms when both hold. */
  update(active: boolean, enabled: boolean): void {
    if (this.last !== null && this.last[0] === active && this.last[1] === enabled) return;
    this.last = [active, enabled];
    this.cancel();
    if (!active || !enabled) return;
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      this.next();
    }, kAutoAdvanceMs);
  }

  /** The table screen went away. */
  dispose(): void {
    this.cancel();
    this.last = null;
  }

  private cancel(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
  }
}
