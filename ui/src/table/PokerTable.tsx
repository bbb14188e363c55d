import { memo } from "react";
import type { GameView } from "../commands/types";
import { amount_text } from "../actionbar/sizing";
import { CardFace } from "../cards/CardFace";
import { card_key } from "../format/text";
import { ChipStack } from "./ChipStack";
import { hud_placement, seat_layout } from "./geometry";
import { Felt, kTableRoom } from "./parts";
import { SeatPlate } from "./SeatPlate";
import { SeatSpot, TableBox } from "./SeatSpot";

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
    // The height the column leaves (`kTableRoom`) at 16:10: the header above the column and any
    // band beside it are the column's own affair, whatever their height.
    <TableBox testId="poker-table" maxWidth={`min(64rem, ${kTableRoom} * 1.6)`}>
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
        return (
          <SeatSpot
            key={`seat-${seat.seat}`}
            place={place}
            allIn={seat.status === "AllIn"}
            bet={bet && <ChipStack amount={seat.committed_street} exact={exact} />}
            button={seat.is_button}
          >
            <SeatPlate seat={seat} revealTypes={revealTypes} exact={exact} hudBelow={hud.below} hudAlign={hud.align} />
          </SeatSpot>
        );
      })}
    </TableBox>
  );
});
