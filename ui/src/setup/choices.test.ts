import { describe, expect, it } from "vitest";
import {
  cash_start_args,
  field_line,
  kDefaultChoices,
  paid_places_shown,
  tournament_start_args,
  type SetupChoices,
} from "./choices";

const with_ = (over: Partial<SetupChoices>) => ({ ...kDefaultChoices, ...over });

describe("start arguments", () => {
  it.each<[string, Partial<SetupChoices>, string]>([
    [
      "the defaults",
      {},
      '{"config":{"num_seats":9,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200,"rake_bps":0,"rake_cap":0,"straddle":false},"heroSeat":0,"difficulty":"Medium"}',
    ],
    [
      "$2 / $5, 200bb, 5%, cap 5bb",
      { stakes: 1, stackBb: 200, rakeBps: 500, rakeCapBb: 5 },
      '{"config":{"num_seats":9,"small_blind":2,"big_blind":5,"ante":0,"starting_stack":1000,"rake_bps":500,"rake_cap":25,"straddle":false},"heroSeat":0,"difficulty":"Medium"}',
    ],
    [
      "a cap without a percent is still sent",
      { rakeCapBb: 3, stakes: 2 },
      '{"config":{"num_seats":9,"small_blind":5,"big_blind":10,"ante":0,"starting_stack":1000,"rake_bps":0,"rake_cap":30,"straddle":false},"heroSeat":0,"difficulty":"Medium"}',
    ],
    [
      "six players, straddle, hard",
      { players: 6, straddle: true, skill: "Hard", stackBb: 50 },
      '{"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":100,"rake_bps":0,"rake_cap":0,"straddle":true},"heroSeat":0,"difficulty":"Hard"}',
    ],
  ])("cash: %s", (_n, over, json) => expect(JSON.stringify(cash_start_args(with_(over)))).toBe(json));

  it("a tournament always starts at 15,000 chips, 9 a table, 8-minute levels", () => {
    expect(JSON.stringify(tournament_start_args(with_({ fieldSize: 90, players: 6, stakes: 2, skill: "Easy" })))).toBe(
      '{"config":{"field_size":90,"starting_stack":15000,"seats_per_table":9,"minutes_per_level":8},"difficulty":"Easy"}',
    );
  });

  it.each([
    [9, 2],
    [18, 3],
    [27, 4],
    [45, 7],
    [90, 14],
    [10, 2],
    [30, 5],
  ])("field %d pays %d", (n, paid) => expect(paid_places_shown(n)).toBe(paid));

  it("writes the field line", () => {
    expect(field_line(45)).toBe(
      "45 runners · 9-handed · 150bb start · moderately turbo · ~7 paid. Players move to your table as others bust; ICM + escalating blinds throughout.",
    );
  });
});
