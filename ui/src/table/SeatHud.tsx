import { useLayoutEffect, useRef, useState } from "react";
import type { ObservedStats } from "../commands/types";
import { hud_offset, type Box, type HudAlign } from "./geometry";
import { hud_hands_text, hud_rows } from "./hud";

const box = (e: Element): Box => {
  const r = e.getBoundingClientRect();
  return { x: r.left, y: r.top, r: r.right, b: r.bottom };
};

/** The part of the window an element's scrolling or clipping ancestors leave visible. */
function visible_box(e: Element): Box {
  let clip: Box = { x: 0, y: 0, r: window.innerWidth, b: window.innerHeight };
  for (let p = e.parentElement; p; p = p.parentElement) {
    if (getComputedStyle(p).overflow === "visible") continue;
    const c = box(p);
    clip = { x: Math.max(clip.x, c.x), y: Math.max(clip.y, c.y), r: Math.min(clip.r, c.r), b: Math.min(clip.b, c.b) };
  }
  return clip;
}

/** Places the pop-up (a child of the seat's plate box) clear of the pot and the board. The table
 *  shrinks with the window but the pop-up keeps its size, so its usual place under or over the
 *  plate covers the board in a small window; it is measured before it is first painted. */
function place_hud(
  panel: HTMLElement,
  usual: { below: boolean; align: HudAlign },
): { left: number; top: number } | null {
  const root = panel.parentElement;
  const table = root?.closest("[data-testid=poker-table]");
  if (!root || !table) return null;
  const plate = box(root);
  const cards = root.querySelector("[data-seat-cards]");
  const seat = cards ? { ...plate, y: Math.min(plate.y, box(cards).y) } : plate;
  const avoid = [...table.querySelectorAll("[data-testid=pot], [data-testid=board]")].map(box);
  const t = box(table);
  const { dx, dy } = hud_offset(
    seat,
    panel.offsetWidth,
    panel.offsetHeight,
    avoid,
    visible_box(table),
    usual,
    (t.x + t.r) / 2,
  );
  return { left: seat.x + dx - plate.x, top: seat.y + dy - plate.y };
}

/** The observed statistics of one opponent, beside its seat. */
export function SeatHud({ observed, below, align }: { observed: ObservedStats; below: boolean; align: HudAlign }) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  useLayoutEffect(() => {
    const measure = () => {
      const next = ref.current && place_hud(ref.current, { below, align });
      if (next)
        setPlace((p) => (p && Math.abs(p.left - next.left) < 0.5 && Math.abs(p.top - next.top) < 0.5 ? p : next));
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [below, align, observed]);
  return (
    <div
      ref={ref}
      data-testid="seat-hud"
      onClick={(e) => e.stopPropagation()}
      className="absolute top-0 left-0 z-30 w-48 rounded-lg border border-line bg-panel/95 p-2.5 text-xs shadow-xl"
      style={place ? { left: place.left, top: place.top } : { visibility: "hidden" }}
    >
      <div className="mb-1.5 flex justify-between font-semibold">
        <span>Observed</span>
        <span className="text-muted">{hud_hands_text(observed)}</span>
      </div>
      <div className="grid grid-cols-2 gap-x-3 gap-y-1">
        {hud_rows(observed).map((r) => (
          <div key={r.label} data-hud={r.label} className="flex justify-between gap-1">
            <span className="text-[11px] text-muted uppercase">{r.label}</span>
            <span className="font-mono">
              {r.value}
              {r.pct && <span className="ml-1 text-primary">{r.pct}</span>}
            </span>
          </div>
        ))}
      </div>
      {observed.shown_hands.length > 0 && (
        <div className="mt-2 border-t border-line pt-1.5">
          <div className="text-[11px] text-muted uppercase">Showed</div>
          {observed.shown_hands.map((h, i) => (
            <div key={i}>{h}</div>
          ))}
        </div>
      )}
    </div>
  );
}
