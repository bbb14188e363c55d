import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createCommandClient, type CommandClient } from "../commands/client";
import { sessionHistory, tournamentHistory, zeroCashOverflow } from "../commands/preview";
import type { CashOverflow, SessionRecord } from "../commands/types";
import { deferred } from "../test/fakeClock";
import { kNoSessions, SessionLogPage } from "./SessionLogPage";
import { kNoTournaments, TournamentLogPage } from "./TournamentLogPage";

const client = (over: Partial<CommandClient>) => ({ ...createCommandClient(false), ...over }) as CommandClient;
const texts = (id: string) => screen.getAllByTestId(id).map((e) => e.textContent);

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe("SessionLogPage", () => {
  it("sends both reads at once and takes each reply as it comes", async () => {
    const list = deferred<SessionRecord[]>(),
      over = deferred<CashOverflow>();
    const sessionHistoryFn = vi.fn(() => list.promise),
      lifetimeOverflow = vi.fn(() => over.promise);
    render(<SessionLogPage client={client({ sessionHistory: sessionHistoryFn, lifetimeOverflow })} />);
    expect([sessionHistoryFn.mock.calls.length, lifetimeOverflow.mock.calls.length]).toEqual([1, 1]);
    expect(screen.getByTestId("log-empty").textContent).toBe(kNoSessions);
    await act(async () => over.resolve({ ...zeroCashOverflow(), sessions: 7, hands_played: 500 }));
    expect(screen.getByTestId("log-empty")).toBeInTheDocument();
    await act(async () => list.resolve(sessionHistory()));
    expect(texts("log-tile")).toEqual(["Sessions10", "Hands693", "Lifetime win rate+26bb/100", "GTO accuracy90%"]);
    expect(texts("row-title")).toEqual(["Evening grindMedium", "Medium · Nov 13", "Crushed the Hard tableMedium"]);
    expect(texts("row-right")[1]).toBe("41h86%−73 bb/100");
    expect(screen.getByTestId("log-trend").textContent).toBe(
      "↑ Improving over your last 3 sessions · +2% GTO accuracy",
    );
    expect(screen.getByTestId("log-luck").textContent).toBe("EV-adjusted win rate +93.3 bb/100");
    expect(screen.getByLabelText("Win rate (bb/100)")).toHaveValue(26);
  });

  it("a list that cannot be read says so with its reason instead of the empty text", async () => {
    const reason = "cannot read /data/session_history.json: its 3.00 GB are more than the 1.40 GB of memory";
    render(
      <SessionLogPage
        client={client({ sessionHistory: () => Promise.reject(reason), lifetimeOverflow: () => Promise.reject("y") })}
      />,
    );
    const unreadable = await screen.findByTestId("log-unreadable");
    expect(unreadable).toHaveAttribute("role", "alert");
    expect([...unreadable.querySelectorAll("p")].map((p) => p.textContent)).toEqual([
      "Your history could not be read, so none of it is shown.",
      reason,
    ]);
    expect(screen.queryByTestId("log-empty")).toBeNull();
  });

  it("offers Clear all over a list that cannot be read, and shows the empty log once cleared", async () => {
    const reason = "cannot read /data/session_history.json: its 3.00 GB are more than the 1.40 GB of memory";
    const clearHistory = vi.fn(async () => []);
    render(
      <SessionLogPage
        client={client({
          sessionHistory: () => Promise.reject(reason),
          lifetimeOverflow: () => Promise.reject("y"),
          clearHistory,
        })}
      />,
    );
    await screen.findByTestId("log-unreadable");
    await userEvent.click(screen.getByText("Clear all"));
    await userEvent.click(screen.getByText("Yes, clear"));
    expect(clearHistory).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("log-empty").textContent).toBe(kNoSessions);
    expect(screen.queryByTestId("log-unreadable")).toBeNull();
    expect(screen.queryByText("Clear all")).toBeNull();
  });

  it("shows the empty text when only the aggregate cannot be read", async () => {
    render(
      <SessionLogPage
        client={client({ sessionHistory: async () => [], lifetimeOverflow: () => Promise.reject("y") })}
      />,
    );
    await act(async () => {});
    expect(screen.getByTestId("log-empty").textContent).toBe(kNoSessions);
    expect(screen.queryByTestId("log-unreadable")).toBeNull();
  });

  it("reads the profile name once and writes every keystroke; blanks title it Session Log", async () => {
    localStorage.setItem("pokerProfileName", "Ann");
    const get = vi.spyOn(Storage.prototype, "getItem"),
      set = vi.spyOn(Storage.prototype, "setItem");
    render(<SessionLogPage client={client({})} />);
    expect(screen.getByTestId("log-title").textContent).toBe("Ann's Session Log");
    const field = screen.getByPlaceholderText("Add your name / profile (optional)");
    await userEvent.clear(field);
    await userEvent.type(field, "  ");
    expect(screen.getByTestId("log-title").textContent).toBe("Session Log");
    await userEvent.type(field, "Bo");
    expect(screen.getByTestId("log-title").textContent).toBe("Bo's Session Log");
    expect(get).toHaveBeenCalledTimes(1);
    expect(set.mock.calls.map((c) => c[1])).toEqual(["", " ", "  ", "  B", "  Bo"]);
    expect(set.mock.calls.every((c) => c[0] === "pokerProfileName")).toBe(true);
  });

  it("ignores storage that cannot be read or written", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    render(<SessionLogPage client={client({})} />);
    expect(screen.getByTestId("log-title").textContent).toBe("Session Log");
    await userEvent.type(screen.getByPlaceholderText("Add your name / profile (optional)"), "Cy");
    expect(screen.getByTestId("log-title").textContent).toBe("Cy's Session Log");
  });

  it("opens one row at a time; a changed name is sent raw on leaving, an unchanged one not at all", async () => {
    const renamed = sessionHistory().map((s, i) => (i === 1 ? { ...s, name: "Late" } : s));
    const renameSession = vi.fn(async () => renamed),
      setSessionNotes = vi.fn(async () => renamed);
    render(<SessionLogPage client={client({ renameSession, setSessionNotes })} />);
    const rows = await screen.findAllByTestId("log-row");
    await userEvent.click(within(rows[0]!).getAllByRole("button")[0]!);
    await userEvent.click(within(rows[1]!).getAllByRole("button")[0]!);
    expect(screen.getAllByTestId("row-body")).toHaveLength(1);
    const body = screen.getByTestId("row-body");
    expect([...body.firstElementChild!.children].map((s) => s.textContent)).toEqual([
      "Net −60",
      "Decisions 66",
      "EV lost 6.0 bb",
      "Optimal 66%",
    ]);
    const name = within(body).getByPlaceholderText("e.g. Evening grind");
    const notes = within(body).getByPlaceholderText("What did you work on / notice this session?");
    fireEvent.blur(name);
    fireEvent.blur(notes);
    expect(renameSession).not.toHaveBeenCalled();
    await userEvent.type(name, "  Late ");
    fireEvent.blur(name);
    expect(renameSession).toHaveBeenCalledWith(sessionHistory()[1]!.id, "  Late ");
    await waitFor(() => expect(texts("row-title")[1]).toBe("LateMedium"));
    expect(name).toHaveValue("  Late ");
    fireEvent.blur(name);
    expect(renameSession).toHaveBeenCalledTimes(1);
    await userEvent.type(notes, "tilted");
    fireEvent.blur(notes);
    expect(setSessionNotes).toHaveBeenCalledWith(sessionHistory()[1]!.id, "tilted");
    await userEvent.click(within(screen.getAllByTestId("log-row")[1]!).getAllByRole("button")[0]!);
    expect(screen.queryByTestId("row-body")).toBeNull();
  });

  it("a failed rename keeps the list and the typed text; delete needs no confirmation", async () => {
    const deleteSession = vi.fn(async () => sessionHistory().slice(1));
    render(<SessionLogPage client={client({ renameSession: () => Promise.reject("no"), deleteSession })} />);
    await userEvent.click(within((await screen.findAllByTestId("log-row"))[0]!).getAllByRole("button")[0]!);
    const name = screen.getByPlaceholderText("e.g. Evening grind");
    await userEvent.type(name, "!");
    fireEvent.blur(name);
    await act(async () => {});
    expect(texts("row-title")[0]).toBe("Evening grindMedium");
    expect(name).toHaveValue("Evening grind!");
    await userEvent.click(screen.getByRole("button", { name: "Delete session" }));
    expect(deleteSession).toHaveBeenCalledWith(sessionHistory()[0]!.id);
    await waitFor(() => expect(screen.getAllByTestId("log-row")).toHaveLength(2));
  });

  it("Clear all asks, Cancel keeps, Yes, clear empties the list without reading the aggregate again", async () => {
    const lifetimeOverflow = vi.fn(async () => zeroCashOverflow()),
      clearHistory = vi.fn(async () => []);
    render(<SessionLogPage client={client({ lifetimeOverflow, clearHistory })} />);
    await userEvent.click(await screen.findByRole("button", { name: "Clear all" }));
    expect(screen.getByTestId("clear-confirm").textContent).toBe("Clear all sessions?Yes, clearCancel");
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await userEvent.click(screen.getByRole("button", { name: "Clear all" }));
    await userEvent.click(screen.getByRole("button", { name: "Yes, clear" }));
    expect(clearHistory).toHaveBeenCalledTimes(1);
    expect(await screen.findByTestId("log-empty")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Clear all" })).toBeNull();
    expect(lifetimeOverflow).toHaveBeenCalledTimes(1);
  });

  it("the simulator keeps its first win rate and answers typed values", async () => {
    render(<SessionLogPage client={client({})} />);
    const rate = await screen.findByLabelText("Win rate (bb/100)");
    await userEvent.clear(rate);
    await userEvent.type(rate, "5");
    expect(screen.getByTestId("variance-mean").textContent).toBe("Expected result: +2500 bb ± 2012 bb (1σ)");
    expect(texts("variance-row")).toEqual([
      "P(net loss over these hands)10.7%",
      "P(finish ≥5 buy-ins below EV)40.2%",
      "P(finish ≥10 buy-ins below EV)31.0%",
    ]);
    await userEvent.clear(screen.getByLabelText("Std dev (bb/100)"));
    await userEvent.clear(rate);
    expect(texts("variance-row")[0]).toBe("P(net loss over these hands)—");
  });
});

describe("TournamentLogPage", () => {
  it("tiles, distribution, rows and the open row over the preview list", async () => {
    render(<TournamentLogPage client={client({})} />);
    await screen.findAllByTestId("log-row");
    expect(texts("log-tile")).toEqual([
      "Tournaments3206 hands",
      "ITM67%2 cashes",
      "ROI+460%small sample",
      "Net+13.8buy-ins",
      "Avg finish14%of field (lower better)",
      "Wins · final tables1 · 21 deep run",
      "P/F accuracy87%vs Nash+ICM",
      "Deep-run rate33%top 10% of field",
    ]);
    expect(screen.getByTestId("finish-dist").textContent).toBe(
      "Finish distribution1 win1 final table0 ITM1 out of money",
    );
    expect(screen.getByTitle("1 final table")).toHaveStyle({ width: `${100 / 3}%` });
    expect(texts("row-title")).toEqual(["Won it!MediumWON", "Medium · Nov 12OUT", "Deep runMediumITM"]);
    expect(texts("row-right")).toEqual(["1 / 4592h+1250%", "12 / 4544h−100%", "4 / 3070h+230%"]);
    await userEvent.click(within(screen.getAllByTestId("log-row")[1]!).getAllByRole("button")[0]!);
    const body = screen.getByTestId("row-body");
    expect([...body.firstElementChild!.children].map((e) => e.textContent)).toEqual([
      "Beat field 75%",
      "Cash —",
      "Levels 4",
      "P/F acc 79%",
      "Stack journey (bb) start 150 → peak 64 → final 0",
    ]);
    expect(within(body).getByText("final 0")).toHaveClass("text-bad");
    expect(within(body).getByPlaceholderText("e.g. Sunday Major")).toHaveValue("");
    expect(within(body).getByPlaceholderText("How did it go? What did you work on?")).toBeInTheDocument();
  });

  it("renames, deletes and clears through the tournament commands", async () => {
    const renameTournament = vi.fn(async () => tournamentHistory()),
      deleteTournament = vi.fn(async () => tournamentHistory().slice(0, 1));
    const clearTournamentHistory = vi.fn(async () => []);
    render(<TournamentLogPage client={client({ renameTournament, deleteTournament, clearTournamentHistory })} />);
    await userEvent.click(within((await screen.findAllByTestId("log-row"))[1]!).getAllByRole("button")[0]!);
    const name = screen.getByPlaceholderText("e.g. Sunday Major");
    await userEvent.type(name, " Bubble ");
    fireEvent.blur(name);
    expect(renameTournament).toHaveBeenCalledWith(tournamentHistory()[1]!.id, " Bubble ");
    await userEvent.click(screen.getByRole("button", { name: "Delete tournament" }));
    await waitFor(() => expect(screen.getAllByTestId("log-row")).toHaveLength(1));
    await userEvent.click(screen.getByRole("button", { name: "Clear all" }));
    expect(screen.getByTestId("clear-confirm").textContent).toBe("Clear all tournaments?Yes, clearCancel");
    await userEvent.click(screen.getByRole("button", { name: "Yes, clear" }));
    expect((await screen.findByTestId("log-empty")).textContent).toBe(kNoTournaments);
  });
});
