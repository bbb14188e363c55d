// The four play controllers the application root owns for the life of the page. For now they
// hold what the root needs (start, end, the current view); the table screens extend them.
import type { CommandClient } from "../commands/client";
import type {
  Difficulty, DrillQuestion, GameView, LabDeal, TableConfig, TournamentConfig, TournamentView,
} from "../commands/types";
import { failureText, Store } from "./store";

export interface LabSpec {
  config: TableConfig;
  heroSeat: number;
  button: number;
  stacks: number[];
  deal: LabDeal;
}

export class CashSessionController {
  readonly view = new Store<GameView | null>(null);
  readonly config = new Store<TableConfig | null>(null);
  private nextInFlight = false;
  constructor(private client: CommandClient) {}

  /** Rejects with the backend's text when the session cannot start. */
  async start(config: TableConfig, heroSeat: number, difficulty: Difficulty): Promise<void> {
    this.config.set(config);
    this.view.set(await this.client.startSession(config, heroSeat, difficulty));
  }

  async next(): Promise<void> {
    if (this.nextInFlight) return;
    this.nextInFlight = true;
    try {
      this.view.set(await this.client.nextHand());
    } catch {
      // The table keeps its last view; the next click or timer tries again.
    } finally {
      this.nextInFlight = false;
    }
  }

  async end(): Promise<void> {
    await this.client.endSession().catch(() => {});
    this.view.set(null);
    this.config.set(null);
  }
}

export class TournamentController {
  readonly view = new Store<TournamentView | null>(null);
  constructor(private client: CommandClient) {}

  async start(config: TournamentConfig, difficulty: Difficulty): Promise<void> {
    this.view.set(await this.client.startTournament(config, difficulty));
  }

  async end(): Promise<void> {
    await this.client.endTournament().catch(() => {});
    this.view.set(null);
  }
}

export class LabController {
  readonly view = new Store<GameView | null>(null);
  constructor(private client: CommandClient) {}

  /** Starts the spec; answers the refusal's text, or null once the hand is dealt. */
  async start(spec: LabSpec): Promise<string | null> {
    try {
      this.view.set(await this.client.startLab(spec.config, spec.heroSeat, spec.button, spec.stacks, spec.deal));
      return null;
    } catch (failure) {
      return failureText(failure);
    }
  }

  async end(): Promise<void> {
    await this.client.endLab().catch(() => {});
    this.view.set(null);
  }
}

export class DrillController {
  readonly question = new Store<DrillQuestion | null>(null);
  constructor(private client: CommandClient) {}

  async start(): Promise<void> {
    try {
      this.question.set(await this.client.drillNext());
    } catch {
      // The drill screen keeps its waiting line.
    }
  }
}

export interface Controllers {
  cash: CashSessionController;
  tournament: TournamentController;
  lab: LabController;
  drill: DrillController;
}

export function createControllers(client: CommandClient): Controllers {
  return {
    cash: new CashSessionController(client),
    tournament: new TournamentController(client),
    lab: new LabController(client),
    drill: new DrillController(client),
  };
}
