import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";

const calls: string[] = [];
vi.mock("../bridge/bridge", () => ({
  hasBridge: () => false,
  inShell: () => true,
  invokeBridge: vi.fn(async (name: string) => {
    calls.push(name);
    return name === "app.version" ? "0.1.5" : null;
  }),
}));

import { createCommandClient } from "../commands/client";
import { App } from "../app/App";

const checks = () => calls.filter((c) => c === "updater.check").length;

describe("update notices on the home screen", () => {
  it("check twice every time the home screen is shown", async () => {
    render(<App client={createCommandClient(false)} />);
    await waitFor(() => expect(checks()).toBe(2));
    expect(await screen.findByTestId("version-badge")).toHaveTextContent(/^v0\.1\.5· latest$/);
    await userEvent.click(screen.getByRole("tab", { name: "Drill" }));
    await userEvent.click(await screen.findByRole("button", { name: "Start drilling →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    await waitFor(() => expect(checks()).toBe(4));
    // Switching tabs on the home screen is no new visit.
    await userEvent.click(screen.getByRole("tab", { name: "Play" }));
    await new Promise((r) => setTimeout(r, 50));
    expect(checks()).toBe(4);
    expect(calls.filter((c) => c === "app.version")).toHaveLength(2);
  });
});
