import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { PlaySetup } from "./PlaySetup";

const pick = (group: string, label: string) =>
  userEvent.click(within(screen.getByRole("group", { name: group })).getByRole("button", { name: label }));

describe("PlaySetup", () => {
  it("starts a cash game with the chosen table; choices survive a game-type toggle", async () => {
    const onStartCash = vi.fn();
    render(<PlaySetup onStartCash={onStartCash} onStartTournament={vi.fn()} error={null} />);
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Veldrin · No-Limit Hold'em");
    await pick("Stakes", "$2 / $5");
    await pick("Starting stack", "200bb");
    await pick("Percent", "5%");
    await pick("Cap", "5bb");
    await pick("Game type", "Tournament");
    expect(screen.queryByRole("group", { name: "Stakes" })).toBeNull();
    await pick("Game type", "Cash game");
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    expect(JSON.stringify(onStartCash.mock.calls[0])).toBe(
      '[{"num_seats":9,"small_blind":2,"big_blind":5,"ante":0,"starting_stack":1000,"rake_bps":500,"rake_cap":25,"straddle":false},0,"Medium"]',
    );
  });

  it("registers for a tournament with the field line and skill text", async () => {
    const onStartTournament = vi.fn();
    render(<PlaySetup onStartCash={vi.fn()} onStartTournament={onStartTournament} error={null} />);
    await pick("Game type", "Tournament");
    await pick("Field size", "90");
    expect(screen.getByText(/^90 runners/).textContent).toBe(
      "90 runners · 9-handed · 150bb start · moderately turbo · ~14 paid. Players move to your table as others bust; ICM + escalating blinds throughout.",
    );
    await pick("Opponent skill", "Hard");
    expect(screen.getByText("Pros — tight, aggressive, near-GTO")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Register →" }));
    expect(JSON.stringify(onStartTournament.mock.calls[0])).toBe(
      '[{"field_size":90,"starting_stack":15000,"seats_per_table":9,"minutes_per_level":8},"Hard"]',
    );
  });

  it("starts from the defaults on every showing and shows the start error", async () => {
    const { unmount } = render(<PlaySetup onStartCash={vi.fn()} onStartTournament={vi.fn()} error={null} />);
    await pick("Players", "6");
    unmount();
    render(<PlaySetup onStartCash={vi.fn()} onStartTournament={vi.fn()} error="no seats left" />);
    expect(
      within(screen.getByRole("group", { name: "Players" })).getByRole("button", { pressed: true }).textContent,
    ).toBe("9");
    expect(screen.getByRole("alert").textContent).toBe("no seats left");
  });
});
