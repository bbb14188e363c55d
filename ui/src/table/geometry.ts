// Where each seat, its street bet, the dealer button and its pop-up sit on the oval table.
//
// The seat points are percentages of the table box (x from the left, y from the top), the hero at
// the bottom centre. Everything drawn on the table is sized in em of the table's own font size,
// which shrinks with the box below its full size (see kTableFont), so the percentages and the em
// offsets below keep the same picture at every window size.

export interface SeatPoint { k: number; x: number; y: number }

/** k = (seat − hero + n) mod n; θ = π/2 + 2πk/n; x = 50 + 44 cos θ, y = 50 + 39 sin θ. */
export function seat_point(seat: number, heroSeat: number, n: number, rx = 44, ry = 39): SeatPoint {
  const k = (((seat - heroSeat) % n) + n) % n;
  const theta = Math.PI / 2 + (2 * Math.PI * k) / n;
  return { k, x: 50 + rx * Math.cos(theta), y: 50 + ry * Math.sin(theta) };
}

/** A point on the way from the centre towards the seat (the replayer's bets and button). */
export function toward(p: { x: number; y: number }, share: number): { x: number; y: number } {
  return { x: 50 + share * (p.x - 50), y: 50 + share * (p.y - 50) };
}

export const kBetShare = 0.56;
export const kButtonShare = 0.8;

/** The table box's font size: 1 rem from 54.8 rem (876.8 px, the box at 1440×900) up, and in
 *  proportion below it (100cqw / 54.8 = 1.8248cqw). */
export const kTableFont = "min(1rem, 1.8248cqw)";

/** Cards row above a plate: 3 em (small cards), 4 em for the hero's, plus a 0.25 em gap. */
export const cards_height_em = (hero: boolean): number => (hero ? 4 : 3) + 0.25;

/** Where a seat's street bet goes, beside its plate:
 *  - "above": over the seat's cards (seats in the lower band: towards the board is up);
 *  - "below": under the plate (seats in the upper band);
 *  - "right"/"left": beside the plate on the board's side (seats at the table's ends).
 *  The dealer button sits right of the plate for "above"/"below" seats, and under the bet,
 *  on the board's side, for the seats at the ends. */
export type BetSide = "above" | "below" | "left" | "right";

export interface SeatLayout {
  k: number;
  /** The seat's point, in percent of the box. */
  x: number;
  y: number;
  /** The plate's centre lies this many em below the point, so that cards and plate together
   *  are centred on it and stay inside the box at the top and the bottom. */
  lift: number;
  bet: BetSide;
}

/** The share of a seat's horizontal reach (|cos θ|) from which its bet goes beside the plate. */
const kSideReach = 0.8;

export function seat_layout(seat: number, heroSeat: number, n: number): SeatLayout {
  const p = seat_point(seat, heroSeat, n);
  const theta = Math.PI / 2 + (2 * Math.PI * p.k) / n;
  const c = Math.cos(theta);
  const bet: BetSide = Math.abs(c) >= kSideReach - 1e-9 ? (c < 0 ? "right" : "left") : p.y > 50 ? "above" : "below";
  return { ...p, lift: cards_height_em(p.k === 0) / 2, bet };
}

export type HudAlign = "left" | "right" | "center";

/** The pop-up opens below plates in the upper band, and hugs the plate's outer edge at the sides. */
export function hud_placement(p: { x: number; y: number }): { below: boolean; align: HudAlign } {
  return { below: p.y < 42, align: p.x < 30 ? "left" : p.x > 70 ? "right" : "center" };
}
