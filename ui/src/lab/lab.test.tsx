import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { createCommandClient, type CommandClient } from "../commands/client";
import { cashView } from "../commands/preview";
import type { Action, GameView, SolveOutput } from "../commands/types";
import type { LabSpec } from "./labSpec";
import { deferred } from "../test/fakeClock";
import { LabController } from "./LabController";
import { LabScreen } from "./LabScreen";

const spec: LabSpec = {
  config: { num_seats: 6, small_blind: 1, big_blind: 2, ante: 0, starting_stack: 200 },
  heroSeat: 0,
  button: 3,
  stacks: [200, 200, 200, 200, 200, 200],
  deal: { holes: [null, null, null, null, null, null], board: [] },
};
const view = (over: Partial<GameView> = {}): GameView => ({ ...cashView(), ...over });
const flop = (over: Partial<GameView> = {}) =>
  view({
    stage: "Flop",
    board: [
      { rank: "Two", suit: "Clubs" },
      { rank: "Five", suit: "Hearts" },
      { rank: "King", suit: "Spades" },
    ],
    ...over,
  });
const answer: SolveOutput = {
  actions: [{ label: "Check", freq: 1, ev: 0 }],
  hero_equity: 0.5,
  exploitability: 0,
  starting_pot: 10,
  quality: "Solved",
  quality_reason: null,
  opponent_reach: 1,
  decision_pot: 10,
  facing_bet: 0,
};
const client = (over: Partial<CommandClient>) =>
  ({ ...createCommandClient(true), labRangeSnapshot: async () => [], ...over }) as CommandClient;

describe("LabController", () => {
  it("solves only the hero's postflop turns and drops an answer overtaken by a newer view", async () => {
    const first = deferred<SolveOutput | null>(),
      second = deferred<SolveOutput | null>();
    const solves = [first, second];
    const solveLabPostflop = vi.fn(() => solves.shift()!.promise);
    const views = [flop(), flop({ hand_number: 13 })];
    const c = new LabController(
      client({ startLab: async () => view(), labAction: async () => views.shift()!, solveLabPostflop }),
    );
    await c.start(spec);
    expect(c.store.get()).toMatchObject({ solving: false, postflop: null });
    expect(solveLabPostflop).not.toHaveBeenCalled();
    await c.action(0, { kind: "Call" });
    expect(c.store.get().solving).toBe(true);
    await c.action(1, { kind: "Check" });
    expect(solveLabPostflop).toHaveBeenCalledTimes(2);
    await act(async () => first.resolve(answer));
    expect(c.store.get()).toMatchObject({ solving: true, postflop: null });
    await act(async () => second.resolve(null));
    expect(c.store.get()).toMatchObject({ solving: false, postflop: null });
  });

  it("a failed solve keeps its text for its view only; the coach shows it in place of the idle card", async () => {
    const failing = deferred<SolveOutput | null>();
    const views = [flop({ coach: null }), flop({ coach: null, hand_number: 14 })];
    const solves = [failing.promise, new Promise<SolveOutput | null>(() => {})];
    const c = new LabController(
      client({
        startLab: async () => view(),
        labAction: async () => views.shift()!,
        solveLabPostflop: () => solves.shift()!,
      }),
    );
    await c.start(spec);
    await c.action(0, { kind: "Call" });
    await act(async () =>
      failing.reject("game: Memory usage exceeds the budget: the game needs 3.31 GB, the budget is 1.72 GB"),
    );
    expect(c.store.get()).toMatchObject({
      solving: false,
      postflop: null,
      solveError: "game: Memory usage exceeds the budget: the game needs 3.31 GB, the budget is 1.72 GB",
    });
    render(<LabScreen controller={c} spec={spec} onRerun={() => {}} onEdit={() => {}} onDone={() => {}} />);
    expect(screen.getByTestId("solve-error").textContent).toBe(
      "Spot too large to solveThis spot is too large to solve on this machine: it needs 3.31 GB of memory, and 1.72 GB can be spared for it now.",
    );
    await act(async () => void (await c.action(1, { kind: "Check" })));
    expect(c.store.get()).toMatchObject({ solving: true, solveError: null });
    expect(screen.queryByTestId("solve-error")).toBeNull();
  });

  it("a refused action keeps the view and shows its text; the next action clears it; a failed start answers its text", async () => {
    const labAction = vi.fn(async (_seat: number, a: Action) => {
      if (a.kind === "Raise") throw "a raise to 3 is too small: the smallest raise is to 4";
      return view({ hand_number: 99 });
    });
    const c = new LabController(
      client({ startLab: async () => view(), labAction, solveLabPostflop: async () => null }),
    );
    await c.start(spec);
    const before = c.store.get().state;
    await c.action(2, { kind: "Raise", to: 3 });
    expect(c.store.get()).toMatchObject({
      state: before,
      actionError: "a raise to 3 is too small: the smallest raise is to 4",
      busy: false,
    });
    await c.action(2, { kind: "Fold" });
    expect(c.store.get()).toMatchObject({ actionError: null, busy: false });
    expect(c.store.get().state!.hand_number).toBe(99);
    const refused = new LabController(client({ startLab: () => Promise.reject(new Error("Seat 2 has no cards")) }));
    expect(await refused.start(spec)).toBe("Seat 2 has no cards");
    expect(refused.store.get().state).toBeNull();
  });
});

describe("LabScreen", () => {
  it("plays the hero, scripts a seat, shows a refusal until dismissed, then the result", async () => {
    const hero = view();
    const scripted = view({ hero_to_act: false, legal: null, to_act: 4, current_bet: 6, min_raise: 4, total_pot: 9 });
    const done = view({
      hero_to_act: false,
      legal: null,
      to_act: null,
      hand_complete: true,
      stage: "Complete",
      // 101 split: the odd chip to seat 5, the first of the two left of the button (seat 4).
      pots: [{ amount: 101, eligible: [0, 4], winners: [0, 4] }],
    });
    const labAction = vi.fn(async (seat: number, a: Action): Promise<GameView> => {
      if (seat === 0) return scripted;
      if (a.kind === "Raise") throw "a raise to 3 is too small: the smallest raise is to 4";
      return done;
    });
    const c = new LabController(client({ startLab: async () => hero, labAction, solveLabPostflop: async () => null }));
    const onEdit = vi.fn(),
      onRerun = vi.fn(),
      onDone = vi.fn();
    render(
      <LabScreen controller={c} spec={spec} client={client({})} onEdit={onEdit} onRerun={onRerun} onDone={onDone} />,
    );
    expect(screen.getByText("Building the spot…")).toBeInTheDocument();
    await act(async () => void (await c.start(spec)));
    expect(screen.getByTestId("lab-line").textContent).toBe("Preflop · 1/2");
    await userEvent.click(screen.getByRole("button", { name: /^Call/ }));
    expect(labAction).toHaveBeenLastCalledWith(0, { kind: "Call" });
    const bar = await screen.findByTestId("scripting-bar");
    expect(bar.firstElementChild!.textContent).toBe("ScriptingSeat 5 · SB — choose this opponent's action");
    await userEvent.click(screen.getByRole("button", { name: /^Raise/ }));
    expect(labAction).toHaveBeenLastCalledWith(4, expect.objectContaining({ kind: "Raise" }));
    expect((await screen.findByTestId("lab-error")).textContent).toBe(
      "a raise to 3 is too small: the smallest raise is to 4×",
    );
    await userEvent.click(screen.getByTitle("Dismiss"));
    expect(screen.queryByTestId("lab-error")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Fold" }));
    expect(labAction).toHaveBeenLastCalledWith(4, { kind: "Fold" });
    await waitFor(() => expect(screen.getByTestId("lab-shares").textContent).toBe("You win 50 · Seat 5 wins 51"));
    expect(screen.getByTestId("lab-result").firstElementChild!.textContent).toBe("Hand complete");
    await userEvent.click(screen.getAllByRole("button", { name: "Edit spot" })[1]!);
    expect(onEdit).toHaveBeenCalledTimes(1);
    expect(screen.getByTitle("Back to the builder with this setup preserved").textContent).toBe("Edit spot");
    expect(screen.getByTitle("Deal the same setup again (unspecified cards re-randomize)").textContent).toBe(
      "Re-run spot",
    );
  });

  it("says no one is to act when nobody is", async () => {
    const c = new LabController(
      client({ startLab: async () => view({ hero_to_act: false, legal: null, to_act: null }) }),
    );
    await c.start(spec);
    render(
      <LabScreen controller={c} spec={spec} client={client({})} onEdit={vi.fn()} onRerun={vi.fn()} onDone={vi.fn()} />,
    );
    expect(screen.getByText("No one to act.")).toBeInTheDocument();
  });
});
