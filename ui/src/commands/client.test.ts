import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../bridge/bridge", () => ({
  hasBridge: () => false,
  inShell: () => false,
  invokeBridge: vi.fn(),
}));

import { invokeBridge } from "../bridge/bridge";
import { createCommandClient, type CommandClient } from "./client";
import type { Action, LabDeal, TableConfig, TournamentConfig } from "./types";

const bridge = vi.mocked(invokeBridge);
const config: TableConfig = { num_seats: 6, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200 };
const tconfig: TournamentConfig = { field_size: 45, starting_stack: 15000, seats_per_table: 9, minutes_per_level: 8 };
const raise: Action = { kind: "Raise", to: 300 };
const deal: LabDeal = {
  holes: [
    null,
    [
      { rank: "Ace", suit: "Spades" },
      { rank: "King", suit: "Spades" },
    ],
  ],
  board: [],
};
const bias = [{ situation: "RFI", category: "raise", n: 3, expected: 1.5, actual: 2, var: 0.75 }];

// Method call → command name and the exact JSON text of the argument object it sends.
const kTable: [string, (c: CommandClient) => Promise<unknown>, string, string][] = [
  [
    "startSession",
    (c) => c.startSession(config, 2, "Hard"),
    "start_session",
    '{"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},"heroSeat":2,"difficulty":"Hard"}',
  ],
  ["getView", (c) => c.getView(), "get_view", "{}"],
  ["heroAction", (c) => c.heroAction(raise), "hero_action", '{"action":{"kind":"Raise","to":300}}'],
  ["stepBot", (c) => c.stepBot(), "step_bot", "{}"],
  ["nextHand", (c) => c.nextHand(), "next_hand", "{}"],
  ["endSession", (c) => c.endSession(), "end_session", "{}"],
  ["handHistory", (c) => c.handHistory(), "hand_history", "{}"],
  ["rangeSnapshot", (c) => c.rangeSnapshot(), "range_snapshot", "{}"],
  ["labRangeSnapshot", (c) => c.labRangeSnapshot(), "lab_range_snapshot", "{}"],
  ["solvePostflop", (c) => c.solvePostflop(), "solve_postflop", "{}"],
  ["solvePostflopLine", (c) => c.solvePostflopLine(), "solve_postflop_line", "{}"],
  ["submitRead", (c) => c.submitRead(3, "Tag"), "submit_read", '{"seat":3,"guess":"Tag"}'],
  ["submitReadCoarse", (c) => c.submitReadCoarse(4, "Loose"), "submit_read_coarse", '{"seat":4,"guess":"Loose"}'],
  ["sessionHistory", (c) => c.sessionHistory(), "session_history", "{}"],
  ["lifetimeOverflow", (c) => c.lifetimeOverflow(), "lifetime_overflow", "{}"],
  [
    "renameSession",
    (c) => c.renameSession(1699913600000, "Sunday"),
    "rename_session",
    '{"id":1699913600000,"name":"Sunday"}',
  ],
  ["setSessionNotes", (c) => c.setSessionNotes(7, ""), "set_session_notes", '{"id":7,"notes":""}'],
  ["deleteSession", (c) => c.deleteSession(7), "delete_session", '{"id":7}'],
  ["clearHistory", (c) => c.clearHistory(), "clear_history", "{}"],
  [
    "startLab",
    (c) => c.startLab(config, 1, 0, [200, 150], deal),
    "start_lab",
    '{"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},"heroSeat":1,"button":0,"stacks":[200,150],' +
      '"deal":{"holes":[null,[{"rank":"Ace","suit":"Spades"},{"rank":"King","suit":"Spades"}]],"board":[]}}',
  ],
  ["labView", (c) => c.labView(), "lab_view", "{}"],
  ["labAction", (c) => c.labAction(2, { kind: "Check" }), "lab_action", '{"seat":2,"action":{"kind":"Check"}}'],
  ["endLab", (c) => c.endLab(), "end_lab", "{}"],
  ["solveLabPostflop", (c) => c.solveLabPostflop(), "solve_lab_postflop", "{}"],
  [
    "startTournament",
    (c) => c.startTournament(tconfig, "Easy"),
    "start_tournament",
    '{"config":{"field_size":45,"starting_stack":15000,"seats_per_table":9,"minutes_per_level":8},"difficulty":"Easy"}',
  ],
  ["tournamentView", (c) => c.tournamentView(), "tournament_view", "{}"],
  ["tournamentAction", (c) => c.tournamentAction({ kind: "Fold" }), "tournament_action", '{"action":{"kind":"Fold"}}'],
  ["tournamentStepBot", (c) => c.tournamentStepBot(), "tournament_step_bot", "{}"],
  ["tournamentNextHand", (c) => c.tournamentNextHand(), "tournament_next_hand", "{}"],
  [
    "tournamentSubmitRead",
    (c) => c.tournamentSubmitRead(5, "Reg"),
    "tournament_submit_read",
    '{"seat":5,"guess":"Reg"}',
  ],
  [
    "tournamentSubmitReadCoarse",
    (c) => c.tournamentSubmitReadCoarse(1, "Tight"),
    "tournament_submit_read_coarse",
    '{"seat":1,"guess":"Tight"}',
  ],
  ["endTournament", (c) => c.endTournament(), "end_tournament", "{}"],
  ["tournamentHistory", (c) => c.tournamentHistory(), "tournament_history", "{}"],
  ["tournamentLifetimeOverflow", (c) => c.tournamentLifetimeOverflow(), "tournament_lifetime_overflow", "{}"],
  ["renameTournament", (c) => c.renameTournament(9, "Deep run"), "rename_tournament", '{"id":9,"name":"Deep run"}'],
  ["setTournamentNotes", (c) => c.setTournamentNotes(9, "ICM!"), "set_tournament_notes", '{"id":9,"notes":"ICM!"}'],
  ["deleteTournament", (c) => c.deleteTournament(9), "delete_tournament", '{"id":9}'],
  ["clearTournamentHistory", (c) => c.clearTournamentHistory(), "clear_tournament_history", "{}"],
  ["drillNext", (c) => c.drillNext(), "drill_next", '{"bias":null,"format":null,"seats":null}'],
  ["drillAnswer", (c) => c.drillAnswer("call"), "drill_answer", '{"category":"call","bias":null}'],
  ["drillStats", (c) => c.drillStats(), "drill_stats", "{}"],
  ["drillReset", (c) => c.drillReset(), "drill_reset", "{}"],
  ["recoveredGames", (c) => c.recoveredGames(), "recovered_games", "{}"],
];

describe("command client inside the shell", () => {
  beforeEach(() => {
    bridge.mockReset();
    bridge.mockResolvedValue({ answer: 1 });
  });

  it("covers each of the 43 commands once", () => {
    const client = createCommandClient(true);
    const methods = Object.keys(client).filter((k) => typeof (client as Record<string, unknown>)[k] === "function");
    expect(methods.sort()).toEqual(kTable.map((r) => r[0]).sort());
    expect(new Set(kTable.map((r) => r[2])).size).toBe(43);
  });

  it.each(kTable)("%s sends %s with its exact argument object", async (_m, call, name, json) => {
    const result = await call(createCommandClient(true));
    expect(bridge).toHaveBeenCalledTimes(1);
    const [sentName, sentArgs] = bridge.mock.calls[0]!;
    expect(sentName).toBe(name);
    expect(JSON.stringify(sentArgs)).toBe(json);
    expect(result).toEqual({ answer: 1 });
  });

  it("passes the optional drill arguments through when given", async () => {
    const c = createCommandClient(true);
    await c.drillNext(bias, "Tourney", 6);
    await c.drillAnswer("raise", bias);
    expect(JSON.stringify(bridge.mock.calls[0]![1])).toBe(
      `{"bias":${JSON.stringify(bias)},"format":"Tourney","seats":6}`,
    );
    expect(JSON.stringify(bridge.mock.calls[1]![1])).toBe(`{"category":"raise","bias":${JSON.stringify(bias)}}`);
  });

  it("hands a rejection on as the plain text", async () => {
    bridge.mockRejectedValue("no active session");
    await expect(createCommandClient(true).getView()).rejects.toBe("no active session");
  });

  it("never touches the bridge outside the shell", async () => {
    const c = createCommandClient(false);
    for (const [, call] of kTable) await call(c).catch(() => {});
    expect(bridge).not.toHaveBeenCalled();
    expect(c.inDesktop).toBe(false);
  });
});
