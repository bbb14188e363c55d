import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { CardPicker } from "./CardPicker";

function picker(onClear?: () => void) {
  const onPick = vi.fn();
  const onClose = vi.fn();
  render(
    <CardPicker title="Board 1" used={new Set(["Ace-Spades"])} onPick={onPick} onClose={onClose} onClear={onClear} />,
  );
  return { onPick, onClose };
}

describe("CardPicker", () => {
  it("offers 52 cards, suits by row from the ace down; used cards are disabled", async () => {
    const { onPick, onClose } = picker();
    const cards = screen.getAllByRole("button").filter((b) => b.getAttribute("aria-label")?.includes("-"));
    expect(cards).toHaveLength(52);
    expect(cards.slice(0, 2).map((b) => b.textContent)).toEqual(["A♠", "K♠"]);
    expect(cards[51]!.getAttribute("aria-label")).toBe("Two-Clubs");
    expect(screen.getByRole("button", { name: "Ace-Spades" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Done" })).toHaveAttribute("title", "Close (Esc)");
    expect(screen.queryByRole("button", { name: "Clear slot" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Ten-Hearts" }));
    expect(onPick).toHaveBeenCalledWith({ rank: "Ten", suit: "Hearts" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on Escape and on a click outside the panel, not inside", async () => {
    const { onClose } = picker();
    await userEvent.click(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTestId("card-picker-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("clears the slot, then closes", async () => {
    const onClear = vi.fn();
    const { onClose } = picker(onClear);
    await userEvent.click(screen.getByRole("button", { name: "Clear slot" }));
    expect([onClear.mock.calls.length, onClose.mock.calls.length]).toEqual([1, 1]);
  });
});
