import type { Difficulty, TableConfig, TournamentConfig } from "../commands/types";
import { Placeholder, PrimaryButton } from "../ui/Placeholder";

// The card's defaults until its choices are built: 9 players at $1 / $2 with 100bb, no rake,
// no straddle; a 45-runner tournament; "Medium" opponents.
export const kDefaultTableConfig: TableConfig = {
  num_seats: 9, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200, rake_bps: 0, rake_cap: 0, straddle: false,
};
export const kDefaultTournamentConfig: TournamentConfig = {
  field_size: 45, starting_stack: 15000, seats_per_table: 9, minutes_per_level: 8,
};

export function PlaySetup({
  onStartCash, onStartTournament, error,
}: {
  onStartCash: (config: TableConfig, heroSeat: number, difficulty: Difficulty) => void;
  onStartTournament: (config: TournamentConfig, difficulty: Difficulty) => void;
  error: string | null;
}) {
  return (
    <Placeholder title="Veldrin · No-Limit Hold'em" line="Configure your table, then play with live coaching.">
      <PrimaryButton onClick={() => onStartCash({ ...kDefaultTableConfig }, 0, "Medium")}>Sit down →</PrimaryButton>
      <PrimaryButton onClick={() => onStartTournament({ ...kDefaultTournamentConfig }, "Medium")}>Register →</PrimaryButton>
      {error !== null && (
        <p role="alert" className="text-sm text-bad">
          {error}
        </p>
      )}
    </Placeholder>
  );
}
