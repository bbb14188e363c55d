// The four play controllers the application root owns for the life of the page. The cash and
// tournament controllers drive their tables: bot pacing, the next-hand guard and (cash) the solver.
import type { CommandClient } from "../commands/client";
import { useSyncExternalStore } from "react";
import type {
  Action,
  CoarseStyle,
  Difficulty,
  GameView,
  ReadResult,
  SolveOutput,
  StepReply,
  Style,
  TableConfig,
  TournamentConfig,
  TournamentView,
} from "../commands/types";
import { BotPacer, kPageClock, type Clock, type RandomSource, type Speed } from "./pacing";
import { markLineConditioned, type PostflopAnswer } from "./solver";
import { usable_answer } from "../coach/solve_quality";
import { failure_text, Store } from "./store";
import type { EndOutcome, StoredHead } from "../stats/unsaved";
import { DrillController } from "../drill/DrillController";
import { LabController } from "../lab/LabController";

export interface PlayDeps {
  clock?: Clock;
  random?: RandomSource;
}

export interface CashSnapshot {
  view: GameView | null;
  config: TableConfig | null;
  /** A hero action is in flight. */
  busy: boolean;
  postflop: PostflopAnswer | null;
  /** The first solve of the current view is in flight. */
  solving: boolean;
  /** When that solve was asked for (page clock, ms), while one is asked for this view. */
  solveStarted: number | null;
  /** The backend's text when the first solve of the current view failed. */
  solveError: string | null;
  speed: Speed;
}

export interface TournamentSnapshot {
  view: TournamentView | null;
  busy: boolean;
  speed: Speed;
}

/** The commands one table's controller sends. */
interface TableCommands<V> {
  act: (action: Action) => Promise<V>;
  next: () => Promise<V>;
  step: () => Promise<StepReply<V>>;
  end: () => Promise<readonly StoredHead[]>;
  view: () => Promise<V>;
  read: (seat: number, guess: Style) => Promise<ReadResult>;
  readCoarse: (seat: number, guess: CoarseStyle) => Promise<ReadResult>;
}

/** What both tables' controllers share: the view, pacing, the busy flag and the next-hand guard. */
abstract class TableController<V, S extends { view: V | null; busy: boolean; speed: Speed }> {
  protected state: Store<S>;
  private nextInFlight = false;
  private pacer: BotPacer<V>;

  constructor(
    initial: S,
    private commands: TableCommands<V>,
    paused: (v: V) => boolean,
    private hands: (v: V) => number,
    deps: PlayDeps,
  ) {
    this.state = new Store(initial);
    this.pacer = new BotPacer<V>({
      clock: deps.clock ?? kPageClock,
      random: deps.random ?? Math.random,
      speed: () => this.state.get().speed,
      paused,
      step: commands.step,
      current: () => this.state.get().view,
      take: (v) => this.takeView(v),
      recover: () => void this.refresh(),
    });
  }

  subscribe = (listener: () => void) => this.state.subscribe(listener);
  snapshot = (): S => this.state.get();

  protected patch(p: Partial<S>): void {
    this.state.set({ ...this.state.get(), ...p });
  }

  /** Every view object received starts new pacing; what was armed for the last view goes stale. */
  protected takeView(view: V | null): void {
    this.patch({ view } as Partial<S>);
    this.pacer.onView(view);
  }

  /** A refused action leaves the table as it was and shows nothing. */
  async act(action: Action): Promise<void> {
    this.patch({ busy: true } as Partial<S>);
    try {
      this.takeView(await this.commands.act(action));
    } catch {
      // the view stays
    } finally {
      this.patch({ busy: false } as Partial<S>);
    }
  }

  /** Next hand; the second of timer and button while one is in flight is ignored. */
  async next(): Promise<void> {
    if (this.nextInFlight) return;
    this.nextInFlight = true;
    try {
      this.takeView(await this.commands.next());
    } catch {
      // The table keeps its last view; the next click or timer tries again.
    } finally {
      this.nextInFlight = false;
    }
  }

  /** Tells what the end answered, or its failure text. A failed end keeps the table: the backend
   *  could not store the game and keeps it live. */
  async end(): Promise<EndOutcome> {
    const view = this.state.get().view;
    const outcome: EndOutcome = { hands: view ? this.hands(view) : 0, sentAt: Date.now(), list: null, failure: null };
    try {
      outcome.list = await this.commands.end();
    } catch (f) {
      outcome.failure = failure_text(f);
      return outcome;
    }
    this.clear();
    return outcome;
  }

  protected clear(): void {
    this.takeView(null);
  }

  /** Rejects when the read fails; the view is then not refreshed. */
  async read(seat: number, guess: Style): Promise<ReadResult> {
    const result = await this.commands.read(seat, guess);
    await this.refresh();
    return result;
  }

  async readCoarse(seat: number, guess: CoarseStyle): Promise<ReadResult> {
    const result = await this.commands.readCoarse(seat, guess);
    await this.refresh();
    return result;
  }

  /** The table's view as it stands, after a read or a step that brought none. */
  private async refresh(): Promise<void> {
    try {
      this.takeView(await this.commands.view());
    } catch {
      // the read's answer still counts; pacing waits for the next view
    }
  }

  setSpeed(speed: Speed): void {
    this.patch({ speed } as Partial<S>);
  }
}

/** Holds the live cash table and is the only sender of its play commands; asks the solver. */
export class CashSessionController extends TableController<GameView, CashSnapshot> {
  constructor(
    private client: CommandClient,
    deps: PlayDeps = {},
  ) {
    super(
      {
        view: null,
        config: null,
        busy: false,
        postflop: null,
        solving: false,
        solveStarted: null,
        solveError: null,
        speed: "Fast",
      },
      {
        act: (a) => client.heroAction(a),
        next: () => client.nextHand(),
        step: () => client.stepBot(),
        end: () => client.endSession(),
        view: () => client.getView(),
        read: (seat, guess) => client.submitRead(seat, guess),
        readCoarse: (seat, guess) => client.submitReadCoarse(seat, guess),
      },
      (v) => v.hero_to_act || v.hand_complete || v.to_act === null,
      (v) => v.stats.hands_played,
      deps,
    );
  }

  /** Also starts the solves of a postflop hero view; those of the last view go stale. */
  protected override takeView(view: GameView | null): void {
    const solve = view !== null && view.hero_to_act && !view.hand_complete && view.stage !== "Preflop";
    this.patch({ postflop: null, solving: solve, solveStarted: solve ? Date.now() : null, solveError: null });
    super.takeView(view);
    if (solve) void this.solve(view);
  }

  private async solve(view: GameView): Promise<void> {
    const live = () => this.state.get().view === view;
    let first: SolveOutput | null;
    try {
      first = await this.client.solvePostflop();
    } catch (failure) {
      // Shown on the card: a spot too large for this machine must say so, not look idle.
      if (live()) this.patch({ postflop: null, solving: false, solveError: failure_text(failure) });
      return;
    }
    if (!live()) return;
    this.patch({ postflop: first, solving: false });
    if (view.stage !== "Turn" && view.stage !== "River") return;
    try {
      const line = await this.client.solvePostflopLine();
      // A line solve that ran out of time does not push aside a spot answer the coach can use.
      if (live() && line !== null && (usable_answer(line) || !usable_answer(this.state.get().postflop)))
        this.patch({ postflop: markLineConditioned(line) });
    } catch {
      // the first answer stays
    }
  }

  /** Rejects with the backend's text when the session cannot start. */
  async start(config: TableConfig, heroSeat: number, difficulty: Difficulty): Promise<void> {
    this.patch({ config });
    this.takeView(await this.client.startSession(config, heroSeat, difficulty));
  }

  protected override clear(): void {
    this.patch({ config: null });
    super.clear();
  }
}

/** Holds the live tournament table; never asks the solver. */
export class TournamentController extends TableController<TournamentView, TournamentSnapshot> {
  constructor(
    private client: CommandClient,
    deps: PlayDeps = {},
  ) {
    super(
      { view: null, busy: false, speed: "Fast" },
      {
        act: (a) => client.tournamentAction(a),
        next: () => client.tournamentNextHand(),
        step: () => client.tournamentStepBot(),
        end: () => client.endTournament(),
        view: () => client.tournamentView(),
        read: (seat, guess) => client.tournamentSubmitRead(seat, guess),
        readCoarse: (seat, guess) => client.tournamentSubmitReadCoarse(seat, guess),
      },
      (v) => v.hero_to_act || v.hand_complete || v.to_act === null || v.hero_busted,
      (v) => v.hands_played,
      deps,
    );
  }

  async start(config: TournamentConfig, difficulty: Difficulty): Promise<void> {
    this.takeView(await this.client.startTournament(config, difficulty));
  }
}

/** Reads a controller's snapshot in React. */
export function useSnapshot<S>(c: { subscribe: (l: () => void) => () => void; snapshot: () => S }): S {
  return useSyncExternalStore(c.subscribe, c.snapshot, c.snapshot);
}

export interface Controllers {
  cash: CashSessionController;
  tournament: TournamentController;
  lab: LabController;
  drill: DrillController;
}

export function createControllers(client: CommandClient, deps: PlayDeps = {}): Controllers {
  return {
    cash: new CashSessionController(client, deps),
    tournament: new TournamentController(client, deps),
    lab: new LabController(client),
    drill: new DrillController(client),
  };
}
