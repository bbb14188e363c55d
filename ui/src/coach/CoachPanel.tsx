import { memo, useEffect, useRef } from "react";
import type { GameView, RangeEntry, SolveOutput } from "../commands/types";
import { commands } from "../commands/client";
import { CardChip } from "../cards/CardFace";
import { chip_text, seat_position_label, street_text } from "../format/text";
import { BettingCard, DefenceCard, ExploitNote, GtoMixCard, MultiwayBadge, type Demotion } from "./cards";
import { RangesPanel } from "./RangesPanel";
import { ReadsPanel, type OnRead, type OnReadCoarse } from "./ReadsPanel";
import { SolverPanel } from "./SolverPanel";
import { solve_quality } from "./solve_quality";
import { elapsed_seconds, ms_to_next_second, solve_failure, solving_elapsed_text } from "./solver_status";
import { blocker_note, checked_to_hero, kNoSolveText, solver_skips_spot } from "./texts";

interface Props {
  state: GameView;
  postflop: SolveOutput | null;
  solving: boolean;
  /** When the running solve was asked for (page clock, ms). */
  solveStarted?: number | null;
  /** The backend's text when this view's solve failed. */
  solveError?: string | null;
  onRead?: OnRead;
  onReadCoarse?: OnReadCoarse;
  rangeSource?: () => Promise<RangeEntry[]>;
  inDesktop?: boolean;
}

const kDefaultSource = () => commands.rangeSnapshot();

/** The four fact tiles: label over value. */
export function coach_tiles(v: GameView): [string, string][] {
  return [
    ["Position", seat_position_label(v.hero_seat, v.button, v.seats.length)],
    ["Street", street_text(v.stage)],
    ["Pot", chip_text(v.total_pot)],
    ["To call", v.legal ? chip_text(v.legal.call_amount) : "—"],
  ];
}

export function CoachHeader() {
  return (
    <div data-testid="coach-header" className="flex items-center gap-2">
      <h2 className="text-base font-bold">GTO Coach</h2>
      <span className="rounded-full bg-primary/15 px-2 py-0.5 text-[11px] font-bold text-primary">Live</span>
    </div>
  );
}

export function Tiles({ tiles }: { tiles: [string, string][] }) {
  return (
    <div data-testid="coach-tiles" className="grid grid-cols-2 gap-2">
      {tiles.map(([label, value]) => (
        <div key={label} className="rounded-lg border border-line px-2 py-1.5">
          <div className="text-[11px] tracking-wide text-muted uppercase">{label}</div>
          <div className="text-sm font-semibold">{value}</div>
        </div>
      ))}
    </div>
  );
}

/** The solve's running line: "Solver running · {n} s", the seconds counted from `started`.
 *  React renders it once; a timer for each whole second's edge (not a fixed interval that drifts
 *  across it) rewrites the line's text node and nothing else, so a tick costs no render, no new
 *  objects beyond the text, and a repaint of this line alone. The line has a fixed, contained box
 *  (one line's height, tabular digits) and a layer of its own: under a software compositor each
 *  repainted frame costs tens of milliseconds, and a tick that repainted the card's layer would
 *  redraw and hand over a tile of the whole panel.
 *  The box skips its rendering while it lies outside the coach column's visible part: there a
 *  tick's repaint is clipped to no damage at all, and WebKit then composites the whole window
 *  (some 35 ms of software GL a second). It is drawn again, with the current seconds, in the
 *  frame that brings it into view. */
function SolveElapsed({ started }: { started: number }) {
  const line = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    const text = line.current?.firstChild;
    if (!(text instanceof Text)) return;
    let timer: ReturnType<typeof setTimeout>;
    const tick = () => {
      const now = Date.now();
      text.data = solving_elapsed_text(elapsed_seconds(started, now));
      timer = setTimeout(tick, ms_to_next_second(started, now));
    };
    tick();
    return () => clearTimeout(timer);
  }, [started]);
  return (
    <div className="mt-1 h-4 [contain:strict] [content-visibility:auto]">
      <p
        ref={line}
        data-testid="solve-elapsed"
        className="h-4 overflow-hidden font-semibold whitespace-nowrap text-primary tabular-nums [will-change:transform]"
      >
        {solving_elapsed_text(elapsed_seconds(started, Date.now()))}
      </p>
    </div>
  );
}

export function RefiningCard({ started = null }: { started?: number | null }) {
  return (
    <section data-testid="refining-card" className="rounded-xl border border-primary/50 p-3 text-xs">
      <div className="flex items-center gap-1.5">
        <span className="font-semibold text-primary">GTO optimal</span>
        {/* A still dot: a pulse would redraw the window all through a solve. */}
        <span className="h-2 w-2 rounded-full bg-primary" />
        <span className="text-muted">Refining to exact solver…</span>
      </div>
      <p className="mt-1 text-muted">
        The heuristic read above is live now — the exact heads-up solver is computing the precise mix and will become
        the headline in a moment.
      </p>
      {/* Keyed by the solve, so a new solve's line never shows the last one's count. */}
      {started !== null && <SolveElapsed key={started} started={started} />}
    </section>
  );
}

export function SolveErrorCard({ text }: { text: string }) {
  const failure = solve_failure(text);
  return (
    <section data-testid="solve-error" className="rounded-xl border border-bad/50 bg-bad/5 p-3 text-xs">
      <p className="font-semibold text-bad">{failure.title}</p>
      <p className="mt-1 text-muted">{failure.body}</p>
    </section>
  );
}

const kCashIdleText =
  "Live mix % appears here on your turn. Preflop charts are live; the postflop solver gives exact heads-up GTO for both checked-to-you AND facing-a-bet spots.";

export const IdleCard = ({ text = kCashIdleText }: { text?: string }) => (
  <section data-testid="idle-card" className="rounded-xl border border-dashed border-line p-3 text-center text-xs">
    <p className="font-semibold">GTO optimal play</p>
    <p className="mt-1 text-muted">{text}</p>
  </section>
);

/** The "GTO Coach" column's cards, in order, each under its condition. Memoised: a hero action
 *  first renders the table for its busy bar alone, and the column must not redo its cards (and
 *  their layout) on the way to the answer. */
export const CoachPanel = memo(function CoachPanel({
  state: v,
  postflop,
  solving,
  solveStarted = null,
  solveError = null,
  onRead,
  onReadCoarse,
  rangeSource = kDefaultSource,
  inDesktop = commands.inDesktop,
}: Props) {
  const hero = v.seats.find((s) => s.is_hero);
  const hole = hero?.hole ?? null;
  const blocker = hole ? blocker_note(hole, v.board) : null;
  const solved = postflop !== null;
  // An answer not solved in time says so on its card; the estimate cards are then the read.
  const quality = postflop ? solve_quality(postflop).kind : null;
  const demoted: Demotion = quality === "Solved" ? "exact" : quality === "Close" ? "close" : false;
  return (
    <div data-testid="coach-panel" className="flex min-h-full flex-col gap-3 p-3">
      <CoachHeader />
      {v.feedback && (
        <p data-testid="feedback" className={`text-xs ${v.feedback.ok ? "text-emerald" : "text-bad"}`}>
          Last decision: {v.feedback.message}
        </p>
      )}
      <Tiles tiles={coach_tiles(v)} />
      {hole && (
        <div data-testid="your-hand" className="flex items-center gap-1.5 text-xs">
          <span className="text-muted">Your hand</span>
          <CardChip card={hole[0]} />
          <CardChip card={hole[1]} />
          {v.hero_hand && <span className="ml-auto font-semibold">{v.hero_hand}</span>}
        </div>
      )}
      {onRead && onReadCoarse && <ReadsPanel state={v} onRead={onRead} onReadCoarse={onReadCoarse} />}
      <RangesPanel state={v} rangeSource={rangeSource} inDesktop={inDesktop} />
      {v.preflop_exploit && <ExploitNote e={v.preflop_exploit} />}
      {v.preflop_steal && <ExploitNote e={v.preflop_steal} />}
      {(v.defence || v.betting) && v.postflop_opponents > 0 && (
        <MultiwayBadge opponents={v.postflop_opponents} quality={quality} />
      )}
      {postflop && <SolverPanel postflop={postflop} bb={v.big_blind} />}
      {v.defence && (
        <DefenceCard
          d={v.defence}
          exploit={v.defence_exploit}
          boardLen={v.board.length}
          demoted={demoted}
          blocker={blocker}
        />
      )}
      {v.betting && (
        <BettingCard
          b={v.betting}
          exploit={v.betting_exploit}
          boardLen={v.board.length}
          demoted={demoted}
          blocker={blocker}
          checkedTo={checked_to_hero(v.seats, v.button)}
        />
      )}
      <div data-testid="coach-bottom" className="mt-auto">
        {v.coach ? (
          <GtoMixCard advice={v.coach} />
        ) : solver_skips_spot(v) ? (
          <IdleCard text={kNoSolveText} />
        ) : solving && v.postflop_opponents === 1 ? (
          <RefiningCard started={solveStarted} />
        ) : solveError !== null && !solved ? (
          <SolveErrorCard text={solveError} />
        ) : !solved ? (
          <IdleCard />
        ) : null}
      </div>
    </div>
  );
});
