// The lab hand's state holder: the one sender of the lab's commands and its solve.
import type { CommandClient } from "../commands/client";
import type { Action, GameView, SolveOutput } from "../commands/types";
import type { LabSpec } from "./labSpec";
import { failure_text, Store } from "../play/store";

export interface LabState {
  state: GameView | null;
  busy: boolean;
  postflop: SolveOutput | null;
  solving: boolean;
  /** When the current view's solve was asked for (page clock, ms). */
  solveStarted: number | null;
  /** The backend's text when that solve failed. */
  solveError: string | null;
  actionError: string | null;
}

type LabClient = Pick<CommandClient, "startLab" | "labAction" | "endLab" | "solveLabPostflop">;

export class LabController {
  readonly store = new Store<LabState>({
    state: null,
    busy: false,
    postflop: null,
    solving: false,
    solveStarted: null,
    solveError: null,
    actionError: null,
  });
  constructor(private client: LabClient) {}

  private patch(p: Partial<LabState>): void {
    this.store.set({ ...this.store.get(), ...p });
  }

  /** A new view restarts the solve: asked only on the hero's postflop turns. */
  private setState(view: GameView | null, extra: Partial<LabState> = {}): void {
    const solve = view !== null && view.hero_to_act && !view.hand_complete && view.stage !== "Preflop";
    this.patch({
      ...extra,
      state: view,
      postflop: null,
      solving: solve,
      solveStarted: solve ? Date.now() : null,
      solveError: null,
    });
    if (solve) void this.solve(view);
  }

  private async solve(view: GameView): Promise<void> {
    let answer: SolveOutput | null = null;
    let error: string | null = null;
    try {
      answer = await this.client.solveLabPostflop();
    } catch (failure) {
      error = failure_text(failure);
    }
    // An answer overtaken by a newer view is dropped, and its end leaves `solving` to that view.
    if (this.store.get().state !== view) return;
    this.patch({ postflop: answer, solving: false, solveError: error });
  }

  /** Starts the spot; answers the refusal's text, or null once the hand is dealt. */
  async start(spec: LabSpec): Promise<string | null> {
    let view: GameView;
    try {
      view = await this.client.startLab(spec.config, spec.heroSeat, spec.button, spec.stacks, spec.deal);
    } catch (failure) {
      return failure_text(failure);
    }
    this.setState(view, { actionError: null });
    return null;
  }

  async action(seat: number, action: Action): Promise<void> {
    this.patch({ busy: true, actionError: null });
    try {
      const view = await this.client.labAction(seat, action);
      this.setState(view);
    } catch (failure) {
      this.patch({ actionError: failure_text(failure) });
    } finally {
      this.patch({ busy: false });
    }
  }

  async end(): Promise<void> {
    await this.client.endLab().catch(() => {});
    this.patch({
      state: null,
      postflop: null,
      solving: false,
      solveStarted: null,
      solveError: null,
      actionError: null,
    });
  }

  clearError(): void {
    this.patch({ actionError: null });
  }
}
