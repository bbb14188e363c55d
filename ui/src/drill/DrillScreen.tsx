import { motion } from "motion/react";
import { useEffect, useRef, useState } from "react";
import { useStore } from "../play/store";
import { kPageClock, type Clock } from "../play/pacing";
import type { DrillController } from "./DrillController";
import { DrillMiniTable } from "./DrillMiniTable";
import { DrillSituationDrawer } from "./DrillSituationDrawer";
import { DrillSpotCard } from "./DrillSpotCard";
import { DrillToolbar } from "./DrillToolbar";
import { auto_advance_active, kDealingFirst, kDefaultPaceMs, kPaused } from "./texts";

interface Props {
  drill: DrillController;
  onExit: () => void;
  /** The auto-advance timer's clock (tests). */
  clock?: Clock;
}

export function DrillScreen({ drill, onExit, clock = kPageClock }: Props) {
  const s = useStore(drill.state);
  const [paceMs, setPaceMs] = useState(kDefaultPaceMs);
  const [drawerOpen, setDrawerOpen] = useState(false);
  const latest = useRef(s);
  latest.current = s;

  // Window-wide keys: one answer per press, the move-on keys once graded.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.repeat) return;
      const key = e.key.toLowerCase();
      const { spot, result } = latest.current;
      if (spot !== null && result === null) {
        const choice = spot.actions.find((a) => a.key === key);
        if (choice === undefined) return;
        e.preventDefault();
        void drill.answer(choice.category);
      } else if (result !== null && (key === " " || key === "enter" || key === "n")) {
        e.preventDefault();
        void drill.nextSpot();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [drill]);

  const active = auto_advance_active(s.result?.verdict ?? null, paceMs);
  useEffect(() => {
    if (!active) return;
    const handle = clock.setTimeout(() => void drill.nextSpot(), paceMs);
    return () => clock.clearTimeout(handle);
  }, [active, paceMs, s.result, drill, clock]);

  return (
    <div className="flex h-screen flex-col bg-canvas">
      <DrillToolbar
        stats={s.stats}
        paceMs={paceMs}
        onPace={setPaceMs}
        format={s.format}
        onFormat={(f) => void drill.setFormat(f)}
        seats={s.seats}
        onSeats={(n) => void drill.setSeats(n)}
        onToggleDrawer={() => setDrawerOpen((o) => !o)}
        onReset={() => void drill.reset()}
        onExit={onExit}
      />
      <div className="flex min-h-0 flex-1">
        <main className="@container relative flex flex-1 flex-col items-center gap-5 overflow-auto px-6 pt-10">
          {/* Side by side where the column holds both (the spot card's grade then stays in a
              short window), one above the other where it does not. */}
          <div className="flex w-full flex-col items-center gap-5 @min-[58rem]:flex-row @min-[58rem]:items-start @min-[58rem]:justify-center @min-[80rem]:flex-col @min-[80rem]:items-center">
            {s.spot && <DrillMiniTable spot={s.spot} />}
            {s.spot === null ? (
              <p className="mt-20 text-sm text-muted">{kDealingFirst}</p>
            ) : (
              <DrillSpotCard spot={s.spot} result={s.result} busy={s.busy} onAnswer={(c) => void drill.answer(c)} />
            )}
          </div>
          {s.result !== null && (
            <div className="flex items-center gap-3">
              <button
                type="button"
                disabled={s.busy}
                onClick={() => void drill.nextSpot()}
                className="rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-ink-dark disabled:opacity-60"
              >
                Next spot <span className="text-xs font-normal opacity-70">(Space)</span>
              </button>
              {active ? (
                <div data-testid="drill-countdown" className="h-1 w-24 overflow-hidden rounded-full bg-line">
                  <motion.div
                    key={`${paceMs}-${s.result.message}-${String(s.spot?.scenario)}`}
                    className="h-full bg-primary"
                    initial={{ width: "100%" }}
                    animate={{ width: "0%" }}
                    transition={{ duration: paceMs / 1000, ease: "linear" }}
                  />
                </div>
              ) : (
                paceMs > 0 && <span className="text-xs text-caution">{kPaused}</span>
              )}
            </div>
          )}
        </main>
        {drawerOpen && <DrillSituationDrawer stats={s.stats} onClose={() => setDrawerOpen(false)} />}
      </div>
    </div>
  );
}
