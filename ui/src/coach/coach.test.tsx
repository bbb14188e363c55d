import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Profiler } from "react";
import { cashView } from "../commands/preview";
import type { GameView, RangeEntry, ReadResult, SolveOutput } from "../commands/types";
import { markLineConditioned } from "../play/solver";
import { CoachPanel, RefiningCard } from "./CoachPanel";
import { RangesPanel } from "./RangesPanel";
import { ReadsPanel } from "./ReadsPanel";

const solve: SolveOutput = {
  actions: [
    { label: "Bet 4", freq: 0.7, ev: 2.4 },
    { label: "Check", freq: 0.3, ev: 0.2 },
  ],
  hero_equity: 0.55,
  exploitability: 0,
  starting_pot: 10,
  quality: "Solved",
  quality_reason: null,
  opponent_reach: 1,
  decision_pot: 10,
  facing_bet: null,
};
const flop = (over: Partial<GameView> = {}): GameView => ({
  ...cashView(),
  stage: "Flop",
  coach: null,
  total_pot: 12,
  postflop_opponents: 1,
  board: [
    { rank: "Queen", suit: "Spades" },
    { rank: "Jack", suit: "Spades" },
    { rank: "Two", suit: "Hearts" },
  ],
  betting: {
    opponents: 1,
    hero_equity: 0.62,
    value_threshold: 0.55,
    bluff_per_player_fold: 0.4,
    recommend: "ValueBet",
    texture: "Wet",
    suggested_size_frac: 0.66,
    river_bluff_fraction: 0,
    draw_outs: 0,
    flush_outs: 0,
    tainted_outs: 0,
  },
  ...over,
});
// A heads-up flop with a solver answer: the solver card above the demoted estimate, no idle card.
const kSolvedFlopOrder = [
  "coach-header",
  "coach-tiles",
  "your-hand",
  "ranges-panel",
  "multiway",
  "solver-panel",
  "betting-card",
  "bottom:",
];
const never = () => new Promise<RangeEntry[]>(() => {});
// Item order: the column's children, the bottom slot by what it holds.
const order = () =>
  [...screen.getByTestId("coach-panel").children].map((e) =>
    e.getAttribute("data-testid") === "coach-bottom"
      ? `bottom:${e.firstElementChild?.getAttribute("data-testid") ?? ""}`
      : e.getAttribute("data-testid"),
  );

describe("CoachPanel", () => {
  it("preflop: header, tiles, hand, reads, ranges, chart", () => {
    render(
      <CoachPanel
        state={cashView()}
        postflop={null}
        solving={false}
        onRead={vi.fn()}
        onReadCoarse={vi.fn()}
        rangeSource={never}
        inDesktop={false}
      />,
    );
    expect(screen.getByText("GTO Coach")).toBeInTheDocument();
    expect(screen.getByTestId("coach-tiles").textContent).toBe("PositionUTGStreetPreflopPot3To call2");
    expect(screen.getByTestId("your-hand").textContent).toBe("Your handA♠K♠");
    expect(screen.getByTestId("gto-mix").textContent).toContain("Raise 2.5bb100%");
    expect(screen.queryByTestId("idle-card")).toBeNull();
    expect(order()).toEqual([
      "coach-header",
      "coach-tiles",
      "your-hand",
      "reads-panel",
      "ranges-panel",
      "bottom:gto-mix",
    ]);
  });

  it("postflop with a solver result: solver card, demoted betting card, no idle card", () => {
    render(
      <CoachPanel state={flop()} postflop={markLineConditioned({ ...solve })} solving={false} rangeSource={never} />,
    );
    expect(order()).toEqual(kSolvedFlopOrder);
    expect(screen.getByText("Line-conditioned")).toBeInTheDocument();
    const card = screen.getByTestId("betting-card");
    expect(card.textContent).toMatch(/^Quick estimate solver above is exact/);
    expect(card.className).toContain("opacity-80");
    expect(within(card).getByText("Est. equity 62%")).toBeInTheDocument();
    expect(screen.queryByTestId("idle-card")).toBeNull();
    expect(screen.queryByTestId("reads-panel")).toBeNull();
  });

  it.each([
    ["close: the mix stays the headline", 0.3, "Close", true],
    ["not solved in time: the estimate is the read", 0.6, "NotSolved", false],
    ["no iteration finished: the estimate is the read", null, "NotSolved", false],
  ] as const)("%s", (_n, exploitability, kind, demoted) => {
    render(
      <CoachPanel
        state={flop()}
        postflop={{ ...solve, exploitability, quality: kind }}
        solving={false}
        rangeSource={never}
      />,
    );
    expect(order()).toEqual(kSolvedFlopOrder);
    const panel = screen.getByTestId("solver-panel");
    expect(panel.getAttribute("data-solve-quality")).toBe(kind);
    // No mix is drawn as the solver's when it is not solved in time.
    expect(within(panel).queryByText("Bet 4") !== null).toBe(demoted);
    const card = screen.getByTestId("betting-card");
    expect(within(card).queryByText("Quick estimate") !== null).toBe(demoted);
    // A mix stopped at the time limit is used, but never called exact.
    if (demoted) expect(card.textContent).toMatch(/^Quick estimate solver above is close to GTO/);
    expect(within(card).getByText(demoted ? "Est. equity 62%" : "Equity 62%")).toBeInTheDocument();
  });

  it("the solve's seconds line counts each whole second once, and a new solve starts at 0 s", () => {
    vi.useFakeTimers();
    try {
      vi.setSystemTime(100_000);
      const panel = (started: number) => (
        <CoachPanel state={flop()} postflop={null} solving solveStarted={started} rangeSource={never} />
      );
      const { rerender } = render(panel(99_600));
      const line = () => screen.getByTestId("solve-elapsed").textContent;
      expect(line()).toBe("Solver running · 0 s");
      act(() => void vi.advanceTimersByTime(599));
      expect(line()).toBe("Solver running · 0 s");
      act(() => void vi.advanceTimersByTime(1));
      expect(line()).toBe("Solver running · 1 s");
      act(() => void vi.advanceTimersByTime(12_000));
      expect(line()).toBe("Solver running · 13 s");
      rerender(panel(Date.now()));
      expect(line()).toBe("Solver running · 0 s");
      act(() => void vi.advanceTimersByTime(1000));
      expect(line()).toBe("Solver running · 1 s");
    } finally {
      vi.useRealTimers();
    }
  });

  it("a tick rewrites the seconds line's text alone: the card renders once across ticks", () => {
    vi.useFakeTimers();
    try {
      vi.setSystemTime(100_000);
      let commits = 0;
      render(
        <Profiler id="card" onRender={() => void commits++}>
          <RefiningCard started={100_000} />
        </Profiler>,
      );
      const line = screen.getByTestId("solve-elapsed");
      const text = line.firstChild;
      act(() => void vi.advanceTimersByTime(5_000));
      expect(line.textContent).toBe("Solver running · 5 s");
      expect(line.firstChild).toBe(text);
      expect(commits).toBe(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["solving heads-up", true, 1, "refining-card"],
    ["solving multiway", true, 2, "idle-card"],
    ["idle", false, 1, "idle-card"],
  ])("bottom card when %s", (_n, solving, opponents, want) => {
    render(
      <CoachPanel
        state={flop({ postflop_opponents: opponents })}
        postflop={null}
        solving={solving}
        rangeSource={never}
      />,
    );
    expect(screen.getByTestId(want)).toBeInTheDocument();
    expect(within(screen.getByTestId("betting-card")).getByText("Equity 62%")).toBeInTheDocument();
  });

  // The solve's pot is 10 chips: 0.05 is 0.5 % (Solved), 0.1 is 1 % (Close), 1 is 10 %.
  it.each([
    ["a Solved answer", 0.05, "Solved", null, 1, "Heads-upexact GTO", "text-emerald"],
    ["a Close answer", 0.1, "Close", null, 1, "Heads-upclose to GTO", "text-caution"],
    ["an answer not solved in time", 1, "NotSolved", null, 1, "Heads-upquick estimate", "text-caution"],
    ["an answer off the solution's path", 0.05, "NotSolved", "OffPath", 1, "Heads-upquick estimate", "text-caution"],
    ["no answer yet", undefined, "NotSolved", null, 1, "Heads-upquick estimate", "text-caution"],
    ["a Solved answer, multiway", 0.05, "Solved", null, 2, "3-way potprincipled estimate", "text-caution"],
  ] as const)("the badge over %s", (_n, exploitability, quality, quality_reason, opponents, text, colour) => {
    render(
      <CoachPanel
        state={flop({ postflop_opponents: opponents })}
        postflop={exploitability === undefined ? null : { ...solve, exploitability, quality, quality_reason }}
        solving={false}
        rangeSource={never}
      />,
    );
    const badge = screen.getByTestId("multiway");
    expect(badge.textContent).toBe(text);
    expect(badge.lastElementChild?.className).toBe(colour);
  });

  it("facing a raise after his own bet: no refining promise, the idle card says there is no solve", () => {
    const base = flop({ betting: null, current_bet: 12 });
    const seats = base.seats.map((s) => (s.is_hero ? { ...s, committed_street: 4 } : s));
    render(<CoachPanel state={{ ...base, seats }} postflop={null} solving={true} rangeSource={never} />);
    expect(screen.queryByTestId("refining-card")).toBeNull();
    expect(screen.getByTestId("idle-card").textContent).toBe(
      "GTO optimal playNo exact solve here: the solver reads a street from its start, so facing a raise after your own bet the quick estimate above is the read.",
    );
  });

  it("no legal actions, no hole cards, zero opponents, feedback", () => {
    const v = flop({ legal: null, postflop_opponents: 0, feedback: { ok: false, message: "Fold was a mistake" } });
    v.seats[0] = { ...v.seats[0]!, hole: null };
    render(<CoachPanel state={v} postflop={null} solving={false} rangeSource={never} />);
    expect(screen.getByTestId("coach-tiles").textContent).toContain("To call—");
    expect(screen.queryByTestId("your-hand")).toBeNull();
    expect(screen.queryByTestId("multiway")).toBeNull();
    expect(screen.getByTestId("feedback").textContent).toBe("Last decision: Fold was a mistake");
    expect(screen.getByTestId("feedback").className).toContain("text-bad");
  });
});

describe("ReadsPanel", () => {
  it("marks a wrong family guess and clears it on a correct one", async () => {
    const answers: ReadResult[] = [
      { correct: false, exploit: null },
      { correct: true, exploit: null },
    ];
    const onReadCoarse = vi.fn(async () => answers.shift()!);
    render(<ReadsPanel state={cashView()} onRead={vi.fn()} onReadCoarse={onReadCoarse} />);
    const row = screen.getAllByRole("listitem")[0]!;
    await userEvent.click(within(row).getByRole("button", { name: "Tight" }));
    expect(within(row).getByText("✗")).toBeInTheDocument();
    expect(within(row).getByRole("button", { name: "Tight" })).toBeInTheDocument();
    await userEvent.click(within(row).getByRole("button", { name: "Bal" }));
    expect(within(row).queryByText("✗")).toBeNull();
    expect(onReadCoarse.mock.calls).toEqual([
      [1, "Tight"],
      [1, "Balanced"],
    ]);
  });

  it("exact guess: wrong mark, drop-down back to its first option; failure leaves the row", async () => {
    const onRead = vi
      .fn()
      .mockResolvedValueOnce({ correct: false, exploit: null })
      .mockRejectedValueOnce(new Error("no active session"));
    render(<ReadsPanel state={cashView()} onRead={onRead} onReadCoarse={vi.fn()} />);
    const row = screen.getAllByRole("listitem")[1]!;
    const select = within(row).getByRole("combobox");
    await userEvent.selectOptions(select, "Tag");
    expect(within(row).getByText("✗ wrong")).toBeInTheDocument();
    expect((select as HTMLSelectElement).value).toBe("");
    expect(onRead).toHaveBeenCalledWith(2, "Tag");
  });

  it("lists no hero and no sitting-out seat; nothing when every opponent sits out", () => {
    const v = cashView();
    v.seats[1] = { ...v.seats[1]!, status: "SittingOut" };
    v.seats[2] = { ...v.seats[2]!, status: "Folded", read_level: "Full", exploit: { ...exploit, style: "LAG" } };
    v.seats[3] = { ...v.seats[3]!, read_level: "Coarse", coarse_style: "Tight" };
    const { unmount } = render(<ReadsPanel state={v} onRead={vi.fn()} onReadCoarse={vi.fn()} />);
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((r) => r.getAttribute("data-read-seat"))).toEqual(["2", "3", "4", "5"]);
    expect(rows[0]!.textContent).toBe("Seat 3✓ LAGSteal wider");
    expect(rows[1]!.textContent).toContain("Seat 4◐ Tight");
    expect(rows[1]!.textContent).toContain("pin the exact style for the full exploit");
    unmount();
    v.seats.forEach((s, i) => i > 0 && (v.seats[i] = { ...s, status: "SittingOut" }));
    const { container } = render(<ReadsPanel state={v} onRead={vi.fn()} onReadCoarse={vi.fn()} />);
    expect(container.innerHTML).toBe("");
  });
});

const exploit = {
  style: "TAG",
  bluffcatch_mult: 1,
  bluff_mult: 1,
  thin_value_mult: 1,
  steal_mult: 1,
  headline: "Steal wider",
  tips: [],
};

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("RangesPanel", () => {
  const entries: RangeEntry[] = [
    { seat: 2, is_hero: false, range: [["AA", 1]] },
    {
      seat: 0,
      is_hero: true,
      range: [
        ["AKs", 0.6],
        ["72o", 0.2],
      ],
    },
  ];

  it("fetches on opening and on a new pot, never while closed; ignores a superseded answer", async () => {
    const calls: ReturnType<typeof deferred<RangeEntry[]>>[] = [];
    const source = vi.fn(() => {
      const d = deferred<RangeEntry[]>();
      calls.push(d);
      return d.promise;
    });
    const v = cashView();
    const { rerender } = render(<RangesPanel state={v} rangeSource={source} inDesktop />);
    rerender(<RangesPanel state={{ ...v, total_pot: 7 }} rangeSource={source} inDesktop />);
    expect(source).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: /Ranges/ }));
    expect(screen.getByText("Loading ranges…")).toBeInTheDocument();
    rerender(<RangesPanel state={{ ...v, total_pot: 9 }} rangeSource={source} inDesktop />);
    expect(source).toHaveBeenCalledTimes(2);
    await act(async () => calls[0]!.resolve([{ seat: 4, is_hero: false, range: [] }]));
    expect(screen.getByText("Loading ranges…")).toBeInTheDocument();
    await act(async () => calls[1]!.resolve(entries));
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["RangesHide▾", "You", "Seat 3"]);
    expect(
      screen.getByText("Your GTO range for this exact spot — the chart the coach grades you against."),
    ).toBeInTheDocument();
    expect(screen.getByTitle("AKs · 60%").className).toContain("text-canvas");
    expect(screen.getByTitle("72o · 20%").className).toContain("text-ink/35");
    expect(screen.getByTitle("AKs · 60%").getAttribute("style")).toContain("color-mix(in oklab");
    await userEvent.click(screen.getByRole("button", { name: "Seat 3" }));
    expect(
      screen.getByText(
        "Seat 3's modeled range from the line they played (position + betting line; unread, so pure baseline).",
      ),
    ).toBeInTheDocument();
    // Closing keeps the entries; a fetch running at closing is ignored.
    await userEvent.click(screen.getByRole("button", { name: /Ranges/ }));
    await userEvent.click(screen.getByRole("button", { name: /Ranges/ }));
    expect(screen.getByTitle("AA · 100%")).toBeInTheDocument();
    expect(screen.getAllByRole("button")).toHaveLength(3);
  });

  it.each([
    [true, "No range to show yet — ranges appear once the hand is underway."],
    [false, "Range matrix is live in the desktop app."],
  ])("empty text in desktop = %s", async (inDesktop, text) => {
    render(
      <RangesPanel
        state={cashView()}
        rangeSource={async () => {
          throw new Error("x");
        }}
        inDesktop={inDesktop}
      />,
    );
    await userEvent.click(screen.getByRole("button", { name: /13×13 grid/ }));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});
