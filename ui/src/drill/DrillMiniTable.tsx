import type { DrillQuestion } from "../commands/types";
import { bet_text, has_bet_chip, mini_table_places, seat_plate_text, seat_tooltip } from "./texts";

const kPlate: Record<string, string> = {
  hero: "bg-primary/25 text-primary font-bold ring-1 ring-primary shadow-[0_0_12px] shadow-primary/50 text-sm",
  raiser: "bg-bad/25 text-bad ring-1 ring-bad/60",
  caller: "bg-sky-500/25 text-sky-300 ring-1 ring-sky-400/60",
  limper: "bg-sky-500/25 text-sky-300 ring-1 ring-sky-400/60",
  folded: "bg-black/30 text-muted line-through",
  pending: "bg-panel text-ink ring-1 ring-line",
};
const kChip: Record<string, string> = {
  hero: "bg-primary text-ink-dark",
  raiser: "bg-bad text-ink-dark",
  caller: "bg-sky-400 text-ink-dark",
  limper: "bg-sky-400 text-ink-dark",
  pending: "bg-line text-ink",
};

// Each dot at least 3:1 against the screen: a seat still to act a solid light dot, a folded one
// only its muted outline, as its plate is only its muted, struck-out name.
const kLegend: [string, string][] = [
  ["you", "bg-primary"],
  ["raised", "bg-bad"],
  ["called / limped", "bg-sky-400"],
  ["to act", "bg-ink/80"],
  ["folded (struck out)", "border border-muted"],
];

/** The spot's seats around a small oval, the hero at the bottom. Every text is at least 11 px
 *  and at least 4.5:1 against what it sits on (the folded seats' too). */
export function DrillMiniTable({ spot }: { spot: DrillQuestion }) {
  const places = mini_table_places(spot.seats);
  return (
    // Sized by the drill's own column (the situation drawer narrows it): in the corner only where
    // it clears the centred spot card, and above the card where it would cover it.
    <div
      aria-hidden="true"
      data-testid="drill-mini-table"
      className="hidden sm:block @min-[80rem]:absolute @min-[80rem]:left-4 @min-[80rem]:top-4"
    >
      <div className="relative h-48 w-80 @min-[106rem]:h-72 @min-[106rem]:w-[33rem] @min-[114rem]:h-80 @min-[114rem]:w-[37rem] @min-[106rem]:text-base text-xs">
        <div className="absolute inset-[14%] rounded-[50%] border-4 border-[var(--felt-edge)] bg-[var(--felt)]">
          <div className="absolute inset-2 rounded-[50%] border border-white/15" />
          <div className="absolute inset-0 flex flex-col items-center justify-center">
            <span className="font-semibold">{`${spot.stack_bb}bb`}</span>
            <span className="text-[max(11px,0.65em)] uppercase tracking-wider text-ink">{`${spot.num_seats}-handed`}</span>
          </div>
        </div>
        {spot.seats.map((seat, i) => {
          const p = places[i]!;
          return (
            <div key={`${seat.label}-${i}`} data-seat={seat.label}>
              <div
                title={seat_tooltip(seat)}
                className={`absolute flex -translate-x-1/2 -translate-y-1/2 items-center gap-1 whitespace-nowrap rounded-md px-1.5 py-0.5 ${kPlate[seat.role] ?? kPlate.pending}`}
                style={{ left: `${p.plate.x}%`, top: `${p.plate.y}%` }}
              >
                <span data-plate>{seat_plate_text(seat)}</span>
                {seat.btn && (
                  <span className="grid h-4 w-4 place-items-center rounded-full bg-white text-[11px] font-bold text-black">
                    D
                  </span>
                )}
              </div>
              {has_bet_chip(seat) && (
                <span
                  data-chip
                  className={`absolute -translate-x-1/2 -translate-y-1/2 rounded-full px-1.5 text-[max(11px,0.7em)] font-semibold ${kChip[seat.role] ?? kChip.pending}`}
                  style={{ left: `${p.chip.x}%`, top: `${p.chip.y}%` }}
                >{`${bet_text(seat.bet_bb ?? 0)}bb`}</span>
              )}
            </div>
          );
        })}
      </div>
      <div data-testid="drill-legend" className="mt-1 flex flex-wrap gap-3 text-[0.7rem] text-muted">
        {kLegend.map(([word, dot]) => (
          <span key={word} className="flex items-center gap-1">
            <span data-dot className={`h-2 w-2 rounded-full ${dot}`} />
            {word}
          </span>
        ))}
      </div>
    </div>
  );
}
