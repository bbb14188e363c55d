import { memo } from "react";
import type { GameView } from "../commands/types";
import { amount_text } from "../actionbar/sizing";
import { CardFace } from "../cards/CardFace";
import { card_key } from "../format/text";
import { ChipStack } from "./ChipStack";
import { hud_placement, kBetShare, kButtonShare, seat_point, toward } from "./geometry";
import { Felt } from "./parts";
import { SeatPlate } from "./SeatPlate";

const at = (p: { x: number; y: number }) => ({ left: `${p.x}%`, top: `${p.y}%` });

/** The oval table drawn from a view: felt, pot and board, seats, street bets and the button.
 *  Memoised: a solver answer redraws the coach column, not the felt. */
export const PokerTable = memo(function PokerTable({ view, revealTypes, exact = false }: { view: GameView; revealTypes: boolean; exact?: boolean }) {
  const n = view.seats.length;
  return (
    // The top seat's cards stand above the table box: the margin keeps them clear of the header,
    // and the height it takes comes out of the table's share of the window.
    <div
      data-testid="poker-table"
      className="relative mx-auto mt-10 aspect-[16/10] w-full"
      style={{ maxWidth: "min(64rem, (100vh - 24.5rem) * 1.6)" }}
    >
      <Felt inset="5%" rail="border-[12px] border-[color-mix(in_oklab,var(--rail)_70%,transparent)] shadow-[inset_0_0_40px_rgba(0,0,0,0.55)]" />
      <div className="absolute top-1/2 left-1/2 flex -translate-x-1/2 -translate-y-1/2 flex-col items-center gap-2">
        <div data-testid="pot" className="rounded-full bg-black/40 px-3 py-1 text-sm font-bold">
          <span className="mr-1.5 text-[0.65rem] tracking-widest text-muted uppercase">Pot</span>
          {amount_text(view.total_pot, exact)}
        </div>
        <div data-testid="board" className="flex gap-1.5">
          {[0, 1, 2, 3, 4].map((i) => {
            const card = view.board[i];
            return card ? (
              <CardFace key={card_key(card)} card={card} size="lg" />
            ) : (
              <div key={`slot-${i}`} className="h-24 w-18 rounded-md border border-white/10 bg-black/25" />
            );
          })}
        </div>
      </div>
      {view.seats.map((seat) => {
        const p = seat_point(seat.seat, view.hero_seat, n);
        const hud = hud_placement(p);
        return (
          <div key={`seat-${seat.seat}`}>
            {seat.committed_street > 0 && seat.status !== "Folded" && (
              <div className="absolute z-10 -translate-x-1/2 -translate-y-1/2" style={at(toward(p, kBetShare))}>
                <ChipStack amount={seat.committed_street} exact={exact} />
              </div>
            )}
            {seat.is_button && (
              <div
                data-testid="dealer-button"
                className="absolute z-30 flex h-7 w-7 -translate-x-1/2 -translate-y-1/2 items-center justify-center rounded-full border-2 border-amber-400 bg-white text-xs font-extrabold text-black shadow"
                style={at(toward(p, kButtonShare))}
              >
                D
              </div>
            )}
            <div className="absolute z-20 -translate-x-1/2 -translate-y-1/2 hover:z-40" style={at(p)}>
              <SeatPlate seat={seat} revealTypes={revealTypes} exact={exact} hudBelow={hud.below} hudAlign={hud.align} />
            </div>
          </div>
        );
      })}
    </div>
  );
});
