// The play setup's choices, their defaults, and the start arguments they give.
import type { Difficulty, TableConfig, TournamentConfig } from "../commands/types";

export type GameType = "cash" | "tournament";
export interface Option<T> {
  label: string;
  value: T;
}

export const kGameTypes: Option<GameType>[] = [
  { label: "Cash game", value: "cash" },
  { label: "Tournament", value: "tournament" },
];
export const kPlayers: Option<number>[] = [6, 7, 8, 9, 10].map((n) => ({ label: String(n), value: n }));
export const kStakes: Option<{ sb: number; bb: number }>[] = [
  { label: "$1 / $2", value: { sb: 1, bb: 2 } },
  { label: "$2 / $5", value: { sb: 2, bb: 5 } },
  { label: "$5 / $10", value: { sb: 5, bb: 10 } },
];
export const kStacks: Option<number>[] = [50, 100, 200].map((bb) => ({ label: `${bb}bb`, value: bb }));
export const kRakePercents: Option<number>[] = [
  { label: "None", value: 0 },
  { label: "2.5%", value: 250 },
  { label: "5%", value: 500 },
];
export const kRakeCaps: Option<number>[] = [
  { label: "None", value: 0 },
  { label: "3bb", value: 3 },
  { label: "5bb", value: 5 },
];
export const kStraddles: Option<boolean>[] = [
  { label: "Off", value: false },
  { label: "UTG 2bb", value: true },
];
export const kFieldSizes: Option<number>[] = [9, 18, 27, 45, 90].map((n) => ({ label: String(n), value: n }));
export const kSkills: Option<Difficulty>[] = (["Easy", "Medium", "Hard"] as const).map((d) => ({ label: d, value: d }));

export const kSkillText: Record<Difficulty, string> = {
  Easy: "1/2 locals — loose, passive, exploitable",
  Medium: "2/5 regulars — solid, a few leaks",
  Hard: "Pros — tight, aggressive, near-GTO",
};

export interface SetupChoices {
  gameType: GameType;
  players: number;
  stakes: number; // index into kStakes
  stackBb: number;
  rakeBps: number;
  rakeCapBb: number;
  straddle: boolean;
  fieldSize: number;
  skill: Difficulty;
}

export const kDefaultChoices: SetupChoices = {
  gameType: "cash",
  players: 9,
  stakes: 0,
  stackBb: 100,
  rakeBps: 0,
  rakeCapBb: 0,
  straddle: false,
  fieldSize: 45,
  skill: "Medium",
};

/** The cash table's configuration, keys in the command's order; the hero sits in seat 0. */
export function cash_start_args(c: SetupChoices): { config: TableConfig; heroSeat: number; difficulty: Difficulty } {
  const { sb, bb } = kStakes[c.stakes]!.value;
  return {
    config: {
      num_seats: c.players,
      small_blind: sb,
      big_blind: bb,
      ante: 0,
      starting_stack: c.stackBb * bb,
      rake_bps: c.rakeBps,
      rake_cap: c.rakeCapBb * bb,
      straddle: c.straddle,
    },
    heroSeat: 0,
    difficulty: c.skill,
  };
}

/** Every tournament starts at 15,000 chips, nine to a table, 8-minute levels. */
export function tournament_start_args(c: SetupChoices): { config: TournamentConfig; difficulty: Difficulty } {
  return {
    config: { field_size: c.fieldSize, starting_stack: 15000, seats_per_table: 9, minutes_per_level: 8 },
    difficulty: c.skill,
  };
}

/** The places the payout structure pays: max(2, round(N × 0.15)), halves up. */
export const paid_places_shown = (field: number): number => Math.max(2, Math.floor((field * 15 + 50) / 100));

export const field_line = (field: number): string =>
  `${field} runners · 9-handed · 150bb start · moderately turbo · ~${paid_places_shown(field)} paid. ` +
  "Players move to your table as others bust; ICM + escalating blinds throughout.";
