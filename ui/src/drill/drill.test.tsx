import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { createCommandClient, type CommandClient } from "../commands/client";
import { drillQuestion, gradeDrill, resetDrillTally, sessionHistory, statsOf } from "../commands/preview";
import type { DrillQuestion, DrillResult, FreqBucket, Verdict } from "../commands/types";
import { deferred, FakeClock, settle } from "../test/fakeClock";
import { drill_bias_buckets, DrillController } from "./DrillController";
import { DrillScreen } from "./DrillScreen";

const zero = statsOf({ total: 0, optimal: 0, in_range: 0, mistakes: 0, streak: 0, best: 0 });
const spotN = (n: number): DrillQuestion => ({ ...drillQuestion(), hand: `H${n}`, scenario: `spot ${n}` });
const graded = (verdict: Verdict, chosen = "fold"): DrillResult => ({
  ...gradeDrill(chosen),
  verdict,
  chosen,
  correct: verdict !== "Mistake",
  message: `${verdict} message`,
});

/** A client whose drill answers come from scripts; history reads from the preview unless replaced. */
function scripted(over: Partial<CommandClient> = {}) {
  let n = 0;
  const drillNext = vi.fn(async () => spotN(++n));
  const drillAnswer = vi.fn(async (category: string) => graded("InRange", category));
  const drillStats = vi.fn(async () => zero);
  return { ...createCommandClient(false), drillNext, drillAnswer, drillStats, ...over } as CommandClient & {
    drillNext: typeof drillNext;
    drillAnswer: typeof drillAnswer;
  };
}

const bucket = (situation: string, category: string, n: number): FreqBucket => ({
  situation,
  category,
  n,
  expected: n / 2,
  actual: n / 4,
  var: n / 8,
});

describe("drill_bias_buckets", () => {
  it("merges keys across the four reads in first-seen order, summing the numbers", async () => {
    const sessions = sessionHistory();
    const withFreq = (i: number, freq: FreqBucket[]) => ({
      ...sessions[i]!,
      summary: { ...sessions[i]!.summary, freq },
    });
    const client = {
      sessionHistory: async () => [
        withFreq(0, [bucket("Unopened", "raise", 4)]),
        withFreq(1, [bucket("Unopened", "raise", 8), bucket("Facing a raise", "call", 2)]),
      ],
      lifetimeOverflow: async () => ({ freq: [bucket("Unopened", "call", 1)] }),
      tournamentHistory: async () => [{ summary: {} }],
      tournamentLifetimeOverflow: async () => ({ freq: [bucket("Facing a raise", "call", 6)] }),
    } as unknown as CommandClient;
    expect(await drill_bias_buckets(client)).toEqual([
      { situation: "Unopened", category: "raise", n: 12, expected: 6, actual: 3, var: 1.5 },
      { situation: "Facing a raise", category: "call", n: 8, expected: 4, actual: 2, var: 1 },
      { situation: "Unopened", category: "call", n: 1, expected: 0.5, actual: 0.25, var: 0.125 },
    ]);
  });

  it.each(["sessionHistory", "lifetimeOverflow", "tournamentHistory", "tournamentLifetimeOverflow"] as const)(
    "a failed %s gives drill_next an empty bias list",
    async (failing) => {
      const client = scripted({
        sessionHistory: async () => [
          {
            ...sessionHistory()[0]!,
            summary: { ...sessionHistory()[0]!.summary, freq: [bucket("Unopened", "raise", 4)] },
          },
        ],
        [failing]: () => Promise.reject("disk error"),
      });
      const c = new DrillController(client);
      await c.start();
      expect(client.drillNext).toHaveBeenCalledWith([], "Cash", null);
    },
  );
});

describe("DrillController", () => {
  it("start reads the score then deals; answer grades once; the bias is sent with every request", async () => {
    const client = scripted();
    const c = new DrillController(client);
    await c.start();
    expect(c.state.get()).toMatchObject({ spot: { scenario: "spot 1" }, result: null, stats: zero, busy: false });
    await c.answer("fold");
    await c.answer("call");
    expect(client.drillAnswer).toHaveBeenCalledTimes(1);
    expect(client.drillAnswer).toHaveBeenCalledWith("fold", expect.any(Array));
    expect(c.state.get().result?.chosen).toBe("fold");
  });

  it("a failed drill_stats requests no spot; busy is cleared", async () => {
    const client = scripted({ drillStats: () => Promise.reject("x") });
    const c = new DrillController(client);
    await c.start();
    expect(client.drillNext).not.toHaveBeenCalled();
    expect(c.state.get()).toMatchObject({ spot: null, busy: false });
  });

  it("answer is refused while busy; nextSpot while another is in flight", async () => {
    const reply = deferred<DrillResult>();
    const client = scripted({ drillAnswer: vi.fn(() => reply.promise) });
    const c = new DrillController(client);
    await c.start();
    void c.answer("fold");
    void c.answer("call");
    expect(client.drillAnswer).toHaveBeenCalledTimes(1);
    reply.resolve(graded("Optimal"));
    await settle();
    const next = deferred<DrillQuestion>();
    client.drillNext.mockImplementationOnce(() => next.promise);
    void c.nextSpot();
    void c.nextSpot();
    expect(client.drillNext).toHaveBeenCalledTimes(2);
    next.resolve(spotN(9));
    await settle();
    expect(c.state.get()).toMatchObject({ spot: { scenario: "spot 9" }, result: null, busy: false });
  });

  it("MTT deals at once with the tournament format; MTT again does nothing; seats send the count", async () => {
    const client = scripted();
    const c = new DrillController(client);
    await c.start();
    await c.setFormat("Tourney");
    await c.setFormat("Tourney");
    expect(client.drillNext).toHaveBeenCalledTimes(2);
    expect(client.drillNext).toHaveBeenLastCalledWith(expect.any(Array), "Tourney", null);
    await c.setSeats(6);
    expect(client.drillNext).toHaveBeenLastCalledWith(expect.any(Array), "Tourney", 6);
    expect(c.state.get()).toMatchObject({ format: "Tourney", seats: 6, spot: { scenario: "spot 3" } });
  });

  it("a late answer for a replaced spot grades nothing but its score is shown", async () => {
    const reply = deferred<DrillResult>();
    const client = scripted({ drillAnswer: vi.fn(() => reply.promise) });
    const c = new DrillController(client);
    await c.start();
    void c.answer("fold");
    await c.setFormat("Tourney");
    expect(c.state.get().spot?.scenario).toBe("spot 2");
    const late = graded("Mistake");
    late.stats = { ...zero, total: 7 };
    reply.resolve(late);
    await settle();
    expect(c.state.get()).toMatchObject({ spot: { scenario: "spot 2" }, result: null, stats: { total: 7 } });
  });

  it("failures: answer stays open, next keeps the spot, reset keeps the score", async () => {
    const client = scripted();
    const c = new DrillController(client);
    await c.start();
    client.drillAnswer.mockRejectedValueOnce("x");
    await c.answer("fold");
    expect(c.state.get()).toMatchObject({ result: null, busy: false });
    client.drillNext.mockRejectedValueOnce("x");
    await c.nextSpot();
    expect(c.state.get()).toMatchObject({ spot: { scenario: "spot 1" }, busy: false });
    c.state.set({ ...c.state.get(), stats: { ...zero, total: 5 } });
    await new DrillController({ ...client, drillReset: () => Promise.reject("x") }).reset();
    await c.reset();
    expect(c.state.get().stats?.total).toBe(0);
  });
});

function mount(client: CommandClient) {
  const clock = new FakeClock();
  const c = new DrillController(client);
  const onExit = vi.fn();
  render(<DrillScreen drill={c} onExit={onExit} clock={clock} />);
  return { c, clock, onExit };
}
const key = (k: string, repeat = false) => act(() => void fireEvent.keyDown(window, { key: k, repeat }));
const flush = () => act(settle);

describe("DrillScreen", () => {
  it("F answers fold once; held keys answer once; F after the grade does nothing; N moves on", async () => {
    resetDrillTally();
    const client = scripted();
    const { c } = mount(client);
    expect(screen.getByText("Dealing your first spot…")).toBeInTheDocument();
    await act(() => c.start());
    await key("F");
    await key("f", true);
    await flush();
    expect(client.drillAnswer).toHaveBeenCalledTimes(1);
    expect(client.drillAnswer).toHaveBeenCalledWith("fold", expect.any(Array));
    await key("F");
    await flush();
    expect(client.drillAnswer).toHaveBeenCalledTimes(1);
    await key("N");
    await flush();
    expect(client.drillNext).toHaveBeenCalledTimes(2);
    for (const k of [" ", "Enter"]) {
      await key("c");
      await flush();
      await key(k);
      await flush();
    }
    expect(client.drillNext).toHaveBeenCalledTimes(4);
  });

  it("3s moves on after an InRange grade; a Mistake pauses; Off stops, 5s restarts", async () => {
    const verdicts: Verdict[] = ["InRange", "Mistake", "Optimal"];
    const client = scripted({ drillAnswer: vi.fn(async (cat: string) => graded(verdicts.shift()!, cat)) });
    const { c, clock } = mount(client);
    await act(() => c.start());
    await key("c");
    await flush();
    expect(screen.getByTestId("drill-countdown")).toBeInTheDocument();
    await act(() => clock.advance(2999));
    expect(client.drillNext).toHaveBeenCalledTimes(1);
    await act(() => clock.advance(1));
    expect(client.drillNext).toHaveBeenCalledTimes(2);

    await key("c");
    await flush();
    expect(screen.getByText("Paused — review the spot")).toBeInTheDocument();
    await act(() => clock.advance(10000));
    expect(client.drillNext).toHaveBeenCalledTimes(2);
    await key(" ");
    await flush();

    await key("c");
    await flush();
    await act(() => clock.advance(2000));
    fireEvent.click(screen.getByRole("button", { name: "Off" }));
    expect(screen.queryByTestId("drill-countdown")).toBeNull();
    expect(screen.queryByText("Paused — review the spot")).toBeNull();
    await act(() => clock.advance(10000));
    expect(client.drillNext).toHaveBeenCalledTimes(3);
    fireEvent.click(screen.getByRole("button", { name: "5s" }));
    expect(clock.pending()).toEqual([5000]);
    await act(() => clock.advance(5000));
    expect(client.drillNext).toHaveBeenCalledTimes(4);
  });

  it("draws the graded card, the chosen button, the banner and the drawer", async () => {
    resetDrillTally();
    const client = { ...createCommandClient(false) };
    const { c } = mount(client);
    await act(() => c.start());
    expect(
      screen
        .getAllByRole("button")
        .filter((b) => b.closest("[data-testid=drill-spot]"))
        .map((b) => b.textContent),
    ).toEqual(["3-betR", "CallC", "FoldF"]);
    await key("r");
    await flush();
    expect(screen.getByTestId("drill-verdict")).toHaveTextContent(/^Optimal$/);
    expect(screen.getByTestId("drill-banner")).toHaveTextContent(/^Optimal — 3-bet to 8bb$/);
    fireEvent.click(screen.getByRole("button", { name: "By situation" }));
    expect(screen.getByTestId("drill-drawer")).toHaveTextContent("Facing a raise1/1100% in-range100% optimal");
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByTestId("drill-drawer")).toBeNull();
  });
});
