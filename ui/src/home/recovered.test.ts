import { describe, expect, it } from "vitest";
import { recovered_lines, recovered_text } from "./recovered";

describe("the notice of games stored after the program ended", () => {
  it.each([
    [
      { game: "session", hands: 3008 },
      "Your last session ended with the program. Its 3008 hands are kept in the Session Log.",
    ],
    [
      { game: "session", hands: 2 },
      "Your last session ended with the program. Its 2 hands are kept in the Session Log.",
    ],
    [{ game: "session", hands: 1 }, "Your last session ended with the program. Its 1 hand is kept in the Session Log."],
    [
      { game: "tournament", hands: 41 },
      "Your last tournament ended with the program. Its 41 hands are kept in the Tournament Log.",
    ],
  ] as const)("%j reads %s", (game, text) => {
    expect(recovered_text(game)).toBe(text);
  });

  it("one line per game, none without a recovery", () => {
    expect(recovered_lines([])).toEqual([]);
    expect(
      recovered_lines([
        { game: "session", hands: 5 },
        { game: "tournament", hands: 9 },
      ]),
    ).toEqual([
      "Your last session ended with the program. Its 5 hands are kept in the Session Log.",
      "Your last tournament ended with the program. Its 9 hands are kept in the Tournament Log.",
    ]);
  });
});
