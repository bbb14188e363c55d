import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it, vi } from "vitest";

vi.mock("../bridge/bridge", () => ({ hasBridge: () => false, inShell: () => false, invokeBridge: vi.fn() }));

import { createCommandClient, kLabNeedsDesktop, type CommandClient } from "../commands/client";
import { App } from "./App";
import { appReducer, initialAppState, type AppEvent, type AppState } from "./appState";
import { loadScreens } from "./screens";

// The page fetches the other screens' code after its first paint; a loaded machine must not turn
// the on-demand fetch of a test that clicks at once into a find time-out.
beforeAll(() => loadScreens());

const tabNames = () =>
  within(screen.getAllByRole("tablist")[0]!)
    .getAllByRole("tab")
    .map((t) => t.textContent);
const activeTab = () =>
  screen
    .getAllByRole("tab")
    .filter((t) => t.getAttribute("aria-selected") === "true")
    .map((t) => t.textContent);

describe("app reducer exits", () => {
  const from = (over: Partial<AppState>) => ({ ...initialAppState, ...over });
  it.each<[string, Partial<AppState>, AppEvent, Partial<AppState>]>([
    [
      "cash exit keeps the sub-tab",
      { mode: "cash", statsTab: "tourney" },
      { type: "exitCash" },
      { mode: "none", homeTab: "stats", statsTab: "tourney" },
    ],
    [
      "cash exit keeps cash sub-tab",
      { mode: "cash" },
      { type: "exitCash" },
      { mode: "none", homeTab: "stats", statsTab: "cash" },
    ],
    [
      "tournament exit",
      { mode: "tournament" },
      { type: "exitTournament" },
      { mode: "none", homeTab: "stats", statsTab: "tourney" },
    ],
    ["drill exit", { mode: "drill", homeTab: "play" }, { type: "exitDrill" }, { mode: "none", homeTab: "drill" }],
    ["lab exit", { mode: "lab", homeTab: "play" }, { type: "exitLab" }, { mode: "none", homeTab: "lab" }],
    [
      "refused start",
      { mode: "cash", homeTab: "stats" },
      { type: "startFailed", text: "boom" },
      { mode: "none", homeTab: "play", startError: "boom" },
    ],
    ["new start clears the refusal", { startError: "boom" }, { type: "startCash" }, { mode: "cash", startError: null }],
  ])("%s", (_n, before, event, after) => {
    expect(appReducer(from(before), event)).toEqual(from({ ...before, ...after }));
  });

  it("starts with the documented flags", () => {
    expect(initialAppState).toMatchObject({
      mode: "none",
      homeTab: "play",
      statsTab: "cash",
      lastLabSpec: null,
      revealTypes: false,
      autoAdvance: true,
      statsOpen: false,
      handsOpen: false,
    });
  });
});

describe("App in a plain browser", () => {
  it("shows the four tabs in order with Play active and no update notices", () => {
    render(<App client={createCommandClient(false)} />);
    expect(tabNames()).toEqual(["Play", "Drill", "Lab", "Stats & History"]);
    expect(activeTab()).toEqual(["Play"]);
    expect(screen.queryByTestId("version-badge")).toBeNull();
    expect(screen.queryByTestId("update-banner")).toBeNull();
    expect(document.querySelector("[data-veldrin-ready]")).toBe(screen.getAllByRole("tablist")[0]);
  });

  it("keeps the mode on a refused lab start and shows the lab text", async () => {
    render(<App client={createCommandClient(false)} />);
    await userEvent.click(screen.getByRole("tab", { name: "Lab" }));
    await userEvent.click(await screen.findByRole("button", { name: "Play this spot →" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(new RegExp(`^${kLabNeedsDesktop}$`));
    expect(activeTab()).toEqual(["Lab"]);
  });

  it("exits a tournament to Stats & History · Tournaments, a cash table to the last sub-tab", async () => {
    render(<App client={createCommandClient(false)} />);
    await userEvent.click(screen.getByRole("button", { name: "Tournament" }));
    await userEvent.click(screen.getByRole("button", { name: "Register →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    await waitFor(() => expect(activeTab()).toEqual(["Stats & History", "Tournaments"]));
    await userEvent.click(screen.getByRole("tab", { name: "Play" }));
    await userEvent.click(await screen.findByRole("button", { name: "Sit down →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    await waitFor(() => expect(activeTab()).toEqual(["Stats & History", "Tournaments"]));
  });

  it("drill start shows the drill, its exit lands on the Drill tab", async () => {
    render(<App client={createCommandClient(false)} />);
    await userEvent.click(screen.getByRole("tab", { name: "Drill" }));
    await userEvent.click(await screen.findByRole("button", { name: "Start drilling →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    expect(activeTab()).toEqual(["Drill"]);
  });
});

function stubClient(over: Partial<CommandClient>): CommandClient {
  return { ...createCommandClient(false), ...over };
}

describe("App with a backend", () => {
  it.each([
    ["cash", "Sit down →", { startSession: vi.fn(() => Promise.reject("no seats left")) }],
    ["tournament", "Register →", { startTournament: vi.fn(() => Promise.reject("no seats left")) }],
  ])("a refused %s start returns to Play with the text under the button", async (_k, button, over) => {
    render(<App client={stubClient(over)} />);
    if (button === "Register →") await userEvent.click(screen.getByRole("button", { name: "Tournament" }));
    await userEvent.click(screen.getByRole("button", { name: button }));
    expect(await screen.findByRole("alert")).toHaveTextContent(/^no seats left$/);
    expect(activeTab()).toEqual(["Play"]);
    expect(screen.queryByText("Dealing in…")).toBeNull();
  });

  it("shows “Dealing in…” until the cash view arrives", async () => {
    let deal: (v: unknown) => void = () => {};
    const preview = createCommandClient(false);
    render(<App client={stubClient({ startSession: vi.fn(() => new Promise((r) => (deal = r))) as never })} />);
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    expect(screen.getByText("Dealing in…")).toBeInTheDocument();
    deal(await preview.getView());
    expect(await screen.findByRole("button", { name: "Exit" })).toBeInTheDocument();
  });

  it.each([
    ["cash", "Sit down →", "This session could not be saved to your history.", { endSession: vi.fn(async () => []) }],
    [
      "tournament",
      "Register →",
      "This tournament could not be saved to your history.",
      { endTournament: vi.fn(async () => []) },
    ],
  ])(
    "an ended %s missing from the stored list shows the notice on Stats & History until dismissed",
    async (_k, button, text, over) => {
      render(<App client={stubClient({ inDesktop: true, ...over })} />);
      if (button === "Register →") await userEvent.click(screen.getByRole("button", { name: "Tournament" }));
      await userEvent.click(screen.getByRole("button", { name: button }));
      await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
      const notice = await screen.findByTestId("unsaved-notice");
      expect(notice).toHaveTextContent(new RegExp(`^${text}×$`));
      expect(notice).toHaveAttribute("role", "alert");
      await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
      expect(screen.queryByTestId("unsaved-notice")).toBeNull();
    },
  );

  it.each([
    ["cash", "Sit down →", "This session could not be saved. It stays open, so nothing is lost.", "endSession"],
    [
      "tournament",
      "Register →",
      "This tournament could not be saved. It stays open, so nothing is lost.",
      "endTournament",
    ],
  ] as const)(
    "a failed %s end stays at the table with its reason; Try again ends it once it stores",
    async (_k, button, text, end) => {
      const preview = createCommandClient(false);
      let stored = false;
      const ended = vi.fn(async () => {
        if (!stored) throw "could not store the session: cannot lock history.lock: it is a folder";
        return end === "endSession" ? preview.sessionHistory() : preview.tournamentHistory();
      });
      render(<App client={stubClient({ inDesktop: true, [end]: ended })} />);
      if (button === "Register →") await userEvent.click(screen.getByRole("button", { name: "Tournament" }));
      await userEvent.click(screen.getByRole("button", { name: button }));
      await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
      const notice = await screen.findByTestId("kept-open-notice");
      expect(notice).toHaveAttribute("role", "alert");
      expect(notice).toHaveTextContent(
        new RegExp(`^${text}could not store the session: cannot lock history.lock: it is a folderTry again×$`),
      );
      expect(screen.getByRole("button", { name: "Exit" })).toBeInTheDocument(); // still at the table
      // Exit again fails the same way and loses nothing; Try again once the cause is gone leaves.
      await userEvent.click(screen.getByRole("button", { name: "Exit" }));
      await waitFor(() => expect(ended).toHaveBeenCalledTimes(2));
      expect(screen.getByTestId("kept-open-notice")).toBeInTheDocument();
      stored = true;
      await userEvent.click(screen.getByRole("button", { name: "Try again" }));
      await waitFor(() => expect(activeTab()[0]).toEqual("Stats & History"));
      expect(ended).toHaveBeenCalledTimes(3);
      expect(screen.queryByTestId("kept-open-notice")).toBeNull();
    },
  );

  it("a dismissed failure leaves the table as it is; a stored end and the preview show nothing", async () => {
    const { unmount } = render(
      <App client={stubClient({ inDesktop: true, endSession: vi.fn(() => Promise.reject("history folder busy")) })} />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    expect(await screen.findByTestId("unsaved-reason")).toHaveTextContent(/^history folder busy$/);
    await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByTestId("kept-open-notice")).toBeNull();
    expect(screen.getByRole("button", { name: "Exit" })).toBeInTheDocument();
    expect(screen.queryByTestId("unsaved-notice")).toBeNull();
    unmount();

    // The head stamped after the end, with at least the hands the table showed: this game's record.
    const stored = async () => {
      const [first] = await createCommandClient(false).sessionHistory();
      return [{ ...first!, ts_ms: Date.now() + 5, summary: { ...first!.summary, hands_played: 10_000 } }];
    };
    render(<App client={stubClient({ inDesktop: true, endSession: vi.fn(stored) })} />);
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    await waitFor(() => expect(activeTab()).toEqual(["Stats & History", "Cash"]));
    expect(screen.queryByTestId("unsaved-notice")).toBeNull();
  });

  it("the preview stores nothing and says nothing", async () => {
    render(<App client={createCommandClient(false)} />);
    await userEvent.click(screen.getByRole("button", { name: "Sit down →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Exit" }));
    await waitFor(() => expect(activeTab()).toEqual(["Stats & History", "Cash"]));
    expect(screen.queryByTestId("unsaved-notice")).toBeNull();
  });

  it("lab: Edit spot keeps the hand, Done ends it, Re-run starts the same set-up again", async () => {
    const preview = createCommandClient(false);
    const startLab = vi.fn(async () => preview.getView());
    const endLab = vi.fn(async () => null);
    render(<App client={stubClient({ startLab, endLab })} />);
    await userEvent.click(screen.getByRole("tab", { name: "Lab" }));
    await userEvent.click(await screen.findByRole("button", { name: "Play this spot →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Re-run spot" }));
    expect(startLab).toHaveBeenCalledTimes(2);
    expect(startLab.mock.calls[1]).toEqual(startLab.mock.calls[0]);
    await userEvent.click(screen.getByRole("button", { name: "Edit spot" }));
    expect(activeTab()).toEqual(["Lab"]);
    expect(endLab).not.toHaveBeenCalled();
    await userEvent.click(await screen.findByRole("button", { name: "Play this spot →" }));
    await userEvent.click(await screen.findByRole("button", { name: "Done" }));
    await waitFor(() => expect(activeTab()).toEqual(["Lab"]));
    expect(endLab).toHaveBeenCalledTimes(1);
  });
});

describe("games the start stored after the program ended", () => {
  const lines = () =>
    within(screen.getByTestId("recovered-notice"))
      .getAllByRole("paragraph")
      .map((p) => p.textContent);

  it("asked once; shown on the home screen until ×, on every tab", async () => {
    const recoveredGames = vi.fn(() =>
      Promise.resolve([
        { game: "session" as const, hands: 3008 },
        { game: "tournament" as const, hands: 41 },
      ]),
    );
    render(<App client={stubClient({ recoveredGames })} />);
    expect(await screen.findByTestId("recovered-notice")).toHaveAttribute("role", "status");
    expect(lines()).toEqual([
      "Your last session was still open when the program stopped. Its 3,008 hands are kept in the Session Log.",
      "Your last tournament was still open when the program stopped. Its 41 hands are kept in the Tournament Log.",
    ]);
    await userEvent.click(screen.getByRole("tab", { name: "Stats & History" }));
    expect(screen.getByTestId("recovered-notice")).toBeInTheDocument();
    await userEvent.click(within(screen.getByTestId("recovered-notice")).getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByTestId("recovered-notice")).toBeNull();
    await userEvent.click(screen.getByRole("tab", { name: "Play" }));
    expect(screen.queryByTestId("recovered-notice")).toBeNull();
    expect(recoveredGames).toHaveBeenCalledTimes(1);
  });

  it("nothing recovered, or the command failed: no notice", async () => {
    for (const recoveredGames of [vi.fn(() => Promise.resolve([])), vi.fn(() => Promise.reject("no such command"))]) {
      const { unmount } = render(<App client={stubClient({ recoveredGames })} />);
      await waitFor(() => expect(recoveredGames).toHaveBeenCalledTimes(1));
      await new Promise((r) => setTimeout(r, 20));
      expect(screen.queryByTestId("recovered-notice")).toBeNull();
      unmount();
    }
  });
});
