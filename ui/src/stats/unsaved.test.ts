import { describe, expect, it } from "vitest";
import {
  end_failure,
  kClockSlackMs,
  keep_failure,
  kKeptOpen,
  kNotSaved,
  stored_at_head,
  unsaved_notice,
  type EndOutcome,
} from "./unsaved";

const sent = 1_800_000_000_000;
const rec = (ts_ms: number, hands_played: number) => ({ ts_ms, summary: { hands_played } });
const outcome = (over: Partial<EndOutcome>): EndOutcome => ({
  hands: 12,
  sentAt: sent,
  list: [],
  failure: null,
  ...over,
});

describe("the ended game's record at the head", () => {
  it.each<[string, Partial<EndOutcome>, boolean]>([
    ["stamped after the end, same hands", { list: [rec(sent + 3, 12), rec(sent - 60_000, 12)] }, true],
    ["stamped in the same millisecond", { list: [rec(sent, 12)] }, true],
    ["the page's timer a second ahead", { list: [rec(sent - kClockSlackMs, 12)] }, true],
    ["older than the slack: a previous game", { list: [rec(sent - kClockSlackMs - 1, 12)] }, false],
    ["more hands than the last view (a step in flight)", { list: [rec(sent + 3, 13)] }, true],
    ["fewer hands: another game's record", { list: [rec(sent + 3, 11)] }, false],
    ["only in second place", { list: [rec(sent - 90_000, 30), rec(sent + 3, 12)] }, false],
    ["empty list", { list: [] }, false],
    ["the command failed", { list: null, failure: "boom" }, false],
  ])("%s", (_what, over, want) => {
    expect(stored_at_head(outcome(over))).toBe(want);
  });
});

describe("the notice", () => {
  it.each<[string, "session" | "tournament", Partial<EndOutcome>, ReturnType<typeof unsaved_notice>]>([
    ["stored: none", "session", { list: [rec(sent + 1, 12)] }, null],
    ["no hand played: none", "session", { hands: 0, list: [] }, null],
    ["no hand played and a failure: none", "tournament", { hands: 0, list: null, failure: "boom" }, null],
    [
      "a session missing from the list",
      "session",
      { list: [rec(sent - 86_400_000, 40)] },
      { game: "session", text: "This session could not be saved to your history.", reason: null },
    ],
    [
      "a tournament missing from the list",
      "tournament",
      { list: [] },
      { game: "tournament", text: "This tournament could not be saved to your history.", reason: null },
    ],
    [
      "the end failed: its text is the reason",
      "session",
      { list: null, failure: "Command end_session not found" },
      {
        game: "session",
        text: "This session could not be saved to your history.",
        reason: "Command end_session not found",
      },
    ],
  ])("%s", (_what, game, over, want) => {
    expect(unsaved_notice(game, outcome(over))).toEqual(want);
  });

  it("has the two texts exactly", () => {
    expect(kNotSaved).toEqual({
      session: "This session could not be saved to your history.",
      tournament: "This tournament could not be saved to your history.",
    });
  });
});

describe("a failed end", () => {
  it.each<[string, "session" | "tournament", Partial<EndOutcome>, ReturnType<typeof end_failure>]>([
    ["answered: none", "session", { list: [] }, null],
    [
      "failed: the game stays, with the reason",
      "session",
      { list: null, failure: "could not store the session: disk full" },
      {
        game: "session",
        text: "This session could not be saved. It stays open, so nothing is lost.",
        reason: "could not store the session: disk full",
      },
    ],
    [
      "failed with no hand played: still live, still told",
      "tournament",
      { hands: 0, list: null, failure: "boom" },
      {
        game: "tournament",
        text: "This tournament could not be saved. It stays open, so nothing is lost.",
        reason: "boom",
      },
    ],
  ])("%s", (_what, game, over, want) => {
    expect(end_failure(game, outcome(over))).toEqual(want);
  });

  it("has the two texts exactly", () => {
    expect(kKeptOpen).toEqual({
      session: "This session could not be saved. It stays open, so nothing is lost.",
      tournament: "This tournament could not be saved. It stays open, so nothing is lost.",
    });
  });
});

describe("the band of a keep that failed", () => {
  const reason = "cannot write /data/kept-session-1-2-ab.json.tmp-x: No space left on device";
  it.each<
    [string, "session" | "tournament", { keep_failed?: string } | null, boolean, ReturnType<typeof keep_failure>]
  >([
    ["keeps work", "session", {}, false, null],
    ["no table", "session", null, false, null],
    [
      "failing",
      "session",
      { keep_failed: reason },
      false,
      {
        game: "session",
        text: "This session's last hand could not be kept on disk. If the program stops before a hand is kept again, the hands since are lost.",
        reason,
      },
    ],
    [
      "the tournament's",
      "tournament",
      { keep_failed: reason },
      false,
      {
        game: "tournament",
        text: "This tournament's last hand could not be kept on disk. If the program stops before a hand is kept again, the hands since are lost.",
        reason,
      },
    ],
    ["hidden by the player", "session", { keep_failed: reason }, true, null],
  ])("%s", (_what, game, view, hidden, want) => {
    expect(keep_failure(game, view, hidden)).toEqual(want);
  });
});
