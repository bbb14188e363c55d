import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { tournamentView } from "../commands/preview";
import type { TournamentView } from "../commands/types";
import { finish_headline, level_line, ordinal_text, review_texts, stack_tone, status_items } from "./status";
import { TournamentFinishPanel, TournamentStatusStrip } from "./TournamentStatus";

const view = (over: Partial<TournamentView> = {}): TournamentView => ({ ...tournamentView(), ...over });
const item = (v: TournamentView, caption: string) => status_items(v, "en-US").find((i) => i.caption === caption);
const captions = (v: TournamentView) => status_items(v, "en-US").map((i) => i.caption);

describe("ordinal_text", () => {
  it.each([
    [1, "1st"],
    [2, "2nd"],
    [3, "3rd"],
    [4, "4th"],
    [11, "11th"],
    [12, "12th"],
    [13, "13th"],
    [21, "21st"],
    [22, "22nd"],
    [23, "23rd"],
    [101, "101st"],
    [111, "111th"],
    [112, "112th"],
    [213, "213th"],
    [0, "—"],
    [null, "—"],
    [undefined, "—"],
  ])("%s → %s", (place, text) => expect(ordinal_text(place)).toBe(text));
});

describe("status strip", () => {
  it.each([
    [100, 200, 0, "100/200"],
    [1500, 3000, 3000, "1.5k/3k (a3k)"],
    [15_000, 30_000, 30_000, "15k/30k (a30k)"],
  ])("level line %s/%s ante %s", (s, b, a, text) => expect(level_line(s, b, a)).toBe(text));

  it.each([
    [40, "good"],
    [39.9, "caution"],
    [15, "caution"],
    [14.9, "bad"],
  ])("stack tone at %s bb", (bb, t) => {
    expect(stack_tone(bb)).toBe(t);
    expect(item(view({ hero_stack_bb: bb }), "Your stack")!.tone).toBe(t);
  });

  it("the preview view, item by item", () => {
    expect(status_items(view(), "en-US").map((i) => [i.caption, i.value, i.tone, i.line])).toEqual([
      ["Level", "9", null, "700/1.4k (a1.4k)"],
      ["Players", "12", null, "of 45"],
      ["Bubble", "5 to the money", "caution", "7 paid"],
      ["Your stack", "16,800", "bad", "12 bb"],
      ["Avg stack", "56,250", null, "40 bb"],
      ["ICM equity", "4.12%", null, "of prizes"],
      ["Decision acc", "84%", null, "38 graded"],
      ["Biggest leak", "Calling jams too wide", "bad", "−3.4 bb spilled"],
      ["All-in luck", "+4 bb", "good", "3 all-ins · ran good"],
      ["Level up in", "5", null, "hands"],
    ]);
  });

  it.each([
    [{ in_the_money: true }, "In the money", "7 paid", "good", null],
    [{ near_bubble: false }, "Pre-money", "5 to the money", null, "7 paid"],
  ])("money item %#", (over, caption, value, t, line) => {
    expect(item(view(over), caption)).toEqual({ caption, value, tone: t, line });
  });

  it("ICM 12.35 %, accuracy green from 85, avg stack over a zero big blind", () => {
    expect(item(view({ hero_icm_share: 0.123456 }), "ICM equity")!.value).toBe("12.35%");
    expect(item(view({ decision_accuracy: 85 }), "Decision acc")!.tone).toBe("good");
    expect(item(view({ big_blind: 0, avg_stack: 5000 }), "Avg stack")!.line).toBe("5000 bb");
  });

  it.each([
    // The leak's own row, not the 6.1 bb total; a leak named without a row falls back to the total.
    [{}, "−3.4 bb spilled"],
    [
      {
        biggest_leak: "Push/fold",
        leaks: [{ category: "Push/fold", decisions: 9, mistakes: 2, ev_lost_bb: 1.1 }],
        ev_lost_bb: 1.4,
      },
      "−1.1 bb spilled",
    ],
    [{ biggest_leak: "Missed steals" }, "−1.8 bb spilled"],
    [{ biggest_leak: "Unlisted" }, "−6.1 bb spilled"],
  ])("biggest leak line %#", (over, line) => {
    expect(item(view(over as Partial<TournamentView>), "Biggest leak")!.line).toBe(line);
  });

  // The backend sends the field as it stands (after a bust, the players with chips): the strip's
  // players, players to the money and average are one count, not the hero taken off one of them.
  it.each([
    [{ hero_busted: true, players_remaining: 5, field_size: 9, finish_place: 7 }, "5", "of 9"],
    [{ hero_busted: true, players_remaining: 1, field_size: 9, finish_place: 2 }, "1", "of 9"],
    [{ hero_busted: false, players_remaining: 9, field_size: 9 }, "9", "of 9"],
    [{ hero_busted: false, players_remaining: 1, field_size: 9, finish_place: 1 }, "1", "of 9"],
  ])("players as the view counts them %#", (over, value, line) => {
    const got = item(view(over), "Players")!;
    expect([got.value, got.line]).toEqual([value, line]);
  });

  it("after a bust with villains busting too, players, bubble and average agree", () => {
    // 9 runners, 2 paid: the hero and a villain bust 7th in one hand, 5 left with 13,500.
    const v = view({
      hero_busted: true,
      finish_place: 7,
      field_size: 9,
      players_remaining: 5,
      paid_places: 2,
      players_to_money: 3,
      in_the_money: false,
      near_bubble: true,
      avg_stack: 2700,
      hero_stack: 0,
      hero_stack_bb: 0,
      big_blind: 300,
      seats: [],
    });
    expect(item(v, "Players")!.value).toBe("5");
    expect(item(v, "Bubble")).toMatchObject({ value: "3 to the money", line: "2 paid" });
    expect(item(v, "Avg stack")).toMatchObject({ value: "2,700", line: "9 bb" });
  });

  // One state, as the backend sends it: the deal's stack, bb, tone and share while the hand runs
  // (the hero's seat moves on the table meanwhile), the stacks the hand ended with from its end on.
  it.each([
    [
      "mid-hand, chips in the pot",
      { stack: 14_000, committed_street: 2800, committed_total: 2800 },
      {},
      ["16,800", "bad", "12 bb", "4.12%"],
    ],
    [
      "a bust hand's end",
      { stack: 0, committed_street: 0, committed_total: 16_800 },
      { hand_complete: true, hero_stack: 0, hero_stack_bb: 0, hero_icm_share: 0, icm_advice: null },
      ["0", "bad", "0 bb", "0.00%"],
    ],
    [
      "a won hand's end",
      { stack: 70_000, committed_street: 0, committed_total: 16_800 },
      { hand_complete: true, hero_stack: 70_000, hero_stack_bb: 50, hero_icm_share: 0.18345 },
      ["70,000", "good", "50 bb", "18.35%"],
    ],
    [
      "a lost pot's end",
      { stack: 11_200, committed_street: 0, committed_total: 5600 },
      { hand_complete: true, hero_stack: 11_200, hero_stack_bb: 8, hero_icm_share: 0.0291 },
      ["11,200", "bad", "8 bb", "2.91%"],
    ],
    [
      "a settled bust, no seat",
      null,
      { hero_busted: true, finish_place: 7, hero_stack: 0, hero_stack_bb: 0, hero_icm_share: 0 },
      ["0", "bad", "0 bb", "0.00%"],
    ],
  ])("your stack and ICM equity: %s", (_name, seat, over, [value, tone, line, share]) => {
    const base = view(over as Partial<TournamentView>);
    const seats = seat === null ? [] : base.seats.map((s) => (s.is_hero ? { ...s, ...seat } : s));
    const v = { ...base, seats };
    expect(item(v, "Your stack")).toEqual({ caption: "Your stack", value, tone, line });
    expect(item(v, "ICM equity")).toEqual({ caption: "ICM equity", value: share, tone: null, line: "of prizes" });
  });

  it("items hidden by their conditions", () => {
    const c = captions(
      view({ decisions_graded: 0, ev_lost_bb: 0.5, allin: { count: 0, expected_chips: 0, actual_chips: 0 } }),
    );
    expect(c).toEqual(["Level", "Players", "Bubble", "Your stack", "Avg stack", "ICM equity", "Level up in"]);
    expect(captions(view({ biggest_leak: null }))).not.toContain("Biggest leak");
    expect(captions(view({ ev_lost_bb: 0.51 }))).toContain("Biggest leak");
  });

  it.each([
    [1, 1000, "−2 bb", "bad", "1 all-in · ran bad"],
    [1, 0, "−2345 bb", "bad", "1 all-in · ran bad"],
    [2, 1000, "−2 bb", "bad", "2 all-ins · ran bad"],
  ])("all-in luck: count %s at big blind %s", (count, bb, value, t, line) => {
    const v = view({ big_blind: bb, allin: { count, expected_chips: 10_000, actual_chips: 7655 } });
    expect(item(v, "All-in luck")).toEqual({ caption: "All-in luck", value, tone: t, line });
    expect(review_texts(v).allin).toEqual({
      left: `All-in EV · ${line.split(" · ")[0]}`,
      right: `${value.replace("−", "-")} below expectation`,
      tone: "bad",
    });
  });

  it("even all-ins ran good", () => {
    const v = view({ allin: { count: 1, expected_chips: 500, actual_chips: 500 } });
    expect(item(v, "All-in luck")).toMatchObject({ value: "0 bb", tone: null, line: "1 all-in · ran good" });
    expect(review_texts(v).allin).toMatchObject({ right: "0 bb above expectation", tone: "neutral" });
  });

  it.each([
    // actual − expected in chips at big blind 1,000: a luck that rounds to 0 is no loss.
    [-400, "0 bb", null, "ran good", "0 bb above expectation", "neutral"],
    [-499, "0 bb", null, "ran good", "0 bb above expectation", "neutral"],
    [-500, "−1 bb", "bad", "ran bad", "-1 bb below expectation", "bad"],
    [400, "0 bb", null, "ran good", "0 bb above expectation", "neutral"],
    [1500, "+2 bb", "good", "ran good", "+2 bb above expectation", "good"],
  ])("an all-in luck of %i chips reads %s", (diff, value, t, word, right, reviewTone) => {
    const v = view({ big_blind: 1000, allin: { count: 1, expected_chips: 5000, actual_chips: 5000 + diff } });
    expect(item(v, "All-in luck")).toMatchObject({ value, tone: t, line: `1 all-in · ${word}` });
    expect(review_texts(v).allin).toMatchObject({ right, tone: reviewTone });
  });

  it("draws every item with its caption, value and line", () => {
    render(<TournamentStatusStrip view={view()} />);
    expect(screen.getByTestId("tournament-strip").children).toHaveLength(10);
    expect(screen.getByText("16,800")).toHaveClass("text-bad");
  });
});

describe("finish and review", () => {
  it.each([
    [{ hero_busted: true, finish_place: 12 }, "Busted — finished 12th", false],
    [{ hero_busted: true, finish_place: 22 }, "Busted — finished 22nd", false],
    [{ hero_busted: true, finish_place: null }, "Busted — finished —", false],
    [{ hero_busted: false, players_remaining: 1, finish_place: 1 }, "🏆 You won the tournament!", true],
  ])("headline %#", (over, text, won) => expect(finish_headline(view(over))).toEqual({ text, won }));

  it.each([
    // graded decisions, hands to the next level → the review's count, the strip's last line
    [1, 1, "1 decision · 84% GTO", "hand"],
    [2, 2, "2 decisions · 84% GTO", "hands"],
    [38, 0, "38 decisions · 84% GTO", "hands"],
  ])("%i graded, %i hands to the level: singular and plural", (graded, toLevel, right, line) => {
    const v = view({ decisions_graded: graded, hands_until_level_up: toLevel });
    expect(review_texts(v).right).toBe(right);
    expect(item(v, "Level up in")).toMatchObject({ value: String(toLevel), line });
    expect(item(v, "Decision acc")!.line).toBe(`${graded} graded`);
  });

  it("the review's texts over the preview view", () => {
    expect(review_texts(view())).toEqual({
      right: "38 decisions · 84% GTO",
      leak: "Calling jams too wide · −3.4 bb of −6.1 bb spilled in all",
      leaks: [
        { category: "Calling jams too wide", spots: "4", misplays: "2", lost: "−3.4" },
        { category: "Missed steals", spots: "6", misplays: "2", lost: "−1.8" },
        { category: "Limping short", spots: "3", misplays: "1", lost: "−0.9" },
      ],
      regimes: [
        { category: "Off the bubble", acc: "91%", tone: "good", rest: " · 22 spots · −1.9 bb" },
        { category: "Bubble pressure", acc: "75%", tone: "caution", rest: " · 12 spots · −3.6 bb" },
        { category: "Pay-jump / high ICM", acc: "75%", tone: "caution", rest: " · 4 spots · −0.6 bb" },
      ],
      allin: { left: "All-in EV · 3 all-ins", right: "+4 bb above expectation", tone: "good" },
    });
  });

  it.each([
    // The leak's own loss first, the total after it; one figure where the two read the same.
    [{}, "Calling jams too wide · −3.4 bb of −6.1 bb spilled in all"],
    [
      {
        biggest_leak: "Postflop call/fold",
        leaks: [
          { category: "Postflop call/fold", decisions: 20, mistakes: 9, ev_lost_bb: 12.2 },
          { category: "Push/fold", decisions: 8, mistakes: 2, ev_lost_bb: 2.4 },
        ],
        ev_lost_bb: 14.6,
      },
      "Postflop call/fold · −12.2 bb of −14.6 bb spilled in all",
    ],
    [
      {
        biggest_leak: "Push/fold",
        leaks: [{ category: "Push/fold", decisions: 9, mistakes: 2, ev_lost_bb: 1.1 }],
        ev_lost_bb: 1.1,
      },
      "Push/fold · −1.1 bb spilled",
    ],
    [
      {
        biggest_leak: "Push/fold",
        leaks: [
          { category: "Push/fold", decisions: 9, mistakes: 2, ev_lost_bb: 1.12 },
          { category: "Preflop open", decisions: 9, mistakes: 1, ev_lost_bb: 0.02 },
        ],
        ev_lost_bb: 1.14,
      },
      "Push/fold · −1.1 bb spilled",
    ],
    [{ biggest_leak: "Unlisted" }, "Unlisted · −6.1 bb spilled"],
  ])("the review's leak box %#", (over, text) => {
    expect(review_texts(view(over as Partial<TournamentView>)).leak).toBe(text);
  });

  it.each([
    [{ ev_lost_bb: 0.5 }, "leak", null],
    [
      { leaks: [{ category: "Push/fold", decisions: 3, mistakes: 0, ev_lost_bb: 0.05 }] },
      "leaks",
      [{ category: "Push/fold", spots: "3", misplays: "0", lost: null }],
    ],
    [{ regime_stats: [{ category: "Off the bubble", decisions: 5, mistakes: 1, ev_lost_bb: 0 }] }, "regimes", null],
    [
      {
        regime_stats: [
          { category: "A", decisions: 10, mistakes: 3, ev_lost_bb: 0.06 },
          { category: "B", decisions: 0, mistakes: 0, ev_lost_bb: 0 },
          { category: "C", decisions: 1, mistakes: 0, ev_lost_bb: 0 },
        ],
      },
      "regimes",
      [
        { category: "A", acc: "70%", tone: "caution", rest: " · 10 spots · −0.1 bb" },
        { category: "B", acc: "0%", tone: "bad", rest: " · 0 spots" },
        { category: "C", acc: "100%", tone: "good", rest: " · 1 spot" },
      ],
    ],
  ])("review part %#", (over, key, value) => {
    expect(review_texts(view(over as Partial<TournamentView>))[key as "leak"]).toEqual(value);
  });

  it("draws nothing without a view; no review without graded decisions; the button exits", async () => {
    const { container, rerender } = render(<TournamentFinishPanel view={null} onExit={vi.fn()} />);
    expect(container.innerHTML).toBe("");
    const onExit = vi.fn();
    rerender(
      <TournamentFinishPanel
        view={view({ hero_busted: true, finish_place: 9, decisions_graded: 0 })}
        onExit={onExit}
      />,
    );
    expect(screen.getByTestId("finish-headline").textContent).toBe("Busted — finished 9th");
    expect(screen.queryByTestId("tournament-review")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Back to setup →" }));
    expect(onExit).toHaveBeenCalledOnce();
    rerender(<TournamentFinishPanel view={view({ hero_busted: true, finish_place: 9 })} onExit={onExit} />);
    expect(screen.getByTestId("tournament-review").textContent).toContain(
      "Your tournament, reviewed38 decisions · 84% GTO",
    );
    expect(screen.getByTestId("review-leaks").querySelectorAll("tbody tr")).toHaveLength(3);
  });
});
