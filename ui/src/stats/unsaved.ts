// Whether a game the player just ended reached the history, and the notice when it did not.
// The end commands answer the stored list, newest first; the game's record is its head. An end
// that fails has stored nothing and left the game live: the table stays, with the reason.

export type EndedGame = "session" | "tournament";

export const kNotSaved: Record<EndedGame, string> = {
  session: "This session could not be saved to your history.",
  tournament: "This tournament could not be saved to your history.",
};

/** What the list needs to show for the check: a record's time and its hands. */
export interface StoredHead {
  ts_ms: number;
  summary: { hands_played: number };
}

/** What ending a table came to. */
export interface EndOutcome {
  /** Hands played in the game as its last view showed them. */
  hands: number;
  /** The page's clock when the end was sent, in ms since the epoch. */
  sentAt: number;
  /** The stored list the end answered, or null when the command failed. */
  list: readonly StoredHead[] | null;
  /** The failure text of the command, when it failed. */
  failure: string | null;
}

export interface UnsavedNotice {
  game: EndedGame;
  text: string;
  reason: string | null;
}

/** The backend stamps the record after the end was sent, on the same clock; the page's timer may be coarser. */
export const kClockSlackMs = 1000;

/** The list's head is the ended game's record: stamped since the end was sent, with at least its hands. */
export function stored_at_head(o: EndOutcome): boolean {
  const head = o.list?.[0];
  return head !== undefined && head.ts_ms + kClockSlackMs >= o.sentAt && head.summary.hands_played >= o.hands;
}

/** The notice for an ended game with hands played whose record is not at the list's head; else null. */
export function unsaved_notice(game: EndedGame, o: EndOutcome): UnsavedNotice | null {
  if (o.hands <= 0 || stored_at_head(o)) return null;
  return { game, text: kNotSaved[game], reason: o.failure };
}

export const kKeptOpen: Record<EndedGame, string> = {
  session: "This session could not be saved. It stays open, so nothing is lost.",
  tournament: "This tournament could not be saved. It stays open, so nothing is lost.",
};

/** A failed end, shown at the table with the backend's reason and a way to try again. */
export interface EndFailure {
  game: EndedGame;
  text: string;
  reason: string;
}

/** The failure of an end that failed; null when it answered. */
export function end_failure(game: EndedGame, o: EndOutcome): EndFailure | null {
  if (o.failure === null) return null;
  return { game, text: kKeptOpen[game], reason: o.failure };
}

export const kNotKept: Record<EndedGame, string> = {
  session:
    "This session's last hand could not be kept on disk. If the program stops before a hand is kept again, the hands since are lost.",
  tournament:
    "This tournament's last hand could not be kept on disk. If the program stops before a hand is kept again, the hands since are lost.",
};

/** The band of a table whose last keep failed (the view's `keep_failed`, the backend's reason);
 *  null while keeps work or once the player has hidden it. */
export function keep_failure(
  game: EndedGame,
  view: { keep_failed?: string } | null,
  hidden: boolean,
): EndFailure | null {
  const reason = view?.keep_failed;
  if (reason === undefined || hidden) return null;
  return { game, text: kNotKept[game], reason };
}
