// The application root's state and every change to it, as one pure reducer. The two tables'
// pacing speeds live in their controllers, which last as long as the page does.
import type { RecoveredGame } from "../commands/types";
import type { LabSpec } from "../lab/labSpec";
import type { EndFailure, UnsavedNotice } from "../stats/unsaved";

export type Mode = "none" | "cash" | "tournament" | "drill" | "lab";
export type HomeTab = "play" | "drill" | "lab" | "stats";
export type StatsTab = "cash" | "tourney";

export interface AppState {
  mode: Mode;
  homeTab: HomeTab;
  statsTab: StatsTab;
  lastLabSpec: LabSpec | null;
  revealTypes: boolean;
  autoAdvance: boolean;
  statsOpen: boolean;
  handsOpen: boolean;
  /** Why the last cash or tournament start was refused, shown under the setup button. */
  startError: string | null;
  /** The last ended game was not stored: shown on Stats & History until dismissed or a new game starts. */
  unsaved: UnsavedNotice | null;
  /** The table's end failed and its game is still live: shown at the table until it ends or is dismissed. */
  endFailure: EndFailure | null;
  /** Games this start stored after the program had ended under them: on the home screen until dismissed or a game starts. */
  recovered: RecoveredGame[];
}

export const initialAppState: AppState = {
  mode: "none",
  homeTab: "play",
  statsTab: "cash",
  lastLabSpec: null,
  revealTypes: false,
  autoAdvance: true,
  statsOpen: false,
  handsOpen: false,
  startError: null,
  unsaved: null,
  endFailure: null,
  recovered: [],
};

export type AppEvent =
  | { type: "showTab"; tab: HomeTab }
  | { type: "showStatsTab"; tab: StatsTab }
  | { type: "startCash" }
  | { type: "startTournament" }
  | { type: "startFailed"; text: string }
  | { type: "startDrill" }
  | { type: "labStarted"; spec: LabSpec }
  | { type: "exitCash"; unsaved?: UnsavedNotice | null }
  | { type: "exitTournament"; unsaved?: UnsavedNotice | null }
  | { type: "dismissUnsaved" }
  | { type: "endFailed"; failure: EndFailure }
  | { type: "dismissEndFailure" }
  | { type: "recovered"; games: RecoveredGame[] }
  | { type: "dismissRecovered" }
  | { type: "exitDrill" }
  | { type: "exitLab" }
  | { type: "setRevealTypes"; on: boolean }
  | { type: "setAutoAdvance"; on: boolean }
  | { type: "setStatsOpen"; open: boolean }
  | { type: "setHandsOpen"; open: boolean };

export function appReducer(s: AppState, e: AppEvent): AppState {
  switch (e.type) {
    case "showTab":
      return { ...s, homeTab: e.tab };
    case "showStatsTab":
      return { ...s, statsTab: e.tab };
    case "startCash":
      return { ...s, mode: "cash", startError: null, unsaved: null, endFailure: null, recovered: [] };
    case "startTournament":
      return { ...s, mode: "tournament", startError: null, unsaved: null, endFailure: null, recovered: [] };
    case "startFailed":
      return { ...s, mode: "none", homeTab: "play", startError: e.text };
    case "startDrill":
      return { ...s, mode: "drill" };
    case "labStarted":
      return { ...s, mode: "lab", lastLabSpec: e.spec, handsOpen: false };
    case "exitCash":
      return { ...s, mode: "none", homeTab: "stats", unsaved: e.unsaved ?? null, endFailure: null };
    case "exitTournament":
      return {
        ...s,
        mode: "none",
        homeTab: "stats",
        statsTab: "tourney",
        unsaved: e.unsaved ?? null,
        endFailure: null,
      };
    case "dismissUnsaved":
      return { ...s, unsaved: null };
    case "endFailed":
      return { ...s, endFailure: e.failure };
    case "dismissEndFailure":
      return { ...s, endFailure: null };
    case "recovered":
      return { ...s, recovered: e.games };
    case "dismissRecovered":
      return { ...s, recovered: [] };
    case "exitDrill":
      return { ...s, mode: "none", homeTab: "drill" };
    case "exitLab":
      return { ...s, mode: "none", homeTab: "lab" };
    case "setRevealTypes":
      return { ...s, revealTypes: e.on };
    case "setAutoAdvance":
      return { ...s, autoAdvance: e.on };
    case "setStatsOpen":
      return { ...s, statsOpen: e.open };
    case "setHandsOpen":
      return { ...s, handsOpen: e.open };
  }
}
