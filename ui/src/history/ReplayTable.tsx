import type { HandRecord } from "../commands/types";
import { CardFace } from "../cards/CardFace";
import { chip_text, seat_position_label } from "../format/text";
import { cards_height_em, seat_layout, type SeatLayout } from "../table/geometry";
import { Felt } from "../table/parts";
import { SeatSpot, TableBox } from "../table/SeatSpot";
import type { ReplaySeat, ReplaySnapshot } from "./replay";

/** The live table's seat place, for the replayer's small cards at every seat, the hero's too:
 *  the small table keeps the hero's plate inside its box. */
const replay_place = (seat: number, hero: number, n: number): SeatLayout => ({
  ...seat_layout(seat, hero, n),
  lift: cards_height_em(false) / 2,
});

/** The small table of one replay step, on the live table's geometry: the same box that scales as
 *  one piece, the same seat places, bets beside the plates. */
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
    <TableBox testId="replay-table" maxWidth="min(42rem, (100vh - 24rem) * 1.6)">
      <Felt inset="6%" rail="border-[10px] border-[var(--rail)]" />
      <div className="absolute top-1/2 left-1/2 flex -translate-x-1/2 -translate-y-1/2 flex-col items-center gap-[0.375em]">
        <div
          data-testid="replay-pot"
          className="rounded-full bg-black/40 px-[0.625em] py-[0.125em] text-[length:max(11px,0.75em)] font-bold whitespace-nowrap"
        >
          <span className="mr-1 tracking-widest text-muted uppercase">Pot</span>
          {chip_text(snapshot.pot)}
        </div>
        <div data-testid="replay-board" className="flex gap-[0.25em]">
          {[0, 1, 2, 3, 4].map((i) =>
            i < snapshot.boardShown && record.board[i] ? (
              <CardFace key={i} card={record.board[i]} size="sm" em />
            ) : (
              <div key={i} className="h-[3em] w-[2.25em] rounded-md border border-white/10 bg-black/25" />
            ),
          )}
        </div>
      </div>
      {snapshot.seats.map((s, i) => (
        <SeatSpot
          key={i}
          place={replay_place(i, record.hero_seat, n)}
          allIn={s.allIn && !s.folded}
          bet={
            s.committed > 0 &&
            !s.folded && (
              <div
                data-testid="replay-bet"
                data-bet-seat={i}
                className="flex h-[1.25em] items-center rounded-full bg-amber-300 px-[0.25em] text-[length:max(11px,0.75em)] font-extrabold whitespace-nowrap text-black shadow"
              >
                {chip_text(s.committed)}
              </div>
            )
          }
        >
          <ReplaySeatPlate record={record} seat={s} index={i} acting={snapshot.actingSeat === i} reveal={reveal} />
        </SeatSpot>
      ))}
    </TableBox>
  );
}

/** A seat as SeatPlate draws it: the plate is the box, the cards above it, "All-in" under it. */
function ReplaySeatPlate({
  record,
  seat: s,
  index: i,
  acting,
  reveal,
}: {
  record: HandRecord;
  seat: ReplaySeat;
  index: number;
  acting: boolean;
  reveal: boolean;
}) {
  const hero = i === record.hero_seat;
  const hole = record.holes[i];
  const faceUp = (hero || reveal || record.shown[i] === true) && hole;
  return (
    <div
      data-replay-seat={i}
      className={`relative flex flex-col items-center ${s.folded ? "opacity-40 grayscale" : ""}`}
    >
      <div data-seat-cards className="absolute bottom-full mb-[0.25em] flex h-[3em] items-end gap-[0.125em]">
        {s.folded ? (
          <span className="rounded-full bg-black/50 px-[0.5em] py-[0.125em] text-[length:max(11px,0.75em)] whitespace-nowrap text-muted">
            Folded
          </span>
        ) : faceUp ? (
          <>
            <CardFace card={hole[0]} size="sm" em />
            <CardFace card={hole[1]} size="sm" em />
          </>
        ) : (
          <>
            <CardFace card={null} size="sm" em />
            <CardFace card={null} size="sm" em />
          </>
        )}
      </div>
      <div
        data-plate
        className={`flex h-[3.25em] min-w-[5em] flex-col justify-center rounded-xl border-2 px-[0.375em] text-center text-[length:max(11px,0.75em)] leading-[1.2] whitespace-nowrap ${acting && !s.folded ? "border-transparent ring-2 ring-[var(--ring)]" : hero ? "border-primary/50" : "border-line"} ${hero ? "bg-primary/15" : "bg-panel/95"}`}
      >
        <div className="flex items-center justify-center gap-[0.375em] font-semibold">
          {hero ? "You" : `Seat ${i + 1}`}
          {i === record.button && (
            <span className="rounded-full bg-white px-[0.375em] font-extrabold text-black">D</span>
          )}
        </div>
        <div className="flex items-baseline justify-center gap-[0.375em]">
          <span className="font-bold tabular-nums">{chip_text(s.stack)}</span>
          <span className="text-muted uppercase">{seat_position_label(i, record.button, record.stacks.length)}</span>
        </div>
      </div>
      {s.allIn && !s.folded && (
        <div
          className="absolute top-full mt-[0.125em] text-[length:max(11px,0.75em)] font-bold whitespace-nowrap"
          style={{ color: "var(--action-raise)" }}
        >
          All-in
        </div>
      )}
    </div>
  );
}
