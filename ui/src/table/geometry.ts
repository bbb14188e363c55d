// Where each seat, its street bet, the dealer button and its pop-up sit on the oval table.
//
// The seat points are percentages of the table box (x from the left, y from the top), the hero at
// the bottom centre. Everything drawn on the table is sized in em of the table's own font size,
// which shrinks with the box below its full size (see kTableFont), so the percentages and the em
// offsets below keep the same picture at every window size.

export interface SeatPoint {
  k: number;
  x: number;
  y: number;
}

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
 *  proportion below it (100cqw / 54.8 = 1.82482cqw). Rounded up, not down: 1.8248cqw gave the
 *  box at 1440×900 15.9998 px, so every text on the felt got a size of its own and WebKit made a
 *  font for each one (about 5 ms apiece) on the first table of a start. */
export const kTableFont = "min(1rem, 1.8249cqw)";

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

/** A box in window pixels. */
export interface Box {
  x: number;
  y: number;
  r: number;
  b: number;
}

const kHudGap = 4;

const area = (a: Box, b: Box): number =>
  Math.max(0, Math.min(a.r, b.r) - Math.max(a.x, b.x)) * Math.max(0, Math.min(a.b, b.b) - Math.max(a.y, b.y));

/** Where the statistics pop-up (w × h) goes around its seat's box: the first of the usual place
 *  (`hud_placement`), the same side with the other alignments, the other side, then beside the
 *  seat away from the table's centre, then against the visible area's edge, that covers none of `avoid` (the pot and the board) and
 *  stays inside `clip`; when none does, the one covering least. The answer is the pop-up's top
 *  left corner relative to the seat box's. */
export function hud_offset(
  seat: Box,
  w: number,
  h: number,
  avoid: Box[],
  clip: Box,
  usual: { below: boolean; align: HudAlign },
  centreX: number,
): { dx: number; dy: number } {
  const xs: Record<HudAlign, number> = { left: seat.x, right: seat.r - w, center: (seat.x + seat.r - w) / 2 };
  const aligns: HudAlign[] = [
    usual.align,
    ...(["center", "left", "right"] as HudAlign[]).filter((a) => a !== usual.align),
  ];
  const ys = [
    usual.below ? seat.b + kHudGap : seat.y - kHudGap - h,
    usual.below ? seat.y - kHudGap - h : seat.b + kHudGap,
  ];
  const candidates: [number, number][] = ys.flatMap((y) => aligns.map((a): [number, number] => [xs[a], y]));
  const outer = (seat.x + seat.r) / 2 < centreX ? seat.x - kHudGap - w : seat.r + kHudGap;
  const beside = [seat.y, seat.b - h, (seat.y + seat.b - h) / 2];
  for (const y of beside) candidates.push([outer, y]);
  // Last, pushed against the visible area's edge on the seat's side, under, over or beside it.
  const edge = (seat.x + seat.r) / 2 < centreX ? clip.x + kHudGap : clip.r - kHudGap - w;
  for (const y of [...ys, ...beside]) candidates.push([edge, y]);
  let best = { x: seat.x, y: seat.y, cost: Infinity };
  for (const [x, y] of candidates) {
    const box = { x, y, r: x + w, b: y + h };
    const outside = w * h - area(box, clip);
    const cost = avoid.reduce((sum, a) => sum + area(box, a), 0) + outside;
    if (cost < best.cost) best = { x, y, cost };
    if (cost <= 0.5) break;
  }
  return { dx: best.x - seat.x, dy: best.y - seat.y };
}
