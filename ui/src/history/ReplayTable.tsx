import type { HandRecord } from "../commands/types";
import { CardFace } from "../cards/CardFace";
import { chip_text, seat_position_label } from "../format/text";
import { seat_point, toward } from "../table/geometry";
import { Felt } from "../table/parts";
import type { ReplaySnapshot } from "./replay";

const at = (p: { x: number; y: number }) => ({ left: `${p.x}%`, top: `${p.y}%` });

/** The small table of one replay step. */
export function ReplayTable({
  record,
  snapshot,
  reveal,
}: {
  record: HandRecord;
  snapshot: ReplaySnapshot;
  reveal: boolean;
}) {
  const n = record.stacks.length;
  return (
    // As large as the window's height leaves room for the replayer's controls and texts.
    <div
      data-testid="replay-table"
      className="relative mx-auto aspect-[16/10] w-full"
      style={{ maxWidth: "min(42rem, (100vh - 26rem) * 1.6)" }}
    >
      <Felt inset="6%" rail="border-[10px] border-[var(--rail)]" />
      <div className="absolute top-1/2 left-1/2 flex -translate-x-1/2 -translate-y-1/2 flex-col items-center gap-1.5">
        <div data-testid="replay-pot" className="rounded-full bg-black/40 px-2.5 py-0.5 text-xs font-bold">
          <span className="mr-1 text-[11px] tracking-widest text-muted uppercase">Pot</span>
          {chip_text(snapshot.pot)}
        </div>
        <div className="flex gap-1">
          {[0, 1, 2, 3, 4].map((i) =>
            i < snapshot.boardShown && record.board[i] ? (
              <CardFace key={i} card={record.board[i]} size="sm" />
            ) : (
              <div key={i} className="h-12 w-9 rounded-md border border-white/10 bg-black/25" />
            ),
          )}
        </div>
      </div>
      {snapshot.seats.map((s, i) => {
        const p = seat_point(i, record.hero_seat, n);
        const hero = i === record.hero_seat;
        const hole = record.holes[i];
        const faceUp = (hero || reveal || record.shown[i] === true) && hole;
        const acting = snapshot.actingSeat === i && !s.folded;
        return (
          <div key={i}>
            {s.committed > 0 && !s.folded && (
              <div
                data-testid="replay-bet"
                className="absolute z-10 -translate-x-1/2 -translate-y-1/2 rounded-full bg-amber-300 px-1.5 text-[11px] font-extrabold text-black"
                style={at(toward(p, 0.55))}
              >
                {chip_text(s.committed)}
              </div>
            )}
            <div
              data-replay-seat={i}
              className={`absolute z-20 flex -translate-x-1/2 -translate-y-1/2 flex-col items-center gap-0.5 ${s.folded ? "opacity-40 grayscale" : ""}`}
              style={at(p)}
            >
              {s.folded ? (
                <span className="rounded-full bg-black/50 px-2 py-0.5 text-[11px] text-muted">Folded</span>
              ) : (
                <div className="flex gap-0.5">
                  {faceUp ? (
                    <>
                      <CardFace card={hole[0]} size="sm" />
                      <CardFace card={hole[1]} size="sm" />
                    </>
                  ) : (
                    <>
                      <CardFace card={null} size="sm" />
                      <CardFace card={null} size="sm" />
                    </>
                  )}
                </div>
              )}
              <div
                className={`rounded-lg border px-2 py-0.5 text-center text-[0.7rem] leading-tight ${acting ? "ring-2 ring-[var(--ring)]" : ""} ${hero ? "border-primary/50 bg-primary/15" : "border-line bg-panel/95"}`}
              >
                <div className="flex items-center justify-center gap-1 font-semibold whitespace-nowrap">
                  {hero ? "You" : `Seat ${i + 1}`}
                  {i === record.button && (
                    <span className="rounded-full bg-white px-1 text-[11px] font-extrabold text-black">D</span>
                  )}
                </div>
                <div className="tabular-nums">{chip_text(s.stack)}</div>
                <div className="text-[11px] text-muted uppercase">{seat_position_label(i, record.button, n)}</div>
              </div>
              {s.allIn && !s.folded && (
                <div className="text-[11px] font-bold" style={{ color: "var(--action-raise)" }}>
                  All-in
                </div>
              )}
            </div>
          </div>
        );
      })}
    </div>
  );
}
