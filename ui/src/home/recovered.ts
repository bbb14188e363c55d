// The notice of games a start stored after the program had stopped with them still open (killed,
// a crash, a power cut, or closed without saving): every hand kept on disk before that is now in
// the log.
import type { RecoveredGame } from "../commands/types";
import { chip_text_exact } from "../format/text";

const kLog: Record<RecoveredGame["game"], string> = {
  session: "Session Log",
  tournament: "Tournament Log",
};

/** "Your last session was still open when the program stopped. Its {n} hands are kept in the
 *  Session Log." ({n} grouped as the locale groups digits: 3,008; one hand: "Its 1 hand is kept …").
 *  `locale` undefined = the user's. */
export function recovered_text(g: RecoveredGame, locale?: string): string {
  const kept = g.hands === 1 ? "1 hand is" : `${chip_text_exact(g.hands, locale)} hands are`;
  return `Your last ${g.game} was still open when the program stopped. Its ${kept} kept in the ${kLog[g.game]}.`;
}

/** One line per stored game, in the order the backend stored them; none when nothing was recovered. */
export function recovered_lines(games: readonly RecoveredGame[], locale?: string): string[] {
  return games.map((g) => recovered_text(g, locale));
}
