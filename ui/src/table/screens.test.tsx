import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";

vi.mock("../bridge/bridge", () => ({ hasBridge: () => false, inShell: () => false, invokeBridge: vi.fn() }));

import { App } from "../app/App";
import { createCommandClient, type CommandClient } from "../commands/client";
import { cashView, tournamentView } from "../commands/preview";
import type { GameView, SeatView, TournamentView } from "../commands/types";
import { kAutoAdvanceMs, kStepPatienceMs } from "../play/pacing";
import { FakeClock } from "../test/fakeClock";
import { fixtureHand } from "../test/handFixture";
import { PokerTable } from "./PokerTable";

const client = (over: Partial<CommandClient>) => ({ ...createCommandClient(false), ...over }) as CommandClient;

async function register(c: CommandClient, clock: FakeClock) {
  render(<App client={c} deps={{ clock, random: () => 0 }} />);
  await userEvent.click(screen.getByRole("button", { name: "Tournament" }));
  await userEvent.click(screen.getByRole("button", { name: "Register →" }));
}

describe("tournament screen", () => {
  const done = (over: Partial<TournamentView> = {}): TournamentView => ({
    ...tournamentView(),
    hero_to_act: false,
    hand_complete: true,
    to_act: null,
    legal: null,
    ...over,
  });

  it("advances 2,500 ms after a finished hand; waits with Auto: Off", async () => {
    const clock = new FakeClock();
    const tournamentNextHand = vi.fn(async () => done({ hands_played: 65 }));
    await register(client({ startTournament: async () => done(), tournamentNextHand }), clock);
    await act(() => clock.advance(2499));
    expect(tournamentNextHand).not.toHaveBeenCalled();
    await act(() => clock.advance(1));
    expect(tournamentNextHand).toHaveBeenCalledTimes(1);
    // The new finished view does not re-arm: only a change of the condition or the flag does.
    await userEvent.click(screen.getByRole("button", { name: "Auto: On" }));
    await act(() => clock.advance(10_000));
    expect(tournamentNextHand).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "Auto: Off" }));
    await act(() => clock.advance(2500));
    expect(tournamentNextHand).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["busted", { hero_busted: true }],
    ["one player left", { players_remaining: 1 }],
  ])("stops advancing and shows the finish once %s", async (_n, over) => {
    const clock = new FakeClock();
    const tournamentNextHand = vi.fn(async () => done());
    await register(client({ startTournament: async () => done(over), tournamentNextHand }), clock);
    await act(() => clock.advance(10_000));
    expect(tournamentNextHand).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Back to setup →" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Next hand →" })).toBeNull();
  });

  it("shows the finish instead of the action bar when busted mid-hand", async () => {
    const clock = new FakeClock();
    await register(client({ startTournament: async () => ({ ...tournamentView(), hero_busted: true }) }), clock);
    expect(screen.queryByTestId("action-bar")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Back to setup →" }));
    expect(await screen.findByRole("tab", { name: "Tournaments", selected: true })).toBeInTheDocument();
  });
});

// A stand-in backend for the hand that stalled: 9 runners, the hero on the button jams 16,746
// over the blinds and both blinds fold. The big blind's fold is played, but its step's answer is
// lost on the way (refused, or never answered); the table's view still tells the hand's end, with
// the uncalled jam returned.
function foldedJam(lost: () => Promise<never>) {
  const jam = 16_746;
  const seat = (i: number, stack: number, committed: number, status: SeatView["status"]) => ({
    ...tournamentView().seats[i === 0 ? 0 : 1]!,
    seat: i,
    stack,
    stack_bb: stack / 100,
    committed_street: committed,
    committed_total: committed,
    status,
    hole: i === 0 ? tournamentView().seats[0]!.hole : null,
    is_button: i === 0,
    is_hero: i === 0,
    is_to_act: false,
  });
  const folded = [3, 4, 5, 6, 7, 8].map((i) => seat(i, 15_000, 0, "Folded"));
  const base: TournamentView = {
    ...tournamentView(),
    level: 1,
    small_blind: 50,
    big_blind: 100,
    ante: 0,
    players_remaining: 9,
    field_size: 9,
    paid_places: 2,
    players_to_money: 7,
    hero_stack: jam,
    hero_stack_bb: jam / 100,
    avg_stack: 15_000,
    button: 0,
    recommended_action: null,
    coach_hint: null,
    preflop: null,
    defence: null,
  };
  // 0: the hero to act; 1: after the jam; 2: the small blind folded; 3: the hand over.
  const views: TournamentView[] = [
    {
      ...base,
      seats: [seat(0, jam, 0, "Active"), seat(1, 14_950, 50, "Active"), seat(2, 14_900, 100, "Active"), ...folded],
      current_bet: 100,
      total_pot: 150,
      to_act: 0,
      hero_to_act: true,
      legal: { ...tournamentView().legal!, call_amount: 100, min_raise_to: 200, max_raise_to: jam, can_raise: true },
    },
    {
      ...base,
      seats: [seat(0, 0, jam, "AllIn"), seat(1, 14_950, 50, "Active"), seat(2, 14_900, 100, "Active"), ...folded],
      current_bet: jam,
      total_pot: jam + 150,
      to_act: 1,
      hero_to_act: false,
      legal: null,
    },
    {
      ...base,
      seats: [seat(0, 0, jam, "AllIn"), seat(1, 14_950, 50, "Folded"), seat(2, 14_900, 100, "Active"), ...folded],
      current_bet: jam,
      total_pot: jam + 150,
      to_act: 2,
      hero_to_act: false,
      legal: null,
    },
    {
      ...base,
      seats: [
        seat(0, jam + 150, 100, "Active"),
        seat(1, 14_950, 50, "Folded"),
        seat(2, 14_900, 100, "Folded"),
        ...folded,
      ],
      stage: "Complete",
      current_bet: jam,
      total_pot: 250,
      to_act: null,
      hero_to_act: false,
      hand_complete: true,
      legal: null,
    },
  ];
  let at = 0;
  const now = async () => views[at]!;
  const tournamentNextHand = vi.fn(async () => ({ ...views[0]!, hands_played: 1 }));
  return {
    tournamentNextHand,
    client: client({
      startTournament: now,
      tournamentView: now,
      tournamentAction: async () => views[(at = 1)]!,
      tournamentStepBot: () => {
        at = Math.min(at + 1, 3);
        return at === 3 ? lost() : Promise.resolve({ acted: true, view: views[at]! });
      },
      tournamentNextHand,
    }),
  };
}

describe("a jam everyone folds to", () => {
  const refused = () => Promise.reject("command tournament_step_bot ended without an answer");
  const unanswered = () => new Promise<never>(() => {});
  it.each([
    ["refused", "Off", refused, 0],
    ["never answered", "Off", unanswered, kStepPatienceMs],
    ["refused", "On", refused, 0],
    ["never answered", "On", unanswered, kStepPatienceMs],
  ] as const)("the last fold's answer %s: the settled hand's end, Auto: %s", async (_n, auto, lost, wait) => {
    const clock = new FakeClock();
    const { client: c, tournamentNextHand } = foldedJam(lost);
    await register(c, clock);
    if (auto === "Off") await userEvent.click(screen.getByRole("button", { name: "Auto: On" }));
    await userEvent.click(screen.getByRole("button", { name: "Instant" }));
    await userEvent.click(screen.getByRole("button", { name: "All-in" }));
    await userEvent.click(screen.getByRole("button", { name: "Raise 16,746" }));
    expect(screen.getByText("Opponents acting…")).toBeInTheDocument();
    // Both folds 60 ms apart, then the patience for an answer that never comes.
    await act(() => clock.advance(120 + wait));
    expect(screen.getByTestId("pot")).toHaveTextContent(/^Pot\s*250$/);
    expect(screen.getAllByTestId("seat-stack")[0]).toHaveTextContent("16,896");
    expect(screen.queryByText("All-in")).toBeNull();
    expect(screen.queryByText("Opponents acting…")).toBeNull();
    if (auto === "Off") {
      await act(() => clock.advance(10_000));
      expect(tournamentNextHand).not.toHaveBeenCalled();
      await userEvent.click(screen.getByRole("button", { name: "Next hand →" }));
    } else {
      await act(() => clock.advance(kAutoAdvanceMs));
    }
    expect(tournamentNextHand).toHaveBeenCalledTimes(1);
  });
});

describe("cash screen", () => {
  it("sends a finished hand to the lab: the drawer closes and the lab opens", async () => {
    const startLab = vi.fn(async () => cashView());
    render(<App client={client({ handHistory: async () => [fixtureHand()], startLab })} />);
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Hands" }));
    await userEvent.click(await screen.findByTestId("hand-row"));
    await userEvent.click(screen.getByRole("button", { name: "Send to Lab →" }));
    expect(await screen.findByRole("button", { name: "Edit spot" })).toBeInTheDocument();
    expect(startLab).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog", { name: "Hand History" })).toBeNull();
  });

  it("shows Next hand → on a finished hand and the waiting line while opponents act", async () => {
    const finished: GameView = { ...cashView(), hero_to_act: false, hand_complete: true, to_act: null };
    const nextHand = vi.fn(async () => ({ ...cashView(), hero_to_act: false, to_act: 3, legal: null }));
    render(
      <App
        client={client({ startSession: async () => finished, nextHand })}
        deps={{ clock: new FakeClock(), random: () => 0 }}
      />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Next hand →" }));
    expect(await screen.findByText("Opponents acting…")).toBeInTheDocument();
  });
});

describe("header controls", () => {
  it("Stats opens the dashboard drawer; Escape closes it; the flags and speed outlive the session", async () => {
    render(<App client={createCommandClient(false)} />);
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    const stats = await screen.findByRole("button", { name: "Stats 91%" });
    expect(stats).toHaveAttribute("title", "Session stats, GTO accuracy, and your recent leaks");
    await userEvent.click(stats);
    expect(screen.getByRole("dialog", { name: "Session Dashboard" })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "Session Dashboard" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Auto: On" }));
    await userEvent.click(screen.getByRole("button", { name: "Types: Hidden" }));
    await userEvent.click(screen.getByRole("button", { name: "Realistic" }));
    await userEvent.click(screen.getByRole("button", { name: "Exit" }));
    await userEvent.click(await screen.findByRole("tab", { name: "Play" }));
    await userEvent.click(screen.getByRole("button", { name: "Tournament" }));
    await userEvent.click(screen.getByRole("button", { name: "Register →" }));
    expect(await screen.findByRole("button", { name: "Auto: Off" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Types: Shown" })).toBeInTheDocument();
    // Each table has its own speed: the tournament's is still "Fast".
    expect(screen.getByRole("button", { name: "Fast" })).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(screen.getByRole("button", { name: "Exit" }));
    await userEvent.click(await screen.findByRole("tab", { name: "Play" }));
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    expect(await screen.findByRole("button", { name: "Realistic" })).toHaveAttribute("aria-pressed", "true");
  });
});

describe("seats", () => {
  const seat = (over: Partial<SeatView>): SeatView => ({ ...cashView().seats[2]!, ...over });
  const table = (seats: SeatView[]) => render(<PokerTable view={{ ...cashView(), seats }} revealTypes={false} />);

  it("opens the statistics on hover, pins on click; none for the hero or without hands", async () => {
    table([
      cashView().seats[0]!,
      seat({ seat: 1 }),
      seat({ seat: 2, observed: { ...seat({}).observed!, hands_dealt: 0 } }),
    ]);
    const opp = document.querySelector('[data-seat="1"]')!;
    expect(screen.queryByTestId("seat-hud")).toBeNull();
    fireEvent.mouseEnter(opp);
    expect(within(screen.getByTestId("seat-hud")).getByText("38 hands")).toBeInTheDocument();
    fireEvent.mouseLeave(opp);
    expect(screen.queryByTestId("seat-hud")).toBeNull();
    fireEvent.click(opp);
    fireEvent.mouseLeave(opp);
    expect(screen.getByTestId("seat-hud")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("seat-hud"));
    expect(screen.getByTestId("seat-hud")).toBeInTheDocument();
    fireEvent.click(opp);
    expect(screen.queryByTestId("seat-hud")).toBeNull();
    for (const other of ['[data-seat="0"]', '[data-seat="2"]']) {
      fireEvent.mouseEnter(document.querySelector(other)!);
      expect(screen.queryByTestId("seat-hud")).toBeNull();
    }
  });

  it("a folded hero keeps the cards; a folded opponent shows Folded even with known cards", () => {
    const hole = cashView().seats[0]!.hole;
    table([
      { ...cashView().seats[0]!, status: "Folded" },
      seat({ seat: 1, status: "Folded", hole }),
      seat({ seat: 2, status: "AllIn" }),
    ]);
    const cards = (s: number) =>
      [...document.querySelectorAll(`[data-seat="${s}"] [data-card]`)].map((e) => e.getAttribute("data-card"));
    expect(cards(0)).toEqual(["Ace-Spades", "King-Spades"]);
    expect(cards(1)).toEqual([]);
    expect(within(document.querySelector<HTMLElement>('[data-seat="1"]')!).getByText("Folded")).toBeInTheDocument();
    expect(within(document.querySelector<HTMLElement>('[data-seat="2"]')!).getByText("All-in")).toBeInTheDocument();
    expect(cards(2)).toEqual(["back", "back"]);
  });
});
