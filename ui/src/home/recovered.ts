// The notice of games a start stored after the program had ended under them (killed, a crash,
// a power cut): every hand finished before that was kept, and now is in the log.
import type { RecoveredGame } from "../commands/types";

const kLog: Record<RecoveredGame["game"], string> = {
  session: "Session Log",
  tournament: "Tournament Log",
};

/** "Your last session ended with the program. Its {n} hands are kept in the Session Log." (one
 *  hand: "Its 1 hand is kept …") */
export function recovered_text(g: RecoveredGame): string {
  const kept = g.hands === 1 ? "1 hand is" : `${g.hands} hands are`;
  return `Your last ${g.game} ended with the program. Its ${kept} kept in the ${kLog[g.game]}.`;
}

/** One line per stored game, in the order the backend stored them; none when nothing was recovered. */
export function recovered_lines(games: readonly RecoveredGame[]): string[] {
  return games.map(recovered_text);
}
