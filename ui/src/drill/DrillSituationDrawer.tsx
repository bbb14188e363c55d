import type { DrillStats } from "../commands/types";
import { accuracy_tone, drawer_rows, kNoSituations, whole_pct } from "./texts";

const kBar = { good: "bg-emerald", caution: "bg-caution", bad: "bg-bad" } as const;

export function DrillSituationDrawer({ stats, onClose }: { stats: DrillStats | null; onClose: () => void }) {
  const rows = drawer_rows(stats);
  return (
    <aside
      data-testid="drill-drawer"
      className="hidden w-72 shrink-0 flex-col gap-3 border-l border-line bg-panel p-4 lg:flex"
    >
      <div className="flex items-center justify-between">
        <h2 className="text-sm font-semibold">By situation</h2>
        <button type="button" onClick={onClose} className="rounded-md border border-line px-2 py-0.5 text-xs">
          Close
        </button>
      </div>
      {rows.length === 0 ? (
        <p className="text-xs text-muted">{kNoSituations}</p>
      ) : (
        rows.map((r) => (
          <div key={r.situation} data-situation={r.situation} className="rounded-lg border border-line p-2 text-xs">
            <div className="flex justify-between">
              <span className="font-semibold">{r.situation}</span>
              <span>{`${r.correct}/${r.total}`}</span>
            </div>
            <div className="mt-1 h-1.5 rounded-full bg-line">
              <div
                className={`h-full rounded-full ${kBar[accuracy_tone(r.accuracy_pct)]}`}
                style={{ width: whole_pct(r.accuracy_pct) }}
              />
            </div>
            <div className="mt-1 flex justify-between text-muted">
              <span>{`${whole_pct(r.accuracy_pct)} in-range`}</span>
              <span>{`${whole_pct(r.optimal_pct)} optimal`}</span>
            </div>
          </div>
        ))
      )}
    </aside>
  );
}
