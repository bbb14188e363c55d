import { describe, expect, it, vi } from "vitest";
import { createCommandClient, type CommandClient } from "../commands/client";
import { cashView, tournamentView } from "../commands/preview";
import type { GameView, SolveOutput, Street, TournamentView } from "../commands/types";
import { deferred, FakeClock, settle } from "../test/fakeClock";
import { CashSessionController, TournamentController } from "./controllers";
import { AutoAdvanceTimer, kStepPatienceMs, kStepRecoveries, pacing_delay_ms } from "./pacing";
import { isLineConditioned } from "./solver";

const kConfig = { num_seats: 6, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200 };

/** A view with an opponent (seat 2) to act, tagged so tests can tell views apart. */
const botTurn = (tag = 0): GameView => ({
  ...cashView(),
  hero_to_act: false,
  to_act: 2,
  legal: null,
  hand_number: tag,
});
const heroTurn = (stage: Street = "Preflop", tag = 0): GameView => ({
  ...cashView(),
  stage,
  board: stage === "Preflop" ? [] : cashView().board,
  hand_number: tag,
});
const finished = (tag = 0): GameView => ({
  ...cashView(),
  hero_to_act: false,
  hand_complete: true,
  to_act: null,
  hand_number: tag,
});
const solve = (label: string): SolveOutput => ({
  actions: [{ label, freq: 1, ev: 0 }],
  hero_equity: 0.5,
  exploitability: 0,
  starting_pot: 10,
  quality: "Solved",
  quality_reason: null,
  opponent_reach: 1,
  decision_pot: 10,
  facing_bet: null,
});

function setup(over: Partial<CommandClient>, draw = 0.5) {
  const clock = new FakeClock();
  const client = { ...createCommandClient(false), ...over } as CommandClient;
  const random = vi.fn(() => draw);
  const c = new CashSessionController(client, { clock, random });
  return { clock, client, c, random };
}

describe("bot pacing", () => {
  it("Instant: each opponent acts 60 ms after the view before its action arrived", async () => {
    const replies = [botTurn(1), botTurn(2), heroTurn("Preflop", 3)];
    const stepBot = vi.fn(async () => ({ acted: true, view: replies.shift()! }));
    const { clock, c, random } = setup({ startSession: async () => botTurn(0), stepBot });
    c.setSpeed("Instant");
    await c.start(kConfig, 0, "Medium");
    await clock.advance(59);
    expect(stepBot).toHaveBeenCalledTimes(0);
    await clock.advance(1);
    expect(stepBot).toHaveBeenCalledTimes(1);
    expect(c.snapshot().view?.hand_number).toBe(1);
    await clock.advance(60);
    await clock.advance(60);
    expect(stepBot).toHaveBeenCalledTimes(3);
    expect(c.snapshot().view?.hand_number).toBe(3);
    // The hero is to act: nothing more is armed, and Instant draws nothing.
    expect(clock.pending()).toEqual([]);
    expect(random).not.toHaveBeenCalled();
  });

  it.each([
    ["Fast", 0, 400],
    ["Fast", 0.5, 650],
    ["Fast", 0.999, 899.5],
    ["Realistic", 0, 1000],
    ["Realistic", 0.5, 1700],
  ] as const)("%s with draw %d waits %d ms", async (speed, draw, ms) => {
    expect(pacing_delay_ms(speed, draw)).toBeCloseTo(ms);
    const { clock, c, random } = setup({ startSession: async () => botTurn() }, draw);
    c.setSpeed(speed);
    await c.start(kConfig, 0, "Medium");
    expect(clock.pending()).toHaveLength(1);
    expect(clock.pending()[0]).toBeCloseTo(ms);
    expect(random).toHaveBeenCalledTimes(1);
  });

  it("a speed change applies from the next armed timer", async () => {
    const stepBot = vi.fn(async () => ({ acted: true, view: botTurn(1) }));
    const { clock, c } = setup({ startSession: async () => botTurn(0), stepBot }, 0);
    await c.start(kConfig, 0, "Medium");
    expect(clock.pending()).toEqual([400]);
    c.setSpeed("Instant");
    expect(clock.pending()).toEqual([400]);
    await clock.advance(400);
    expect(clock.pending()).toEqual([60]);
  });

  it("a bot step answered after New hand is dropped; the new hand stays", async () => {
    const step = deferred<{ acted: boolean; view: GameView }>();
    const { clock, c } = setup({
      startSession: async () => botTurn(0),
      stepBot: () => step.promise,
      nextHand: async () => heroTurn("Preflop", 13),
    });
    c.setSpeed("Instant");
    await c.start(kConfig, 0, "Medium");
    await clock.advance(60);
    await c.next();
    step.resolve({ acted: true, view: botTurn(99) });
    await settle();
    expect(c.snapshot().view?.hand_number).toBe(13);
  });

  // The backend may have played a step whose answer never arrives (the hand's last fold among
  // them): the table's view is asked for instead, so a finished hand is never drawn as running.
  it.each([
    ["failed", () => Promise.reject("command step_bot ended without an answer"), 0],
    ["unanswered", () => new Promise<never>(() => {}), kStepPatienceMs],
  ] as const)("a %s step is followed by the table's view", async (_n, stepBot, wait) => {
    const getView = vi.fn(async () => finished(5));
    const { clock, c } = setup({ startSession: async () => botTurn(0), stepBot, getView });
    c.setSpeed("Instant");
    await c.start(kConfig, 0, "Medium");
    await clock.advance(60);
    if (wait > 0) {
      await clock.advance(wait - 1);
      expect(getView).not.toHaveBeenCalled();
    }
    await clock.advance(1);
    expect(getView).toHaveBeenCalledTimes(1);
    expect(c.snapshot().view?.hand_number).toBe(5);
    expect(clock.pending()).toEqual([]);
  });

  it("a late step answer after the view was asked for is dropped; a timely one counts", async () => {
    const steps = [deferred<{ acted: boolean; view: GameView }>(), deferred<{ acted: boolean; view: GameView }>()];
    const stepBot = vi.fn(() => steps[stepBot.mock.calls.length - 1]!.promise);
    const { clock, c } = setup({ startSession: async () => botTurn(0), stepBot, getView: async () => botTurn(5) });
    c.setSpeed("Instant");
    await c.start(kConfig, 0, "Medium");
    await clock.advance(60 + kStepPatienceMs);
    expect(c.snapshot().view?.hand_number).toBe(5);
    steps[0]!.resolve({ acted: true, view: botTurn(99) });
    await settle();
    expect(c.snapshot().view?.hand_number).toBe(5);
    await clock.advance(60);
    steps[1]!.resolve({ acted: true, view: finished(6) });
    await settle();
    expect(c.snapshot().view?.hand_number).toBe(6);
    expect(clock.pending()).toEqual([]);
  });

  it("a step that always fails is followed by a view a few times, then pacing waits for the next view", async () => {
    const stepBot = vi.fn(() => Promise.reject("no active session"));
    const getView = vi.fn(async () => botTurn(5));
    const { clock, c } = setup({ startSession: async () => botTurn(0), stepBot, getView });
    c.setSpeed("Instant");
    await c.start(kConfig, 0, "Medium");
    await clock.advance(10_000);
    expect(stepBot).toHaveBeenCalledTimes(kStepRecoveries + 1);
    expect(getView).toHaveBeenCalledTimes(kStepRecoveries);
    expect(clock.pending()).toEqual([]);
    // A view from elsewhere arms pacing again.
    await c.read(2, "Lag");
    await clock.advance(60);
    expect(stepBot).toHaveBeenCalledTimes(kStepRecoveries + 2);
  });

  it.each([
    ["stored: clears the controller and arms nothing", async () => [], null],
    ["failed: keeps the table and its pacing, as the backend keeps the game", () => Promise.reject("x"), "x"],
  ])("end %s", async (_what, endSession, failure) => {
    const stepBot = vi.fn(async () => ({ acted: true, view: botTurn(1) }));
    const { clock, c } = setup({ startSession: async () => botTurn(0), stepBot, endSession: endSession as never });
    await c.start(kConfig, 0, "Medium");
    const ended = await c.end();
    expect(ended).toMatchObject({ hands: botTurn(0).stats.hands_played, failure });
    await clock.advance(10_000);
    if (failure === null) {
      expect(stepBot).not.toHaveBeenCalled();
      expect(c.snapshot()).toMatchObject({ view: null, config: null, postflop: null });
    } else {
      expect(stepBot).toHaveBeenCalled();
      expect(c.snapshot()).toMatchObject({ view: botTurn(1), config: kConfig });
    }
  });

  it("end tells the stored list it answered and the hands of the last view", async () => {
    const list = [{ id: 5, ts_ms: 5, name: null, notes: null, summary: { hands_played: 9 } }];
    const { c } = setup({ startSession: async () => botTurn(0), endSession: async () => list as never });
    const before = Date.now();
    await c.start(kConfig, 0, "Medium");
    const ended = await c.end();
    expect(ended.list).toBe(list);
    expect(ended.failure).toBeNull();
    expect(ended.sentAt).toBeGreaterThanOrEqual(before);
    expect(await c.end()).toMatchObject({ hands: 0 }); // no view: nothing was played
  });
});

describe("hero actions and next hand", () => {
  it("a refused action keeps the view and clears busy", async () => {
    const act = deferred<GameView>();
    const { c } = setup({ heroAction: () => act.promise });
    await c.start(kConfig, 0, "Medium");
    const before = c.snapshot().view;
    const done = c.act({ kind: "Raise", to: 3 });
    expect(c.snapshot().busy).toBe(true);
    act.reject("a raise to 3 is too small: the smallest raise is to 4");
    await done;
    expect(c.snapshot()).toMatchObject({ busy: false });
    expect(c.snapshot().view).toBe(before);
  });

  it("the next-hand guard drops the second of timer and button", async () => {
    const next = deferred<GameView>();
    const nextHand = vi.fn(() => next.promise);
    const { c } = setup({ startSession: async () => finished(), nextHand });
    await c.start(kConfig, 0, "Medium");
    const first = c.next();
    void c.next();
    expect(nextHand).toHaveBeenCalledTimes(1);
    next.resolve(heroTurn("Preflop", 13));
    await first;
    void c.next();
    expect(nextHand).toHaveBeenCalledTimes(2);
  });

  it("a failed next hand keeps the view and clears the guard", async () => {
    const nextHand = vi.fn(() => Promise.reject("no active session"));
    const { c } = setup({ startSession: async () => finished(7), nextHand });
    await c.start(kConfig, 0, "Medium");
    await c.next();
    await c.next();
    expect(nextHand).toHaveBeenCalledTimes(2);
    expect(c.snapshot().view?.hand_number).toBe(7);
  });
});

describe("solver requests", () => {
  it.each<[string, GameView, number, number]>([
    ["preflop", heroTurn("Preflop"), 0, 0],
    ["flop", heroTurn("Flop"), 1, 0],
    ["turn", heroTurn("Turn"), 1, 1],
    ["river", heroTurn("River"), 1, 1],
    ["opponent to act", { ...heroTurn("River"), hero_to_act: false, to_act: 2 }, 0, 0],
    ["hand complete", { ...heroTurn("River"), hand_complete: true }, 0, 0],
  ])("%s view asks %d + %d", async (_n, view, first, line) => {
    const solvePostflop = vi.fn(async () => solve("Check"));
    const solvePostflopLine = vi.fn(async () => solve("Bet 10"));
    const { c } = setup({ startSession: async () => view, solvePostflop, solvePostflopLine });
    await c.start(kConfig, 0, "Medium");
    await settle();
    expect([solvePostflop.mock.calls.length, solvePostflopLine.mock.calls.length]).toEqual([first, line]);
    expect(c.snapshot().solving).toBe(false);
  });

  it("the line answer replaces the first and is marked; a null line answer keeps the first", async () => {
    const first = solve("Check");
    const line = solve("Bet 10");
    const { c } = setup({
      startSession: async () => heroTurn("Turn"),
      solvePostflop: async () => first,
      solvePostflopLine: async () => line,
    });
    await c.start(kConfig, 0, "Medium");
    await settle();
    expect(c.snapshot().postflop).toBe(line);
    expect(isLineConditioned(c.snapshot().postflop)).toBe(true);
    expect(JSON.stringify(c.snapshot().postflop)).toBe(JSON.stringify(solve("Bet 10")));

    const kept = setup({
      startSession: async () => heroTurn("River"),
      solvePostflop: async () => first,
      solvePostflopLine: async () => null,
    });
    await kept.c.start(kConfig, 0, "Medium");
    await settle();
    expect(kept.c.snapshot().postflop).toBe(first);
    expect(isLineConditioned(first)).toBe(false);
  });

  // Against solve()'s 10-chip pot: 0.05 chips is Solved, 0.3 Close, 0.6 and null not solved in time.
  it.each([
    ["solved spot, line not solved", 0.05, 0.6, "spot"],
    ["solved spot, line with no iteration", 0.05, null, "spot"],
    ["close spot, line not solved", 0.3, 0.6, "spot"],
    ["solved spot, close line", 0.05, 0.3, "line"],
    ["not solved spot, close line", 0.6, 0.3, "line"],
    ["not solved spot, line not solved either", null, 0.6, "line"],
  ] as const)("%s: the %s answer is shown", async (_n, spotGap, lineGap, shown) => {
    // The verdict the backend names for each figure.
    const quality = (gap: number | null): SolveOutput["quality"] =>
      gap === 0.05 ? "Solved" : gap === 0.3 ? "Close" : "NotSolved";
    const first = { ...solve("Check"), exploitability: spotGap, quality: quality(spotGap) };
    const line = { ...solve("Bet 10"), exploitability: lineGap, quality: quality(lineGap) };
    const { c } = setup({
      startSession: async () => heroTurn("River"),
      solvePostflop: async () => first,
      solvePostflopLine: async () => line,
    });
    await c.start(kConfig, 0, "Medium");
    await settle();
    expect(c.snapshot().postflop).toBe(shown === "spot" ? first : line);
    expect(isLineConditioned(c.snapshot().postflop)).toBe(shown === "line");
  });

  it("solving is true until the first answer; a failed first request leaves nothing", async () => {
    const s = deferred<SolveOutput | null>();
    const { c } = setup({ startSession: async () => heroTurn("Flop"), solvePostflop: () => s.promise });
    await c.start(kConfig, 0, "Medium");
    expect(c.snapshot()).toMatchObject({ solving: true, postflop: null });
    s.reject("solve task failed: boom");
    await settle();
    expect(c.snapshot()).toMatchObject({ solving: false, postflop: null, solveError: "solve task failed: boom" });
  });

  it("a solve's start time and its failure belong to its view", async () => {
    vi.useFakeTimers({ now: 50_000 });
    try {
      const answers = [deferred<SolveOutput | null>(), deferred<SolveOutput | null>(), deferred<SolveOutput | null>()];
      const solvePostflop = vi.fn(() => answers[solvePostflop.mock.calls.length - 1]!.promise);
      const { c } = setup({
        startSession: async () => heroTurn("Flop", 1),
        getView: async () => heroTurn("Flop", 2),
        solvePostflop,
      });
      await c.start(kConfig, 0, "Medium");
      expect(c.snapshot()).toMatchObject({ solving: true, solveStarted: 50_000, solveError: null });
      answers[0]!.reject(new Error("game: Memory usage exceeds the budget"));
      await vi.advanceTimersByTimeAsync(0);
      expect(c.snapshot()).toMatchObject({
        solving: false,
        solveStarted: 50_000,
        solveError: "game: Memory usage exceeds the budget",
      });
      // A new view clears the failure and restarts the clock.
      vi.setSystemTime(53_000);
      await c.read(1, "Nit");
      expect(c.snapshot()).toMatchObject({ solving: true, solveStarted: 53_000, solveError: null });
      // The failure of a view that has been replaced is not shown.
      vi.setSystemTime(54_000);
      await c.read(1, "Nit");
      answers[1]!.reject("stale");
      await vi.advanceTimersByTimeAsync(0);
      expect(c.snapshot()).toMatchObject({ solving: true, solveStarted: 54_000, solveError: null });
      answers[2]!.reject("current");
      await vi.advanceTimersByTimeAsync(0);
      expect(c.snapshot()).toMatchObject({ solving: false, solveError: "current" });
    } finally {
      vi.useRealTimers();
    }
  });

  it("a late answer of an old view is dropped; a read refresh asks again", async () => {
    const answers = [deferred<SolveOutput | null>(), deferred<SolveOutput | null>()];
    const solvePostflop = vi.fn(() => answers[solvePostflop.mock.calls.length - 1]!.promise);
    const { c } = setup({
      startSession: async () => heroTurn("Flop", 1),
      getView: async () => heroTurn("Flop", 2),
      solvePostflop,
    });
    await c.start(kConfig, 0, "Medium");
    await c.read(2, "Lag");
    expect(solvePostflop).toHaveBeenCalledTimes(2);
    answers[0]!.resolve(solve("Check"));
    await settle();
    expect(c.snapshot()).toMatchObject({ postflop: null, solving: true });
    answers[1]!.resolve(solve("Bet 33"));
    await settle();
    expect(c.snapshot().postflop?.actions[0]?.label).toBe("Bet 33");
  });

  it("a late line answer of an old view is dropped", async () => {
    const line = deferred<SolveOutput | null>();
    const { c } = setup({
      startSession: async () => heroTurn("Turn", 1),
      heroAction: async () => heroTurn("Preflop", 2),
      solvePostflop: async () => solve("Check"),
      solvePostflopLine: () => line.promise,
    });
    await c.start(kConfig, 0, "Medium");
    await settle();
    await c.act({ kind: "Check" });
    line.resolve(solve("Bet 10"));
    await settle();
    expect(c.snapshot().postflop).toBeNull();
  });

  it("a failed read passes the failure on and does not refresh", async () => {
    const getView = vi.fn(async () => heroTurn());
    const { c } = setup({ submitRead: () => Promise.reject("no active session"), getView });
    await c.start(kConfig, 0, "Medium");
    await expect(c.read(1, "Nit")).rejects.toBe("no active session");
    expect(getView).not.toHaveBeenCalled();
  });
});

describe("tournament controller", () => {
  const tBot = (over: Partial<TournamentView> = {}): TournamentView => ({
    ...tournamentView(),
    hero_to_act: false,
    to_act: 3,
    legal: null,
    ...over,
  });

  it("paces opponents, stops once the hero is busted, and never solves", async () => {
    const clock = new FakeClock();
    const replies = [tBot({ hands_played: 65 }), tBot({ hero_busted: true })];
    const stepBot = vi.fn(async () => ({ acted: true, view: replies.shift()! }));
    const solvePostflop = vi.fn(async () => null);
    const client = {
      ...createCommandClient(false),
      startTournament: async () => tBot(),
      tournamentStepBot: stepBot,
      solvePostflop,
    };
    const t = new TournamentController(client, { clock, random: () => 0 });
    await t.start({ field_size: 45, starting_stack: 15000, seats_per_table: 9, minutes_per_level: 8 }, "Medium");
    await clock.advance(400);
    await clock.advance(400);
    expect(stepBot).toHaveBeenCalledTimes(2);
    await clock.advance(10_000);
    expect(stepBot).toHaveBeenCalledTimes(2);
    expect(t.snapshot().view?.hero_busted).toBe(true);
    expect(solvePostflop).not.toHaveBeenCalled();
  });
});

describe("AutoAdvanceTimer", () => {
  it("fires at 2,500 ms, waits while off, and re-arms only on a change", async () => {
    const clock = new FakeClock();
    const next = vi.fn();
    const t = new AutoAdvanceTimer(clock);
    t.setNext(next);
    t.update(true, false);
    await clock.advance(10_000);
    expect(next).not.toHaveBeenCalled();
    t.update(true, true);
    await clock.advance(2499);
    expect(next).not.toHaveBeenCalled();
    t.update(true, true); // no change: the armed timer keeps its time
    await clock.advance(1);
    expect(next).toHaveBeenCalledTimes(1);
    await clock.advance(10_000);
    expect(next).toHaveBeenCalledTimes(1);
    t.update(false, true);
    t.update(true, true);
    const later = vi.fn();
    t.setNext(later); // the latest operation is the one called
    await clock.advance(2500);
    expect(later).toHaveBeenCalledTimes(1);
    t.update(false, true);
    t.update(true, true);
    t.dispose();
    await clock.advance(10_000);
    expect(later).toHaveBeenCalledTimes(1);
  });
});
