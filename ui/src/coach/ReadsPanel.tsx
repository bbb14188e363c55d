import { useState } from "react";
import type { CoarseStyle, ReadResult, SeatStatus, Style } from "../commands/types";
import { kExactChoices, kFamilyChoices } from "./texts";

export type OnRead = (seat: number, guess: Style) => Promise<ReadResult>;
export type OnReadCoarse = (seat: number, guess: CoarseStyle) => Promise<ReadResult>;

/** What a read row reads of a seat; cash and tournament seats both have it. */
export interface ReadSeat {
  seat: number;
  is_hero: boolean;
  status: SeatStatus;
  read_level: "None" | "Coarse" | "Full";
  coarse_style: string | null;
  exploit: { style: string; headline: string } | null;
}

interface Props {
  state: { seats: ReadSeat[]; hero_seat: number };
  onRead: OnRead;
  onReadCoarse: OnReadCoarse;
}

/** The opponents a read may be guessed on: not the hero, not sitting out (folded seats stay). */
export const read_seats = (state: Props["state"]): ReadSeat[] =>
  state.seats
    .filter((s) => !s.is_hero && s.seat !== state.hero_seat && s.status !== "SittingOut")
    .sort((a, b) => a.seat - b.seat);

export function ReadsPanel({ state, onRead, onReadCoarse }: Props) {
  const seats = read_seats(state);
  if (seats.length === 0) return null;
  return (
    <section data-testid="reads-panel" className="rounded-xl border border-read/50 bg-read/5 p-3">
      <h3 className="text-sm font-semibold text-read">Read the table</h3>
      <p className="mt-1 text-xs text-muted">
        Guess the family for a quick partial exploit, then pin the exact style for the full one.
      </p>
      <ul className="mt-2 max-h-44 space-y-2 overflow-y-auto">
        {seats.map((s) => (
          <SeatReadRow key={s.seat} s={s} onRead={onRead} onReadCoarse={onReadCoarse} />
        ))}
      </ul>
    </section>
  );
}

export function SeatReadRow({ s, onRead, onReadCoarse }: { s: ReadSeat; onRead: OnRead; onReadCoarse: OnReadCoarse }) {
  const [mark, setMark] = useState<"none" | "coarse" | "full">("none");
  const full = s.read_level === "Full" && s.exploit !== null;
  const coarse = !full && s.read_level === "Coarse";
  // A failed submission leaves the row as it was.
  const guess = (p: Promise<ReadResult>, wrong: "coarse" | "full") =>
    p.then(
      (r) => setMark(r.correct ? "none" : wrong),
      () => {},
    );

  return (
    <li data-read-seat={s.seat} className="text-xs">
      <div className="flex flex-wrap items-center gap-1.5">
        <span className="font-semibold">Seat {s.seat + 1}</span>
        {full ? (
          <>
            <span className="font-semibold text-emerald">✓ {s.exploit!.style}</span>
            <span className="text-muted">{s.exploit!.headline}</span>
          </>
        ) : coarse ? (
          <>
            <span className="font-semibold text-caution">◐ {s.coarse_style}</span>
            {s.exploit && <span className="text-muted">{s.exploit.headline}</span>}
          </>
        ) : (
          <>
            {kFamilyChoices.map((f) => (
              <button
                key={f.value}
                type="button"
                title={f.hover}
                onClick={() => void guess(onReadCoarse(s.seat, f.value), "coarse")}
                className="rounded border border-line px-1.5 py-0.5 hover:border-read/60"
              >
                {f.label}
              </button>
            ))}
            {mark === "coarse" && <span className="font-bold text-bad">✗</span>}
          </>
        )}
      </div>
      {!full && (
        <div className="mt-1 flex flex-wrap items-center gap-1.5">
          <select
            aria-label={`Exact style of seat ${s.seat + 1}`}
            value=""
            onChange={(e) => {
              const v = e.target.value as Style;
              if (v) void guess(onRead(s.seat, v), "full");
            }}
            className="rounded border border-line bg-panel px-1 py-0.5"
          >
            <option value="">Exact style…</option>
            {kExactChoices.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
          {coarse && <span className="text-muted">pin the exact style for the full exploit</span>}
          {mark === "full" && <span className="font-bold text-bad">✗ wrong</span>}
        </div>
      )}
    </li>
  );
}
