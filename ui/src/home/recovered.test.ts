import { describe, expect, it } from "vitest";
import { recovered_lines, recovered_text } from "./recovered";

describe("the notice of games stored after the program stopped", () => {
  it.each([
    [
      { game: "session", hands: 3008 },
      "Your last session was still open when the program stopped. Its 3,008 hands are kept in the Session Log.",
    ],
    [
      { game: "session", hands: 1234567 },
      "Your last session was still open when the program stopped. Its 1,234,567 hands are kept in the Session Log.",
    ],
    [
      { game: "session", hands: 999 },
      "Your last session was still open when the program stopped. Its 999 hands are kept in the Session Log.",
    ],
    [
      { game: "session", hands: 2 },
      "Your last session was still open when the program stopped. Its 2 hands are kept in the Session Log.",
    ],
    [
      { game: "session", hands: 1 },
      "Your last session was still open when the program stopped. Its 1 hand is kept in the Session Log.",
    ],
    [
      { game: "tournament", hands: 41 },
      "Your last tournament was still open when the program stopped. Its 41 hands are kept in the Tournament Log.",
    ],
  ] as const)("%j reads %s", (game, text) => {
    expect(recovered_text(game, "en-US")).toBe(text);
  });

  it("groups the digits as the locale does", () => {
    expect(recovered_text({ game: "tournament", hands: 3008 }, "de-DE")).toBe(
      "Your last tournament was still open when the program stopped. Its 3.008 hands are kept in the Tournament Log.",
    );
  });

  it("one line per game, none without a recovery", () => {
    expect(recovered_lines([])).toEqual([]);
    expect(
      recovered_lines(
        [
          { game: "session", hands: 5 },
          { game: "tournament", hands: 9 },
        ],
        "en-US",
      ),
    ).toEqual([
      "Your last session was still open when the program stopped. Its 5 hands are kept in the Session Log.",
      "Your last tournament was still open when the program stopped. Its 9 hands are kept in the Tournament Log.",
    ]);
  });
});
