// What both oval tables (the live one and the replayer's) share: the box that scales as one piece
// and the place of each seat with its street bet and the dealer button.
import type { ReactNode } from "react";
import { kTableFont, type BetSide, type SeatLayout } from "./geometry";

/** The table's box: 16:10, a size container whose font (kTableFont) everything inside is sized
 *  in, so the picture is the same at every size. */
export function TableBox({ testId, maxWidth, children }: { testId: string; maxWidth: string; children: ReactNode }) {
  return (
    <div
      data-testid={testId}
      className="@container relative mx-auto aspect-[16/10] w-full shrink-0"
      style={{ maxWidth }}
    >
      <div className="absolute inset-0" style={{ fontSize: kTableFont }}>
        {children}
      </div>
    </div>
  );
}

// Bets and the dealer button, placed against the seat's plate box (the seat's own box is exactly
// the plate): 0.375 em of air to the plate, and "above" clears the cards row too.
const kBetPlace: Record<BetSide, string> = {
  above: "left-1/2 -translate-x-1/2",
  below: "top-[calc(100%+0.375em)] left-1/2 -translate-x-1/2",
  left: "top-1/2 right-[calc(100%+0.5em)] -translate-y-1/2",
  right: "top-1/2 left-[calc(100%+0.5em)] -translate-y-1/2",
};
const kButtonPlace: Record<BetSide, string> = {
  above: "top-1/2 left-[calc(100%+0.375em)] -translate-y-1/2",
  below: "top-1/2 left-[calc(100%+0.375em)] -translate-y-1/2",
  left: "top-[calc(50%+0.875em)] right-[calc(100%+0.5em)]",
  right: "top-[calc(50%+0.875em)] left-[calc(100%+0.5em)]",
};

/** One seat at its place (`seat_layout`): `children` is the seat, whose box is its plate, with
 *  its cards above and an "All-in" line under it; `bet` (when given) and the dealer button sit
 *  against the plate on the board's side. */
export function SeatSpot({
  place,
  allIn,
  bet,
  button = false,
  children,
}: {
  place: SeatLayout;
  allIn: boolean;
  bet?: ReactNode;
  button?: boolean;
  children: ReactNode;
}) {
  // "above" bets clear the cards row, "below" ones the "All-in" line under the plate; at the
  // ends, a seat below the middle lifts its bet clear of its lower neighbour's.
  const side = place.bet === "left" || place.bet === "right";
  const betStyle =
    place.bet === "above"
      ? { bottom: `calc(100% + ${place.lift * 2 + 0.375}em)` }
      : place.bet === "below" && allIn
        ? { top: "calc(100% + 1.5em)" }
        : side && place.y > 50
          ? { top: "calc(50% - 0.75em)" }
          : undefined;
  return (
    <div
      className="absolute z-20 -translate-x-1/2 -translate-y-1/2 hover:z-40"
      style={{ left: `${place.x}%`, top: `calc(${place.y}% + ${place.lift}em)` }}
    >
      {children}
      {bet && (
        <div className={`absolute z-10 ${kBetPlace[place.bet]}`} style={betStyle}>
          {bet}
        </div>
      )}
      {button && (
        <div
          data-testid="dealer-button"
          className={`absolute z-10 flex h-[1.75em] w-[1.75em] items-center justify-center rounded-full border-2 border-amber-400 bg-white font-extrabold text-black shadow ${kButtonPlace[place.bet]}`}
        >
          <span className="text-[length:max(11px,0.75em)]">D</span>
        </div>
      )}
    </div>
  );
}
