import { describe, expect, it } from "vitest";
import { tournamentHistory, zeroTourneyOverflow } from "../commands/preview";
import type { TournamentRecord } from "../commands/types";
import {
  deep_run_place,
  distribution_segments,
  finish_distribution,
  is_final_table,
  lifetime_tournament_totals,
  tournament_row_texts,
  tournament_tag,
  tournament_tiles,
} from "./tournamentLog";

const base = tournamentHistory()[1]!;
const tour = (over: Partial<TournamentRecord["summary"]>): TournamentRecord => ({
  ...base,
  summary: {
    ...base.summary,
    field_size: 45,
    finish_place: 20,
    completed: true,
    won: false,
    in_the_money: false,
    cash_buyins: 0,
    ...over,
  },
});

describe("lifetime_tournament_totals", () => {
  it("4.5, 0 and 0 buy-ins: +1.5 net, +50% ROI, small sample", () => {
    const t = lifetime_tournament_totals([tour({ cash_buyins: 4.5, in_the_money: true }), tour({}), tour({})], null);
    expect([t.n, t.netBuyins, t.roiPct]).toEqual([3, 1.5, 50]);
    const tiles = tournament_tiles(t);
    expect(tiles[2]).toEqual(["ROI", "+50%", "small sample", "good"]);
    expect(tiles[3]).toEqual(["Net", "+1.5", "buy-ins", "good"]);
  });
  it.each([
    [45, 5],
    [9, 1],
    [5, 1],
    [100, 10],
    [101, 11],
  ])("a field of %i: deep runs to place %i", (field, place) => expect(deep_run_place(field)).toBe(place));
  it("a win in a field of 45 is a win, a final table and a deep run; in the distribution only won", () => {
    const list = [tour({ won: true, finish_place: 1, in_the_money: true, cash_buyins: 13 })];
    const t = lifetime_tournament_totals(list, null);
    expect([t.wins, t.finalTables, t.deepRuns, t.cashes]).toEqual([1, 1, 1, 1]);
    expect(finish_distribution(list, null)).toEqual({ won: 1, ft: 0, itm: 0, bust: 0, total: 1 });
  });
  it("the distribution's classes in order: 5th ITM is a final table, 12th ITM is in the money", () => {
    const list = [
      tour({ finish_place: 5, in_the_money: true }),
      tour({ finish_place: 12, in_the_money: true }),
      tour({ finish_place: 30 }),
      tour({ completed: false, finish_place: 2 }),
    ];
    const over = { ...zeroTourneyOverflow(), completed: 10, dist_won: 1, dist_ft: 2, dist_itm: 3, dist_bust: 4 };
    expect(finish_distribution(list, null)).toEqual({ won: 0, ft: 1, itm: 1, bust: 1, total: 3 });
    expect(finish_distribution(list, over)).toEqual({ won: 1, ft: 3, itm: 4, bust: 5, total: 13 });
    expect(
      distribution_segments({ won: 1, ft: 1, itm: 1, bust: 1, total: 4 }).map((s) => [s.width, s.title, s.legend]),
    ).toEqual([
      [25, "1 win", "1 win"],
      [25, "1 final table", "1 final table"],
      [25, "1 in the money", "1 ITM"],
      [25, "1 out of the money", "1 out of money"],
    ]);
  });
  it.each([
    // field, place, in the money → class; a field of one table has no final table to reach.
    // The last column: the final tables the tiles count.
    [9, 9, false, "bust", 0],
    [9, 2, true, "itm", 0],
    [9, 1, true, "won", 0],
    [6, 5, false, "bust", 0],
    [10, 9, false, "ft", 1],
    [10, 10, false, "bust", 0],
    [45, 9, false, "ft", 1],
    [45, 10, true, "itm", 0],
    [45, 1, true, "won", 1],
  ])("a field of %i, place %i, in the money %s: %s", (field, place, itm, cls, tables) => {
    const rec = tour({ field_size: field, finish_place: place, in_the_money: itm, won: place === 1 });
    const d = finish_distribution([rec], null);
    expect({ won: d.won, ft: d.ft, itm: d.itm, bust: d.bust }).toEqual({ won: 0, ft: 0, itm: 0, bust: 0, [cls]: 1 });
    expect(lifetime_tournament_totals([rec], null).finalTables).toBe(tables);
    expect(is_final_table(rec.summary)).toBe(cls === "ft" || (cls === "won" && tables === 1));
  });
  it.each([
    [0, "0 cashes", "0 deep runs"],
    [1, "1 cash", "1 deep run"],
    [2, "2 cashes", "2 deep runs"],
  ])("%i cashes and deep runs, singular and plural", (k, cashes, deep) => {
    const list = Array.from({ length: k }, () => tour({ finish_place: 2, in_the_money: true }));
    const tiles = tournament_tiles(lifetime_tournament_totals([...list, tour({})], null));
    expect([tiles[1]![2], tiles[5]![2]]).toEqual([cashes, deep]);
  });
  it("a tournament left early counts only its hands and preflop decisions", () => {
    const list = [
      tour({ completed: false, hands_played: 40, pf_decisions: 10, pf_accuracy: 80 }),
      tour({ hands_played: 10, pf_decisions: 10, pf_accuracy: 60 }),
    ];
    const t = lifetime_tournament_totals(list, null);
    expect([t.n, t.hands, t.pfAccuracy, t.avgFinishPct]).toEqual([1, 50, 70, (100 * 20) / 45]);
  });
  // A rate over nothing is "—" in the neutral colour: a 0% average finish would read as the best
  // finish there is, a 0% push/fold accuracy as every spot missed.
  const left = (hands: number, pf: number, acc = 0) =>
    tour({ completed: false, finish_place: 45, hands_played: hands, pf_decisions: pf, pf_accuracy: acc });
  type Shown = [value: string, line: string, tone: string | null];
  // The tiles with no finished tournament: counts of 0, "—" for every rate.
  const unrated = (hands: string, pf: [string, string | null] = ["—", null]): Shown[] => [
    ["0", hands, null],
    ["—", "0 cashes", null],
    ["—", "small sample", null],
    ["0.0", "buy-ins", null],
    ["—", "of field (lower better)", null],
    ["0 · 0", "0 deep runs", null],
    [pf[0], "vs Nash+ICM", pf[1]],
    ["—", "top 10% of field", null],
  ];
  it.each<[string, TournamentRecord[], ReturnType<typeof zeroTourneyOverflow> | null, Shown[]]>([
    ["no tournament, no aggregate", [], null, unrated("0 hands")],
    [
      "one left at hand 8 with no push/fold spot, an empty aggregate",
      [left(8, 0)],
      zeroTourneyOverflow(),
      unrated("8 hands"),
    ],
    [
      "two left early, one hand and four push/fold spots at 25%",
      [left(1, 0), left(0, 4, 25)],
      null,
      unrated("1 hand", ["25%", "bad"]),
    ],
    [
      // 45th of 45 and a win, then one left: the finished two make every rate, the left one its hands.
      "a last place, a win and one left early",
      [
        tour({ finish_place: 45, hands_played: 30, pf_decisions: 0 }),
        tour({ finish_place: 1, won: true, in_the_money: true, cash_buyins: 13, hands_played: 90, pf_decisions: 0 }),
        left(8, 0),
      ],
      null,
      [
        ["2", "128 hands", null],
        ["50%", "1 cash", "good"],
        ["+550%", "small sample", "good"],
        ["+11.0", "buy-ins", "good"],
        // (100% + 2.2%) / 2
        ["51%", "of field (lower better)", null],
        ["1 · 1", "1 deep run", null],
        ["—", "vs Nash+ICM", null],
        ["50%", "top 10% of field", null],
      ],
    ],
  ])("%s", (_, list, over, tiles) => {
    const shown = tournament_tiles(lifetime_tournament_totals(list, over)).map((x) => [x[1], x[2], x[3]]);
    expect(shown).toEqual(tiles);
    expect(finish_distribution(list, over).total).toBe(list.filter((r) => r.summary.completed).length);
  });
  it("an aggregate alone makes the rates: no stored tournament, 30 finished before", () => {
    const over = { ...zeroTourneyOverflow(), completed: 30, itm: 3, finish_place_pct_sum: 1500, pf_decisions: 0 };
    const t = lifetime_tournament_totals([], over);
    expect([t.itmPct, t.avgFinishPct, t.deepRunPct, t.roiPct, t.pfAccuracy]).toEqual([10, 50, 0, -100, null]);
  });
  it("adds the aggregate", () => {
    const over = {
      ...zeroTourneyOverflow(),
      completed: 29,
      itm: 5,
      wins: 1,
      final_tables: 3,
      deep_runs: 2,
      cash_buyins_sum: 20,
      finish_place_pct_sum: 1500,
      pf_decisions: 100,
      pf_correct: 90,
      hands_played: 1000,
    };
    const t = lifetime_tournament_totals(
      [tour({ finish_place: 9, field_size: 90, in_the_money: true, cash_buyins: 10, pf_decisions: 0 })],
      over,
    );
    expect([t.n, t.cashes, t.wins, t.finalTables, t.deepRuns, t.netBuyins, t.pfAccuracy]).toEqual([
      30, 6, 1, 4, 3, 0, 90,
    ]);
    expect([t.itmPct, t.avgFinishPct, t.deepRunPct]).toEqual([20, 1510 / 30, 10]);
    expect(tournament_tiles(t).map((x) => [x[1], x[2], x[3]])).toEqual([
      ["30", `${44 + 1000} hands`, null],
      ["20%", "6 cashes", "good"],
      ["0%", "per buy-in", null],
      ["0.0", "buy-ins", null],
      ["50%", "of field (lower better)", null],
      ["1 · 4", "3 deep runs", null],
      ["90%", "vs Nash+ICM", "good"],
      ["10%", "top 10% of field", null],
    ]);
  });
});

describe("tournament rows", () => {
  it.each<[Partial<TournamentRecord["summary"]>, string]>([
    [{ won: true, in_the_money: true }, "WON"],
    [{ in_the_money: true }, "ITM"],
    [{}, "OUT"],
    [{ completed: false }, "LEFT"],
  ])("tag of %j is %s", (over, tag) => expect(tournament_tag(tour(over).summary)[0]).toBe(tag));
  it.each([
    // hands, players still in, field → the row's finish
    [8, 45, 45, "left after 8 hands · 45 of 45 still in"],
    [1, 9, 9, "left after 1 hand · 9 of 9 still in"],
    [40, 30, 45, "left after 40 hands · 30 of 45 still in"],
  ])(
    "left after %i hands with %i of %i still in: no ROI, what happened, the hands once",
    (hands, place, field, text) => {
      const s = tour({ completed: false, finish_place: place, field_size: field, hands_played: hands }).summary;
      const t = tournament_row_texts(s);
      expect([t.finish, t.hands, t.roi]).toEqual([{ text, title: "players still in / field" }, null, null]);
      expect(tournament_tag(s)).toEqual(["LEFT", "text-muted"]);
    },
  );
  it("finish, cash, accuracy and the stack journey", () => {
    const t = tournament_row_texts(
      tour({
        finish_place: 4,
        in_the_money: true,
        cash_buyins: 3.3,
        roi_pct: 230,
        finish_pct: 93.18,
        levels_reached: 6,
        pf_decisions: 5,
        pf_accuracy: 86.6,
        start_stack_bb: 150,
        peak_stack_bb: 145.5,
        final_stack_bb: 0,
        hands_played: 70,
      }).summary,
    );
    expect([t.finish, t.hands, t.roi, t.details, t.journey]).toEqual([
      { text: "4 / 45", title: "finish / field" },
      "70h",
      { text: "+230%", tone: "good" },
      [
        ["Beat field", "93%"],
        ["Cash", "3.30 buy-ins"],
        ["Levels", "6"],
        ["P/F acc", "87%"],
      ],
      { start: "start 150", peak: "peak 146", final: "final 0", finalBad: true },
    ]);
    const out = tournament_row_texts(tour({ pf_decisions: 0, roi_pct: -100 }).summary);
    expect([out.details[1], out.details[3], out.roi]).toEqual([
      ["Cash", "—"],
      ["P/F acc", "—"],
      { text: "−100%", tone: "bad" },
    ]);
  });
});
