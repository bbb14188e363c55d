import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("../bridge/bridge", () => ({ hasBridge: () => false, inShell: () => false, invokeBridge: vi.fn() }));

import { createCommandClient } from "../commands/client";
import { cashView } from "../commands/preview";
import { App, kAutoAdvanceMs } from "./App";

afterEach(() => vi.useRealTimers());

describe("auto-advance on the cash table", () => {
  it("deals the next hand 2,500 ms after a hand ends, once", async () => {
    vi.useFakeTimers();
    const finished = { ...cashView(), hand_complete: true, hero_to_act: false, to_act: null };
    const nextHand = vi.fn(async () => ({ ...cashView(), hand_number: 13 }));
    const client = { ...createCommandClient(false), startSession: vi.fn(async () => finished), nextHand };
    render(<App client={client} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    });
    expect(screen.getByRole("button", { name: "Exit" })).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(kAutoAdvanceMs - 1));
    expect(nextHand).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(nextHand).toHaveBeenCalledTimes(1);
    // The new hand is live, so nothing is armed any more.
    await act(async () => vi.advanceTimersByTime(10 * kAutoAdvanceMs));
    expect(nextHand).toHaveBeenCalledTimes(1);
  });

  it("arms nothing while the hand is live", async () => {
    vi.useFakeTimers();
    const nextHand = vi.fn(async () => cashView());
    render(<App client={{ ...createCommandClient(false), nextHand }} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    });
    await act(async () => vi.advanceTimersByTime(10 * kAutoAdvanceMs));
    expect(nextHand).not.toHaveBeenCalled();
  });
});
