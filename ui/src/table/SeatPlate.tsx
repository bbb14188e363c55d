import { useState } from "react";
import type { SeatView } from "../commands/types";
import { amount_text } from "../actionbar/sizing";
import { CardFace } from "../cards/CardFace";
import type { HudAlign } from "./geometry";
import { SeatHud } from "./SeatHud";
import { seat_name, type_badge } from "./texts";

const kBadgeTone: Record<string, string> = {
  emerald: "bg-emerald/20 text-emerald",
  sky: "bg-sky-400/20 text-sky-300",
  amber: "bg-caution/20 text-caution",
  primary: "bg-primary/20 text-primary",
};

interface Props {
  seat: SeatView;
  revealTypes: boolean;
  exact: boolean;
  hudBelow: boolean;
  hudAlign: HudAlign;
}

/** One seat: its cards, the plate with name, type badge and stack, and its statistics pop-up. */
export function SeatPlate({ seat, revealTypes, exact, hudBelow, hudAlign }: Props) {
  const [hover, setHover] = useState(false);
  const [pinned, setPinned] = useState(false);
  const folded = seat.status === "Folded";
  const hasHud = !seat.is_hero && seat.observed !== null && seat.observed.hands_dealt > 0;
  const badge = type_badge(seat, revealTypes);
  const border = seat.is_to_act
    ? "border-transparent ring-2 ring-[var(--ring)]"
    : seat.status === "Active" || seat.status === "AllIn"
      ? "border-emerald/45"
      : "border-line";
  // The fade is on the cards and the plate, not on the seat: a "Folded" pill at 45 % would read
  // at about 2:1 on the felt.
  const fade = folded
    ? "opacity-45 grayscale group-hover:opacity-100 group-hover:grayscale-0"
    : seat.status === "SittingOut"
      ? "opacity-25"
      : "";
  const pill = folded && !(seat.is_hero && seat.hole);

  return (
    <div
      data-seat={seat.seat}
      className={`group relative flex flex-col items-center ${hasHud ? "cursor-pointer" : ""}`}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onClick={() => hasHud && setPinned((p) => !p)}
    >
      {/* The plate is the box its owner places; cards above it, "All-in" under it. Sizes are in
          em of the table's font, which shrinks with the table; no text goes below 11 px. */}
      <div
        data-seat-cards
        className={`absolute bottom-full mb-[0.25em] flex items-end gap-[0.125em] transition ${seat.is_hero ? "h-[4em]" : "h-[3em]"} ${pill ? "" : fade}`}
      >
        <SeatCards seat={seat} folded={folded} />
      </div>
      <div
        data-plate
        className={`flex h-[3.25em] min-w-[7em] flex-col justify-center rounded-xl border-2 transition bg-panel/95 px-[0.75em] text-center shadow-lg ${border} ${seat.is_hero ? "bg-primary/15" : ""} ${fade}`}
      >
        <div className="flex items-center justify-center gap-[0.375em] text-[length:max(11px,0.75em)] leading-[1.4] font-semibold whitespace-nowrap">
          <span>{seat_name(seat)}</span>
          {badge && (
            <span
              title={badge.title}
              className={`rounded px-1 py-px text-[length:max(11px,0.85em)] ${kBadgeTone[badge.tone]}`}
            >
              {badge.text}
            </span>
          )}
        </div>
        <div
          data-testid="seat-stack"
          className={`text-[length:max(11px,0.875em)] leading-[1.4] font-bold tabular-nums ${folded ? "text-muted line-through" : ""}`}
        >
          {amount_text(seat.stack, exact)}
        </div>
      </div>
      {seat.status === "AllIn" && (
        <div
          className="absolute top-full mt-[0.125em] text-[length:max(11px,0.75em)] font-bold"
          style={{ color: "var(--action-raise)" }}
        >
          All-in
        </div>
      )}
      {hasHud && (hover || pinned) && <SeatHud observed={seat.observed!} below={hudBelow} align={hudAlign} />}
    </div>
  );
}

function SeatCards({ seat, folded }: { seat: SeatView; folded: boolean }) {
  if (folded && seat.is_hero && seat.hole)
    return (
      <>
        <CardFace card={seat.hole[0]} em />
        <CardFace card={seat.hole[1]} em />
      </>
    );
  // Never under 11 px, however small the table.
  if (folded)
    return (
      <span className="rounded-full bg-black/50 px-[0.5em] py-[0.125em] text-[length:max(11px,0.75em)] text-muted">
        Folded
      </span>
    );
  if (seat.hole) {
    const size = seat.is_hero ? "md" : "sm";
    return (
      <>
        <CardFace card={seat.hole[0]} size={size} em />
        <CardFace card={seat.hole[1]} size={size} em />
      </>
    );
  }
  if (seat.status === "SittingOut") return null;
  return (
    <>
      <CardFace card={null} size="sm" em />
      <CardFace card={null} size="sm" em />
    </>
  );
}
