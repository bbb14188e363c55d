// The replayer's last step and the result line against hands the engine played: 150 seeded cash
// hands with a big-blind ante and lab hands (pots split with odd chips, a big blind short of its
// ante and blind), each with the table it showed at Complete (written by the C++ test
// hand_end_fixture_test, which keeps the file the engine's own).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { HandRecord, Pot, SeatStatus } from "../commands/types";
import { lab_result_text, pot_payouts } from "../lab/screen";
import { chip_text } from "../format/text";
import { hand_result_text, last_action_parts, pot_winnings, returned_chips, shown_snapshot } from "./replay";

interface Table {
  total_pot: number;
  pots: Pot[];
  seats: { stack: number; committed_street: number; committed_total: number; status: SeatStatus }[];
}
const fixture = JSON.parse(readFileSync(join(import.meta.dirname, "handEnds.json"), "utf8")) as {
  record: HandRecord;
  table: Table;
}[];
const cash = fixture.slice(0, 150);

describe("the last replay step is the table the hand ended on", () => {
  it.each(fixture.map((h, i) => [i, h.record, h.table] as const))("hand %i", (_, r, table) => {
    const end = shown_snapshot(r, r.actions.length);
    expect(end.seats.map((s) => s.stack)).toEqual(table.seats.map((s) => s.stack));
    expect(end.pot).toBe(table.total_pot);
    expect(end.seats.map((s) => s.committed)).toEqual(table.seats.map((s) => s.committed_street));
    expect(end.seats.map((s) => s.folded)).toEqual(table.seats.map((s) => s.status === "Folded"));
    expect(end.seats.map((s) => s.allIn)).toEqual(table.seats.map((s) => s.status === "AllIn"));

    // What each seat took is what the engine's stacks say it was paid, its uncalled chips
    // aside, and what its pots pay by the engine's split: the replayer and the lab agree.
    const paid = table.seats.map((s, i) => s.stack - r.stacks[i]! + s.committed_total);
    expect(pot_winnings(r)).toEqual(paid);
    expect(pot_payouts(table.pots, r.button, r.stacks.length)).toEqual(paid);
    const view = { pots: table.pots, button: r.button, hero_seat: r.hero_seat, seats: table.seats };
    expect(lab_result_text(view)).toBe(hand_result_text(r));
  });

  it("the last step's line and its pot pill tell one pot: the line's less what came back", () => {
    let returned = 0;
    for (const { record: r, table } of fixture) {
      const last = r.actions.at(-1)!;
      const back = returned_chips(r);
      expect(last.pot_after - back).toBe(table.total_pot);
      expect(shown_snapshot(r, r.actions.length).pot).toBe(last.pot_after - back);
      expect(last_action_parts(r, last).returned).toBe(back > 0 ? `· ${chip_text(back)} returned` : null);
      if (back > 0) returned++;
    }
    expect(returned).toBeGreaterThanOrEqual(20);
  });

  it("the next hand starts from the stacks the last step shows", () => {
    // A stack below one big blind is topped up before the deal.
    for (let i = 0; i + 1 < cash.length; i++) {
      const end = shown_snapshot(cash[i]!.record, cash[i]!.record.actions.length);
      const next = cash[i + 1]!.record.stacks;
      end.seats.forEach((s, j) => s.stack >= cash[i]!.record.big_blind && expect(next[j]).toBe(s.stack));
    }
  });

  it("the hands cover what the fix is about", () => {
    const count = (test: (h: (typeof fixture)[number]) => boolean) => fixture.filter(test).length;
    // A showdown where chips nobody matched came back, no more than the ante: the big blind's.
    const anteBack = count(({ record: r, table }) => {
      const back = r.actions.at(-1)!.pot_after - table.total_pot;
      return table.seats.filter((s) => s.status !== "Folded").length >= 2 && back > 0 && back <= r.ante;
    });
    expect(anteBack).toBeGreaterThanOrEqual(5);
    expect(count(({ table }) => table.pots.length >= 2)).toBeGreaterThanOrEqual(5);
    expect(
      count(({ table }) => table.pots.some((p) => p.winners.length > 1 && p.amount % p.winners.length !== 0)),
    ).toBeGreaterThanOrEqual(3);
  });
});
