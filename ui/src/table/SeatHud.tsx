import type { ObservedStats } from "../commands/types";
import type { HudAlign } from "./geometry";
import { hud_hands_text, hud_rows } from "./hud";

const kAlign: Record<HudAlign, string> = {
  left: "left-0",
  right: "right-0",
  center: "left-1/2 -translate-x-1/2",
};

/** The observed statistics of one opponent, under or over its plate. */
export function SeatHud({ observed, below, align }: { observed: ObservedStats; below: boolean; align: HudAlign }) {
  return (
    <div
      data-testid="seat-hud"
      onClick={(e) => e.stopPropagation()}
      className={`absolute z-30 w-48 rounded-lg border border-line bg-panel/95 p-2.5 text-xs shadow-xl ${kAlign[align]} ${below ? "top-full mt-1" : "bottom-full mb-14"}`}
    >
      <div className="mb-1.5 flex justify-between font-semibold">
        <span>Observed</span>
        <span className="text-muted">{hud_hands_text(observed)}</span>
      </div>
      <div className="grid grid-cols-2 gap-x-3 gap-y-1">
        {hud_rows(observed).map((r) => (
          <div key={r.label} data-hud={r.label} className="flex justify-between gap-1">
            <span className="text-[0.65rem] text-muted uppercase">{r.label}</span>
            <span className="font-mono">
              {r.value}
              {r.pct && <span className="ml-1 text-primary">{r.pct}</span>}
            </span>
          </div>
        ))}
      </div>
      {observed.shown_hands.length > 0 && (
        <div className="mt-2 border-t border-line pt-1.5">
          <div className="text-[0.65rem] text-muted uppercase">Showed</div>
          {observed.shown_hands.map((h, i) => (
            <div key={i}>{h}</div>
          ))}
        </div>
      )}
    </div>
  );
}
