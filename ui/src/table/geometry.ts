// Where each seat, its street bet, the dealer button and its pop-up sit on the oval table, in
// percent of the table box (x from the left, y from the top). The hero is at the bottom centre.

export interface SeatPoint { k: number; x: number; y: number }

/** k = (seat − hero + n) mod n; θ = π/2 + 2πk/n; x = 50 + 44 cos θ, y = 50 + 39 sin θ. */
export function seat_point(seat: number, heroSeat: number, n: number, rx = 44, ry = 39): SeatPoint {
  const k = (((seat - heroSeat) % n) + n) % n;
  const theta = Math.PI / 2 + (2 * Math.PI * k) / n;
  return { k, x: 50 + rx * Math.cos(theta), y: 50 + ry * Math.sin(theta) };
}

/** A point on the way from the centre towards the seat: 0.56 for street bets, 0.8 for the button. */
export function toward(p: { x: number; y: number }, share: number): { x: number; y: number } {
  return { x: 50 + share * (p.x - 50), y: 50 + share * (p.y - 50) };
}

export const kBetShare = 0.56;
export const kButtonShare = 0.8;

export type HudAlign = "left" | "right" | "center";

/** The pop-up opens below plates in the upper band, and hugs the plate's outer edge at the sides. */
export function hud_placement(p: { x: number; y: number }): { below: boolean; align: HudAlign } {
  return { below: p.y < 42, align: p.x < 30 ? "left" : p.x > 70 ? "right" : "center" };
}
