import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { createCommandClient, type CommandClient } from "../commands/client";
import { deferred } from "../test/fakeClock";
import { fixtureHand } from "../test/handFixture";
import { HandHistoryDrawer } from "./HandHistoryDrawer";

const client = (over: Partial<CommandClient>) => ({ ...createCommandClient(false), ...over }) as CommandClient;

describe("HandHistoryDrawer", () => {
  it("shows the empty text when the list fails, and Escape closes", async () => {
    const onClose = vi.fn();
    render(
      <HandHistoryDrawer
        client={client({ handHistory: () => Promise.reject("x") })}
        onClose={onClose}
        sendToLab={vi.fn()}
      />,
    );
    expect(
      await screen.findByText(
        "No completed hands yet. Play a hand or two and each one lands here for step-by-step review.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText("0 hands · click to replay")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("lists hands newest first with position, badge and net", async () => {
    const handHistory = vi.fn(async () => [fixtureHand(3), fixtureHand(9), { ...fixtureHand(5), decisions: [] }]);
    render(<HandHistoryDrawer client={client({ handHistory })} onClose={vi.fn()} sendToLab={vi.fn()} />);
    await waitFor(() => expect(screen.getAllByTestId("hand-row")).toHaveLength(3));
    expect(screen.getAllByTestId("hand-row").map((r) => r.textContent)).toEqual([
      "#9BTNA♠10♠A♥7♦2♣9♠4♥Mistake+15",
      "#5BTNA♠10♠A♥7♦2♣9♠4♥+15",
      "#3BTNA♠10♠A♥7♦2♣9♠4♥Mistake+15",
    ]);
    expect(screen.getAllByTitle("A10s · net +15 chips")).toHaveLength(3);
    expect(screen.getByText("3 hands · click to replay")).toBeInTheDocument();
    expect(handHistory).toHaveBeenCalledTimes(1);
  });

  it("replays a hand step by step with the keys; Escape closes the replayer first", async () => {
    const onClose = vi.fn();
    render(
      <HandHistoryDrawer
        client={client({ handHistory: async () => [fixtureHand()] })}
        onClose={onClose}
        sendToLab={vi.fn()}
      />,
    );
    await userEvent.click(await screen.findByTestId("hand-row"));
    expect(screen.getByTestId("replay-title").textContent).toBe("Hand #7 · BTN A10s");
    expect(screen.getByTestId("replay-step").textContent).toBe("Preflop · step 0/13");
    expect(screen.getByTestId("replay-action").textContent).toBe("Blinds posted — step forward to play the hand.");
    expect(screen.getByRole("button", { name: "← Back" })).toBeDisabled();
    for (let i = 0; i < 4; i++) await userEvent.keyboard("{ArrowRight}");
    expect(screen.getByTestId("replay-action").textContent).toBe("You · BTN Raise to 6 pot 9");
    expect(screen.getByTestId("replay-coach").textContent).toBe(
      "Coach · Preflop · Unopened (RFI)OptimalYou: Raise 6 — Standard button open.",
    );
    await userEvent.keyboard("{ArrowRight}");
    expect(screen.getByTestId("replay-action").textContent).toBe("Seat 2 · SB Fold pot 9");
    expect(screen.queryByTestId("replay-coach")).toBeNull();
    for (let i = 0; i < 6; i++) await userEvent.keyboard("{ArrowRight}");
    expect(screen.getByTestId("replay-step").textContent).toBe("Turn · step 11/13");
    expect(screen.getByTestId("replay-coach").textContent).toBe(
      "Coach · Turn · Checked to youMistakeYou: Check — Keep betting top pair.−1.2bb",
    );
    for (let i = 0; i < 5; i++) await userEvent.keyboard("{ArrowRight}");
    expect(screen.getByTestId("replay-step").textContent).toBe("River · step 13/13");
    expect(screen.getByRole("button", { name: "Next →" })).toBeDisabled();
    await userEvent.keyboard("{ArrowLeft}");
    expect(screen.getByTestId("replay-step").textContent).toBe("River · step 12/13");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByTestId("replay-title")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("reveal all shows the mucked hands; shown hands are up from the start", async () => {
    const hand = {
      ...fixtureHand(),
      holes: fixtureHand().holes.map(
        (h, i) =>
          h ??
          (i === 1
            ? [
                { rank: "Two", suit: "Clubs" },
                { rank: "Three", suit: "Clubs" },
              ]
            : null),
      ),
    } as ReturnType<typeof fixtureHand>;
    render(
      <HandHistoryDrawer client={client({ handHistory: async () => [hand] })} onClose={vi.fn()} sendToLab={vi.fn()} />,
    );
    await userEvent.click(await screen.findByTestId("hand-row"));
    const faces = () =>
      [...document.querySelectorAll("[data-replay-seat] [data-card]")].map((e) => e.getAttribute("data-card"));
    expect(faces().filter((f) => f !== "back")).toEqual(["Ace-Spades", "Ten-Spades", "King-Hearts", "Queen-Clubs"]);
    await userEvent.click(screen.getByRole("button", { name: "Reveal all" }));
    expect(faces().filter((f) => f !== "back")).toContain("Two-Clubs");
    expect(screen.getByRole("button", { name: "Hide mucked" })).toHaveAttribute(
      "title",
      "Show every seat's hole cards, not just the honest showdown reveals",
    );
  });

  it("a refused lab start stays in the footer; the replayer can try again", async () => {
    const send = deferred<string | null>();
    const sendToLab = vi.fn((_spec: unknown) => send.promise);
    render(
      <HandHistoryDrawer
        client={client({ handHistory: async () => [fixtureHand()] })}
        onClose={vi.fn()}
        sendToLab={sendToLab}
      />,
    );
    await userEvent.click(await screen.findByTestId("hand-row"));
    expect(screen.getByTestId("replay-footer").textContent).toBe(
      "Re-open this exact spot in the Situation Lab — all holes + runout preserved.",
    );
    await userEvent.click(screen.getByRole("button", { name: "Send to Lab →" }));
    expect(screen.getByRole("button", { name: "Opening…" })).toBeDisabled();
    await act(async () => send.resolve("The Situation Lab requires the desktop app."));
    expect(screen.getByTestId("replay-footer").textContent).toBe("The Situation Lab requires the desktop app.");
    expect(JSON.stringify(sendToLab.mock.calls[0]![0])).toContain('"starting_stack":200');
    expect(screen.getByRole("button", { name: "Send to Lab →" })).toBeEnabled();
  });
});
