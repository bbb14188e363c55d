import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { Action, LegalActions } from "../commands/types";
import { ActionBar } from "./ActionBar";

const legal = (over: Partial<LegalActions> = {}): LegalActions => ({
  seat: 0,
  can_fold: true,
  can_check: false,
  can_call: true,
  call_amount: 2,
  can_raise: true,
  min_raise_to: 4,
  max_raise_to: 200,
  ...over,
});

function bar(over: Partial<Parameters<typeof ActionBar>[0]> = {}) {
  const onAction = vi.fn<(a: Action) => void>();
  const props = { legal: legal(), pot: 3, bb: 2, currentBet: 2, preflop: true, onAction, recommended: null, ...over };
  const view = render(<ActionBar {...props} />);
  return { onAction, props, ...view };
}
const field = () => screen.getByRole("spinbutton") as HTMLInputElement;
const buttonTexts = () => screen.getAllByRole("button").map((b) => b.textContent);

describe("ActionBar", () => {
  it("shows the unopened preflop bar with its presets and GTO", async () => {
    const { onAction } = bar({ recommended: { kind: "Raise", to: 5 } });
    expect(buttonTexts()).toEqual([
      "2bb",
      "2.5bb",
      "3bb",
      "4bb",
      "All-in",
      "GTO",
      "★ Play GTO · Raise 5",
      "Fold",
      "Call 2",
      "Raise 4",
    ]);
    expect(screen.getByText("Raise to")).toBeInTheDocument();
    expect(screen.getByTestId("size-bb").textContent).toBe("2.0bb");
    await userEvent.click(screen.getByRole("button", { name: "2.5bb" }));
    expect(field().value).toBe("5");
    expect(screen.getByTestId("size-bb").textContent).toBe("2.5bb");
    await userEvent.click(screen.getByRole("button", { name: "Raise 5" }));
    expect(onAction).toHaveBeenLastCalledWith({ kind: "Raise", to: 5 });
    await userEvent.click(screen.getByRole("button", { name: "★ Play GTO · Raise 5" }));
    expect(onAction).toHaveBeenLastCalledWith({ kind: "Raise", to: 5 });
  });

  it.each([
    ["GTO", "Load the GTO-recommended size, then confirm with the bet/raise button"],
    [
      "★ Play GTO · Raise 5",
      "Play the exact GTO action. Heads-up postflop this follows the exact solver; otherwise the coach's chart / MDF read.",
    ],
  ])("%s explains itself above the bar while hovered, with no native tooltip", async (name, tip) => {
    bar({ recommended: { kind: "Raise", to: 5 } });
    const button = screen.getByRole("button", { name });
    expect(button).not.toHaveAttribute("title");
    expect(screen.queryByRole("tooltip")).toBeNull();
    await userEvent.hover(button);
    expect(screen.getByRole("tooltip").textContent).toBe(tip);
    expect(button).toHaveAccessibleDescription(tip);
    expect(screen.getByRole("tooltip")).toHaveClass("pointer-events-none", "bottom-full");
    await userEvent.unhover(button);
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("facing a raise to 6 starts at 18 and 3.5× sets 21", async () => {
    bar({ currentBet: 6, pot: 9, legal: legal({ call_amount: 4, min_raise_to: 10 }) });
    expect(field().value).toBe("18");
    await userEvent.click(screen.getByRole("button", { name: "3.5×" }));
    expect(field().value).toBe("21");
  });

  it("typing: 0 or empty give the minimum, leaving the field clamps, sending clamps", async () => {
    const { onAction } = bar();
    fireEvent.change(field(), { target: { value: "0" } });
    expect(screen.getByRole("button", { name: "Raise 4" })).toBeInTheDocument();
    fireEvent.change(field(), { target: { value: "100000" } });
    expect(screen.getByRole("button", { name: "Raise 100k" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Raise 100k" }));
    expect(onAction).toHaveBeenLastCalledWith({ kind: "Raise", to: 200 });
    fireEvent.blur(field());
    expect(field().value).toBe("200");
  });

  it("resets to the default when the spot changes, not on a new pot alone", async () => {
    const { props, rerender } = bar();
    await userEvent.click(screen.getByRole("button", { name: "4bb" }));
    rerender(<ActionBar {...props} pot={50} />);
    expect(field().value).toBe("8");
    rerender(<ActionBar {...props} pot={50} legal={legal({ seat: 3 })} />);
    expect(field().value).toBe("4");
  });

  it("a range of one value disables sizing but All-in and the raise still work", async () => {
    const { onAction } = bar({
      legal: legal({ min_raise_to: 150, max_raise_to: 150 }),
      recommended: { kind: "Raise", to: 150 },
    });
    expect(field()).toBeDisabled();
    expect(screen.getByRole("slider")).toBeDisabled();
    for (const name of ["2bb", "2.5bb", "3bb", "4bb", "GTO"])
      expect(screen.getByRole("button", { name })).toBeDisabled();
    expect(screen.getByRole("button", { name: "All-in" })).toBeEnabled();
    await userEvent.click(screen.getByRole("button", { name: "Raise 150" }));
    expect(onAction).toHaveBeenLastCalledWith({ kind: "Raise", to: 150 });
  });

  it("the big blind's option reads Bet and sends Bet; no raise hides sizing", async () => {
    const { onAction, unmount } = bar({ legal: legal({ call_amount: 0, can_check: true, can_fold: false }) });
    expect(buttonTexts().slice(-2)).toEqual(["Check", "Bet 4"]);
    expect(screen.getByText("Bet to")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Bet 4" }));
    expect(onAction).toHaveBeenLastCalledWith({ kind: "Bet", to: 4 });
    unmount();
    bar({ legal: legal({ can_raise: false, can_call: false }) });
    expect(buttonTexts()).toEqual(["Fold", "Call 2"]);
    expect(screen.getByRole("button", { name: "Call 2" })).toBeDisabled();
    expect(screen.queryByRole("spinbutton")).toBeNull();
  });

  it("flop sizes and exact amounts", () => {
    bar({
      preflop: false,
      pot: 16_800,
      currentBet: 0,
      bb: 1400,
      exact: true,
      legal: legal({ call_amount: 0, can_check: true, min_raise_to: 1400, max_raise_to: 30_000 }),
    });
    expect(buttonTexts()).toEqual(["⅓", "½", "⅔", "¾", "Pot", "All-in", "Fold", "Check", "Bet 1,400"]);
  });

  it("disabled disables everything", () => {
    bar({ disabled: true, recommended: { kind: "Call" } });
    for (const b of screen.getAllByRole("button")) expect(b).toBeDisabled();
    expect(field()).toBeDisabled();
  });
});
