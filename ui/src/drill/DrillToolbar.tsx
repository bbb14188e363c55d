import type { DrillFormat, DrillStats } from "../commands/types";
import { kPaces, seat_options, stat_chips, type DrillSeats } from "./texts";

interface Props {
  stats: DrillStats | null;
  paceMs: number;
  onPace: (ms: number) => void;
  format: DrillFormat;
  onFormat: (f: DrillFormat) => void;
  seats: DrillSeats;
  onSeats: (s: DrillSeats) => void;
  onToggleDrawer: () => void;
  onReset: () => void;
  onExit: () => void;
}

function Switch<T>({
  title,
  options,
  value,
  onPick,
}: {
  title: string;
  options: { label: string; value: T }[];
  value: T;
  onPick: (v: T) => void;
}) {
  return (
    <div title={title} role="group" className="flex rounded-lg border border-line p-0.5 text-xs">
      {options.map((o) => (
        <button
          key={o.label}
          type="button"
          aria-pressed={o.value === value}
          onClick={() => onPick(o.value)}
          className={`rounded-md px-2.5 py-1 ${o.value === value ? "bg-primary font-semibold text-ink-dark" : "text-muted hover:text-ink"}`}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

const kButton = "rounded-lg border border-line px-3 py-1.5 text-xs hover:bg-line/40";

export function DrillToolbar(p: Props) {
  return (
    <header
      data-testid="drill-toolbar"
      className="flex flex-wrap items-center gap-4 border-b border-line bg-panel px-5 py-3"
    >
      <div className="mr-2">
        <h1 className="text-base font-semibold">Preflop Drill</h1>
        <p className="text-xs text-muted">Chart reps · instant grading</p>
      </div>
      <div className="flex gap-4">
        {stat_chips(p.stats).map((c) => (
          <div key={c.caption} data-chip={c.caption} className="flex flex-col items-center">
            <span className="text-[11px] uppercase tracking-wider text-muted">{c.caption}</span>
            <span className={`text-sm font-semibold ${c.hot ? "text-primary" : ""}`}>{c.value}</span>
          </div>
        ))}
      </div>
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <Switch<DrillFormat>
          title="Cash = 100bb chart baseline · MTT = antes in play, shallower stacks, jam/reshove regimes"
          options={[
            { label: "Cash", value: "Cash" },
            { label: "MTT", value: "Tourney" },
          ]}
          value={p.format}
          onPick={p.onFormat}
        />
        <Switch<number>
          title="Auto-advance pace — how long the verdict + GTO mix stays up (a Mistake always pauses)"
          options={kPaces.map((x) => ({ label: x.label, value: x.ms }))}
          value={p.paceMs}
          onPick={p.onPace}
        />
        <select
          title="Table size — Mix deals a live-realistic blend; a number locks every spot to that seat count (only situations that exist there are dealt)"
          value={String(p.seats)}
          onChange={(e) => p.onSeats(e.target.value === "mix" ? "mix" : Number(e.target.value))}
          className="rounded-lg border border-line bg-panel px-2 py-1 text-xs"
        >
          {seat_options().map((o) => (
            <option key={o.text} value={String(o.value)}>
              {o.text}
            </option>
          ))}
        </select>
        <button type="button" title="Per-situation accuracy" onClick={p.onToggleDrawer} className={kButton}>
          By situation
        </button>
        <button type="button" title="Reset the running score" onClick={p.onReset} className={kButton}>
          Reset
        </button>
        <button type="button" onClick={p.onExit} className={kButton}>
          Exit
        </button>
      </div>
    </header>
  );
}
