import { memo, useLayoutEffect, useRef, useState } from "react";
import type { Num, RangeEntry, Street } from "../commands/types";
import { share_pct } from "../format/numbers";
import type { ReadSeat } from "./ReadsPanel";

export const kRanks = ["A", "K", "Q", "J", "T", "9", "8", "7", "6", "5", "4", "3", "2"] as const;
const kVillainAccent = "oklch(0.667 0.295 322)";

/** The hand class in row i, column j: pairs on the diagonal, suited above, offsuit below. */
export const grid_label = (i: number, j: number): string =>
  i === j ? `${kRanks[i]}${kRanks[i]}` : i < j ? `${kRanks[i]}${kRanks[j]}s` : `${kRanks[j]}${kRanks[i]}o`;

/** Hero first, then the others by seat. */
export const order_entries = (entries: RangeEntry[]): RangeEntry[] =>
  [...entries].sort((a, b) => Number(b.is_hero) - Number(a.is_hero) || a.seat - b.seat);

export function selected_seat(entries: RangeEntry[], picked: number | null): number | null {
  if (picked !== null && entries.some((e) => e.seat === picked)) return picked;
  return entries.find((e) => e.is_hero)?.seat ?? entries[0]?.seat ?? null;
}

export const kNoRangeDesktop = "No range to show yet — ranges appear once the hand is underway.";
export const kNoRangeBrowser = "Range matrix is live in the desktop app.";

export function range_caption(entry: RangeEntry, seat: ReadSeat | undefined): string {
  if (entry.is_hero) return "Your GTO range for this exact spot — the chart the coach grades you against.";
  const read = seat !== undefined && seat.read_level !== "None";
  return `Seat ${entry.seat + 1}'s modeled range from the line they played${read ? " — sharpened by your read." : " (position + betting line; unread, so pure baseline)."}`;
}

function seat_badge(seat: ReadSeat | undefined): { text: string; full: boolean } | null {
  if (seat?.read_level === "Full" && seat.exploit) return { text: `✓ ${seat.exploit.style}`, full: true };
  if (seat?.read_level === "Coarse" && seat.coarse_style) return { text: `◐ ${seat.coarse_style}`, full: false };
  return null;
}

interface Props {
  state: { seats: ReadSeat[]; stage: Street; hand_number: number; total_pot: number };
  rangeSource: () => Promise<RangeEntry[]>;
  inDesktop: boolean;
}

export function RangesPanel({ state, rangeSource, inDesktop }: Props) {
  const [open, setOpen] = useState(false);
  const [entries, setEntries] = useState<RangeEntry[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [picked, setPicked] = useState<number | null>(null);
  // Each fetch takes a number; only the newest, while still open, may land.
  const request = useRef(0);
  const { stage, hand_number, total_pot } = state;

  // A layout effect, so the fetch for a new view starts before that view is painted, not a frame later.
  useLayoutEffect(() => {
    if (!open) return;
    const id = ++request.current;
    setLoading(true);
    rangeSource().then(
      (list) => id === request.current && (setEntries(list), setLoading(false)),
      () => id === request.current && (setEntries([]), setLoading(false)),
    );
    return () => {
      request.current += 1;
    };
  }, [open, stage, hand_number, total_pot, rangeSource]);

  const list = order_entries(entries ?? []);
  const seat = selected_seat(list, picked);
  const entry = list.find((e) => e.seat === seat);
  const viewSeat = (n: number) => state.seats.find((s) => s.seat === n);

  return (
    <section data-testid="ranges-panel" className="rounded-xl border border-line">
      <button
        type="button"
        onClick={() => setOpen(!open)}
        className="flex w-full items-center gap-2 px-3 py-2 text-sm font-semibold"
      >
        <span>Ranges</span>
        <span className="ml-auto text-xs font-normal text-muted">{open ? "Hide" : "13×13 grid"}</span>
        <span aria-hidden className={`text-xs text-muted transition-transform ${open ? "rotate-180" : ""}`}>
          ▾
        </span>
      </button>
      {open && (
        <div className="space-y-2 px-3 pb-3">
          {list.length > 1 && (
            <div className="flex flex-wrap gap-1">
              {list.map((e) => {
                const badge = e.is_hero ? null : seat_badge(viewSeat(e.seat));
                const on = e.seat === seat;
                const ring = on ? (e.is_hero ? "border-primary text-primary" : "border-read text-read") : "border-line";
                return (
                  <button
                    key={e.seat}
                    type="button"
                    onClick={() => setPicked(e.seat)}
                    className={`rounded border px-1.5 py-0.5 text-xs ${ring}`}
                  >
                    {e.is_hero ? "You" : `Seat ${e.seat + 1}`}
                    {badge && (
                      <span className={`ml-1 ${badge.full ? "text-emerald" : "text-caution"}`}>{badge.text}</span>
                    )}
                  </button>
                );
              })}
            </div>
          )}
          {loading && entries === null ? (
            <p className="text-xs text-muted">Loading ranges…</p>
          ) : entry ? (
            <>
              <RangeGrid range={entry.range} accent={entry.is_hero ? "hero" : "villain"} />
              <p className="text-xs text-muted">{range_caption(entry, viewSeat(entry.seat))}</p>
            </>
          ) : (
            <p className="text-xs text-muted">{inDesktop ? kNoRangeDesktop : kNoRangeBrowser}</p>
          )}
        </div>
      )}
    </section>
  );
}

/** Memoised: the column redraws for every view and solver answer, the 169 cells only for new entries. */
export const RangeGrid = memo(function RangeGrid({
  range,
  accent,
}: {
  range: [string, Num][];
  accent: "hero" | "villain";
}) {
  const weights = new Map(range.map(([label, w]) => [label, w ?? 0]));
  const colour = accent === "hero" ? "var(--color-primary)" : kVillainAccent;
  return (
    <div>
      <div data-testid="range-grid" className="grid grid-cols-13 gap-px">
        {kRanks.flatMap((_, i) =>
          kRanks.map((__, j) => {
            const label = grid_label(i, j);
            const w = weights.get(label) ?? 0;
            const pct = share_pct(w);
            const ink = w >= 0.55 ? "text-canvas" : i === j ? "text-ink/70" : "text-ink/35";
            return (
              <div
                key={label}
                title={`${label} · ${pct}%`}
                className={`flex aspect-square items-center justify-center rounded-[2px] bg-line/30 text-[7px] leading-none ${ink}`}
                style={w > 0 ? { background: `color-mix(in oklab, ${colour} ${pct}%, transparent)` } : undefined}
              >
                {label}
              </div>
            );
          }),
        )}
      </div>
      <div className="mt-1 flex items-center gap-1 text-[11px] text-muted">
        <span className="mr-auto">Shading = share of combos in range</span>
        <span>0%</span>
        <span
          className="h-1.5 w-10 rounded"
          style={{ background: `linear-gradient(to right, transparent, ${colour})` }}
        />
        <span>100%</span>
      </div>
    </div>
  );
});
