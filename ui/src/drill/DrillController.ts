// The drill's state holder: created once by the root, kept while the page lives.
import type { CommandClient } from "../commands/client";
import type { DrillFormat, DrillQuestion, DrillResult, DrillStats, FreqBucket } from "../commands/types";
import { Store } from "../play/store";
import { merge_freq } from "../stats/lifetime";
import type { DrillSeats } from "./texts";

export interface DrillState {
  spot: DrillQuestion | null;
  result: DrillResult | null;
  stats: DrillStats | null;
  busy: boolean;
  format: DrillFormat;
  seats: DrillSeats;
}

type HistoryReads = Pick<
  CommandClient,
  "sessionHistory" | "lifetimeOverflow" | "tournamentHistory" | "tournamentLifetimeOverflow"
>;

/** Every stored frequency bucket, merged by situation and category in first-seen order; empty on any failure. */
export async function drill_bias_buckets(client: HistoryReads): Promise<FreqBucket[]> {
  let lists: FreqBucket[][];
  try {
    const [sessions, cash, tournaments, tourney] = await Promise.all([
      client.sessionHistory(),
      client.lifetimeOverflow(),
      client.tournamentHistory(),
      client.tournamentLifetimeOverflow(),
    ]);
    lists = [
      ...sessions.map((r) => r.summary?.freq ?? []),
      cash?.freq ?? [],
      ...tournaments.map((r) => r.summary?.freq ?? []),
      tourney?.freq ?? [],
    ];
  } catch {
    return [];
  }
  return merge_freq(lists);
}

export class DrillController {
  readonly state = new Store<DrillState>({
    spot: null,
    result: null,
    stats: null,
    busy: false,
    format: "Cash",
    seats: "mix",
  });
  private bias: FreqBucket[] = [];
  // What the requests read, so a change is used by the very next one.
  private format: DrillFormat = "Cash";
  private seats: DrillSeats = "mix";
  private nextInFlight = false;

  constructor(private client: CommandClient) {}

  private patch(p: Partial<DrillState>): void {
    this.state.set({ ...this.state.get(), ...p });
  }

  private deal(): Promise<DrillQuestion> {
    return this.client.drillNext(this.bias, this.format, this.seats === "mix" ? null : this.seats);
  }

  async start(): Promise<void> {
    this.patch({ busy: true });
    try {
      this.bias = await drill_bias_buckets(this.client);
      this.patch({ stats: await this.client.drillStats() });
      this.patch({ spot: await this.deal(), result: null });
    } catch {
      // The previous spot and result stay.
    } finally {
      this.patch({ busy: false });
    }
  }

  async answer(category: string): Promise<void> {
    const s = this.state.get();
    if (s.spot === null || s.result !== null || s.busy) return;
    const spot = s.spot;
    this.patch({ busy: true });
    try {
      const result = await this.client.drillAnswer(category, this.bias);
      // A reply for a spot that was replaced meanwhile grades nothing; its score is still the newest.
      if (this.state.get().spot === spot) this.patch({ result, stats: result.stats });
      else this.patch({ stats: result.stats });
    } catch {
      // Unanswered: the user can answer again.
    } finally {
      this.patch({ busy: false });
    }
  }

  async nextSpot(): Promise<void> {
    if (this.nextInFlight) return;
    this.nextInFlight = true;
    this.patch({ busy: true });
    try {
      this.patch({ spot: await this.deal(), result: null });
    } catch {
      // The current spot and result stay.
    } finally {
      this.nextInFlight = false;
      this.patch({ busy: false });
    }
  }

  async setFormat(format: DrillFormat): Promise<void> {
    if (format === this.format) return;
    this.format = format;
    this.patch({ format });
    await this.nextSpot();
  }

  async setSeats(seats: DrillSeats): Promise<void> {
    if (seats === this.seats) return;
    this.seats = seats;
    this.patch({ seats });
    await this.nextSpot();
  }

  async reset(): Promise<void> {
    try {
      this.patch({ stats: await this.client.drillReset() });
    } catch {
      // The score stays as it was.
    }
  }
}
