import { memo } from "react";
import type { GameView } from "../commands/types";
import { amount_text } from "../actionbar/sizing";
import { CardFace } from "../cards/CardFace";
import { card_key } from "../format/text";
import { ChipStack } from "./ChipStack";
import { hud_placement, kTableFont, seat_layout, type BetSide } from "./geometry";
import { Felt } from "./parts";
import { SeatPlate } from "./SeatPlate";

// Bets and the dealer button, placed against the seat's plate box (the wrapper below is exactly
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

/** The oval table drawn from a view: felt, pot and board, seats, street bets and the button.
 *  The box is a size container and everything in it is sized in its em, so the whole table
 *  shrinks as one piece below its full size. Memoised: a solver answer redraws the coach column,
 *  not the felt. */
export const PokerTable = memo(function PokerTable({
  view,
  revealTypes,
  exact = false,
}: {
  view: GameView;
  revealTypes: boolean;
  exact?: boolean;
}) {
  const n = view.seats.length;
  return (
    <div
      data-testid="poker-table"
      className="@container relative mx-auto aspect-[16/10] w-full shrink-0"
      // The header, the gaps and the box under the table (`--play-area`) keep their height.
      style={{ maxWidth: "min(64rem, (100vh - 8.5rem - var(--play-area, 13.5rem)) * 1.6)" }}
    >
      <div className="absolute inset-0" style={{ fontSize: kTableFont }}>
        <Felt
          inset="5%"
          rail="border-[12px] border-[color-mix(in_oklab,var(--rail)_70%,transparent)] shadow-[inset_0_0_40px_rgba(0,0,0,0.55)]"
        />
        <div className="absolute top-1/2 left-1/2 flex -translate-x-1/2 -translate-y-1/2 flex-col items-center gap-[0.5em]">
          <div
            data-testid="pot"
            className="rounded-full bg-black/40 px-[0.75em] py-[0.25em] text-[length:max(11px,0.875em)] font-bold"
          >
            <span className="mr-1.5 text-[length:max(11px,0.75em)] tracking-widest text-muted uppercase">Pot</span>
            {amount_text(view.total_pot, exact)}
          </div>
          <div data-testid="board" className="flex gap-[0.375em]">
            {[0, 1, 2, 3, 4].map((i) => {
              const card = view.board[i];
              return card ? (
                <CardFace key={card_key(card)} card={card} size="lg" em />
              ) : (
                <div key={`slot-${i}`} className="h-[6em] w-[4.5em] rounded-md border border-white/10 bg-black/25" />
              );
            })}
          </div>
        </div>
        {view.seats.map((seat) => {
          const place = seat_layout(seat.seat, view.hero_seat, n);
          const hud = hud_placement(place);
          const bet = seat.committed_street > 0 && seat.status !== "Folded";
          // "above" bets clear the cards row, "below" ones the "All-in" line under the plate; at
          // the ends, a seat below the middle lifts its bet clear of its lower neighbour's.
          const side = place.bet === "left" || place.bet === "right";
          const betStyle =
            place.bet === "above"
              ? { bottom: `calc(100% + ${place.lift * 2 + 0.375}em)` }
              : place.bet === "below" && seat.status === "AllIn"
                ? { top: "calc(100% + 1.5em)" }
                : side && place.y > 50
                  ? { top: "calc(50% - 0.75em)" }
                  : undefined;
          return (
            <div
              key={`seat-${seat.seat}`}
              className="absolute z-20 -translate-x-1/2 -translate-y-1/2 hover:z-40"
              style={{ left: `${place.x}%`, top: `calc(${place.y}% + ${place.lift}em)` }}
            >
              <SeatPlate
                seat={seat}
                revealTypes={revealTypes}
                exact={exact}
                hudBelow={hud.below}
                hudAlign={hud.align}
              />
              {bet && (
                <div className={`absolute z-10 ${kBetPlace[place.bet]}`} style={betStyle}>
                  <ChipStack amount={seat.committed_street} exact={exact} />
                </div>
              )}
              {seat.is_button && (
                <div
                  data-testid="dealer-button"
                  className={`absolute z-10 flex h-[1.75em] w-[1.75em] items-center justify-center rounded-full border-2 border-amber-400 bg-white font-extrabold text-black shadow ${kButtonPlace[place.bet]}`}
                >
                  <span className="text-[length:max(11px,0.75em)]">D</span>
                </div>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
});
