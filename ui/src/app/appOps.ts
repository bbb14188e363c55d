// The root's operations: how each start moves into an activity and how each exit leaves it.
import type { Difficulty, TableConfig, TournamentConfig } from "../commands/types";
import type { Controllers } from "../play/controllers";
import type { LabSpec } from "../lab/labSpec";
import { failure_text } from "../play/store";
import { end_failure, unsaved_notice } from "../stats/unsaved";
import type { AppEvent } from "./appState";

/** `stores`: the ends reach a real history (inside the shell); the preview stores nothing. */
export function createAppOps(
  c: Controllers,
  dispatch: (e: AppEvent) => void,
  lastLabSpec: () => LabSpec | null,
  stores = true,
) {
  const startLab = async (spec: LabSpec): Promise<string | null> => {
    const error = await c.lab.start(spec);
    if (error === null) dispatch({ type: "labStarted", spec });
    return error;
  };

  return {
    // A refused start goes back to the Play tab with its text instead of waiting forever.
    startCash(config: TableConfig, heroSeat: number, difficulty: Difficulty): void {
      dispatch({ type: "startCash" });
      c.cash.start(config, heroSeat, difficulty).catch((f) => dispatch({ type: "startFailed", text: failure_text(f) }));
    },
    startTournament(config: TournamentConfig, difficulty: Difficulty): void {
      dispatch({ type: "startTournament" });
      c.tournament.start(config, difficulty).catch((f) => dispatch({ type: "startFailed", text: failure_text(f) }));
    },
    async startDrill(): Promise<void> {
      dispatch({ type: "startDrill" });
      await c.drill.start();
    },
    startLab,
    /** A failed end stays at the table with its reason: the backend keeps the game live. */
    async exitCash(): Promise<void> {
      const ended = await c.cash.end();
      const failure = end_failure("session", ended);
      if (failure) dispatch({ type: "endFailed", failure });
      else dispatch({ type: "exitCash", unsaved: stores ? unsaved_notice("session", ended) : null });
    },
    async exitTournament(): Promise<void> {
      const ended = await c.tournament.end();
      const failure = end_failure("tournament", ended);
      if (failure) dispatch({ type: "endFailed", failure });
      else dispatch({ type: "exitTournament", unsaved: stores ? unsaved_notice("tournament", ended) : null });
    },
    dismissUnsaved(): void {
      dispatch({ type: "dismissUnsaved" });
    },
    dismissRecovered(): void {
      dispatch({ type: "dismissRecovered" });
    },
    dismissEndFailure(): void {
      dispatch({ type: "dismissEndFailure" });
    },
    exitDrill(): void {
      dispatch({ type: "exitDrill" });
    },
    /** "Edit spot": back to the builder; the lab hand stays alive. */
    editLab(): void {
      dispatch({ type: "exitLab" });
    },
    /** "Done": end the lab hand first. */
    async doneLab(): Promise<void> {
      await c.lab.end();
      dispatch({ type: "exitLab" });
    },
    /** "Re-run spot": deal the last set-up again; the result is not shown. */
    async rerunLab(): Promise<void> {
      const spec = lastLabSpec();
      if (spec) await c.lab.start(spec);
    },
    /** "Send to Lab →" from the hand history: the cash session stays live. */
    sendToLab: startLab,
  };
}

export type AppOps = ReturnType<typeof createAppOps>;
