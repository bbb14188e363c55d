import { seat_position_label } from "../format/text";
import { ring_point } from "./builder";

interface Props {
  numSeats: number;
  heroSeat: number;
  button: number;
  stacks: number[];
  onPick: (seat: number) => void;
}

/** The builder's seat ring: the hero at the bottom centre, a click picks the seat. */
export function SeatRing({ numSeats, heroSeat, button, stacks, onPick }: Props) {
  return (
    <div data-testid="seat-ring" className="relative my-3 aspect-[16/10] w-full max-w-md">
      <div className="absolute inset-[8%] rounded-[50%] border-4 border-[var(--felt-edge)] bg-[var(--felt)]" />
      {Array.from({ length: numSeats }, (_, s) => {
        const p = ring_point(s, heroSeat, numSeats);
        return (
          <button
            key={s}
            type="button"
            data-ring-seat={s + 1}
            onClick={() => onPick(s)}
            className={`absolute flex -translate-x-1/2 -translate-y-1/2 flex-col items-center rounded-lg px-2 py-1 text-xs leading-tight ${
              s === heroSeat ? "bg-primary font-semibold text-ink-dark" : "bg-panel ring-1 ring-line"
            } ${(stacks[s] ?? 0) <= 0 ? "opacity-40" : ""}`}
            style={{ left: `${p.left}%`, top: `${p.top}%` }}
          >
            <span>
              {s + 1}
              {s === button && " D"}
              {s === heroSeat && " YOU"}
            </span>
            <span className="text-[11px]">{seat_position_label(s, button, numSeats)}</span>
          </button>
        );
      })}
    </div>
  );
}
