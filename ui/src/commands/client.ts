// The page's only road to the backend: one method per command. Inside the desktop shell each
// method sends its argument object (keys in the command table's order) and hands back the
// backend's answer untouched; in a plain browser it answers from the built-in preview data.
import { hasBridge, invokeBridge } from "../bridge/bridge";
import * as preview from "./preview";
import type {
  Action,
  CashOverflow,
  CoarseStyle,
  Difficulty,
  DrillFormat,
  DrillQuestion,
  DrillResult,
  DrillStats,
  FreqBucket,
  GameView,
  HandRecord,
  LabDeal,
  RangeEntry,
  ReadResult,
  RecoveredGame,
  SessionRecord,
  SolveOutput,
  StepReply,
  Style,
  TableConfig,
  TournamentConfig,
  TournamentRecord,
  TournamentView,
  TourneyOverflow,
} from "./types";

export const kLabNeedsDesktop = "The Situation Lab requires the desktop app.";

/** Sends one command; resolves with its decoded JSON result, rejects with the plain error text. */
export function invoke_command<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  return invokeBridge(name, args ?? {}) as Promise<T>;
}

function labRefusal(): Promise<never> {
  return Promise.reject(new Error(kLabNeedsDesktop));
}

export function createCommandClient(inDesktop: boolean) {
  // Each method: inside the shell, exactly one command with its argument object; outside, the
  // preview answer. Nothing is converted, checked, retried or cached.
  const call = <T>(name: string, args: Record<string, unknown> | undefined, offline: () => T): Promise<T> =>
    inDesktop ? invoke_command<T>(name, args) : Promise.resolve(offline());

  return {
    inDesktop,

    // Cash session
    startSession: (config: TableConfig, heroSeat: number, difficulty: Difficulty) =>
      call<GameView>("start_session", { config, heroSeat, difficulty }, preview.cashView),
    getView: () => call<GameView>("get_view", undefined, preview.cashView),
    heroAction: (action: Action) => call<GameView>("hero_action", { action }, preview.cashView),
    stepBot: () => call<StepReply<GameView>>("step_bot", undefined, () => ({ acted: false, view: preview.cashView() })),
    nextHand: () => call<GameView>("next_hand", undefined, preview.cashView),
    endSession: () => call<SessionRecord[]>("end_session", undefined, preview.sessionHistory),
    handHistory: () => call<HandRecord[]>("hand_history", undefined, () => []),
    rangeSnapshot: () => call<RangeEntry[]>("range_snapshot", undefined, () => []),
    labRangeSnapshot: () => call<RangeEntry[]>("lab_range_snapshot", undefined, () => []),
    solvePostflop: () => call<SolveOutput | null>("solve_postflop", undefined, () => null),
    solvePostflopLine: () => call<SolveOutput | null>("solve_postflop_line", undefined, () => null),
    submitRead: (seat: number, guess: Style) =>
      call<ReadResult>("submit_read", { seat, guess }, () => preview.read(seat, guess)),
    submitReadCoarse: (seat: number, guess: CoarseStyle) =>
      call<ReadResult>("submit_read_coarse", { seat, guess }, () => preview.familyRead(seat, guess)),

    // Cash history
    sessionHistory: () => call<SessionRecord[]>("session_history", undefined, preview.sessionHistory),
    lifetimeOverflow: () => call<CashOverflow>("lifetime_overflow", undefined, preview.zeroCashOverflow),
    renameSession: (id: number, name: string) =>
      call<SessionRecord[]>("rename_session", { id, name }, preview.sessionHistory),
    setSessionNotes: (id: number, notes: string) =>
      call<SessionRecord[]>("set_session_notes", { id, notes }, preview.sessionHistory),
    deleteSession: (id: number) => call<SessionRecord[]>("delete_session", { id }, preview.sessionHistory),
    clearHistory: () => call<SessionRecord[]>("clear_history", undefined, () => []),
    /** The games this start stored from a program that had ended; answered once. */
    recoveredGames: () => call<RecoveredGame[]>("recovered_games", undefined, () => []),

    // Situation lab
    startLab: (config: TableConfig, heroSeat: number, button: number, stacks: number[], deal: LabDeal) =>
      inDesktop ? invoke_command<GameView>("start_lab", { config, heroSeat, button, stacks, deal }) : labRefusal(),
    labView: () => (inDesktop ? invoke_command<GameView>("lab_view") : labRefusal()),
    labAction: (seat: number, action: Action) =>
      inDesktop ? invoke_command<GameView>("lab_action", { seat, action }) : labRefusal(),
    endLab: () => call<null>("end_lab", undefined, () => null),
    solveLabPostflop: () => call<SolveOutput | null>("solve_lab_postflop", undefined, () => null),

    // Tournament
    startTournament: (config: TournamentConfig, difficulty: Difficulty) =>
      call<TournamentView>("start_tournament", { config, difficulty }, preview.tournamentView),
    tournamentView: () => call<TournamentView>("tournament_view", undefined, preview.tournamentView),
    tournamentAction: (action: Action) => call<TournamentView>("tournament_action", { action }, preview.tournamentView),
    tournamentStepBot: () =>
      call<StepReply<TournamentView>>("tournament_step_bot", undefined, () => ({
        acted: false,
        view: preview.tournamentView(),
      })),
    tournamentNextHand: () => call<TournamentView>("tournament_next_hand", undefined, preview.tournamentView),
    tournamentSubmitRead: (seat: number, guess: Style) =>
      call<ReadResult>("tournament_submit_read", { seat, guess }, () => preview.tournamentRead(seat, guess)),
    tournamentSubmitReadCoarse: (seat: number, guess: CoarseStyle) =>
      call<ReadResult>("tournament_submit_read_coarse", { seat, guess }, () =>
        preview.tournamentFamilyRead(seat, guess),
      ),
    endTournament: () => call<TournamentRecord[]>("end_tournament", undefined, preview.tournamentHistory),

    // Tournament history
    tournamentHistory: () => call<TournamentRecord[]>("tournament_history", undefined, preview.tournamentHistory),
    tournamentLifetimeOverflow: () =>
      call<TourneyOverflow>("tournament_lifetime_overflow", undefined, preview.zeroTourneyOverflow),
    renameTournament: (id: number, name: string) =>
      call<TournamentRecord[]>("rename_tournament", { id, name }, preview.tournamentHistory),
    setTournamentNotes: (id: number, notes: string) =>
      call<TournamentRecord[]>("set_tournament_notes", { id, notes }, preview.tournamentHistory),
    deleteTournament: (id: number) => call<TournamentRecord[]>("delete_tournament", { id }, preview.tournamentHistory),
    clearTournamentHistory: () => call<TournamentRecord[]>("clear_tournament_history", undefined, () => []),

    // Preflop drill
    drillNext: (bias?: FreqBucket[] | null, format?: DrillFormat | null, seats?: number | null) =>
      call<DrillQuestion>(
        "drill_next",
        { bias: bias ?? null, format: format ?? null, seats: seats ?? null },
        preview.drillQuestion,
      ),
    drillAnswer: (category: string, bias?: FreqBucket[] | null) =>
      call<DrillResult>("drill_answer", { category, bias: bias ?? null }, () => preview.gradeDrill(category)),
    drillStats: () => call<DrillStats>("drill_stats", undefined, preview.drillStats),
    drillReset: () =>
      call<DrillStats>("drill_reset", undefined, () => {
        preview.resetDrillTally();
        return preview.drillStats();
      }),
  };
}

export type CommandClient = ReturnType<typeof createCommandClient>;

/** The one shared client, fixed when the script loads. */
export const commands: CommandClient = createCommandClient(hasBridge());
