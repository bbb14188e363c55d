// Number formats of the coach and statistics views, written once. Rounding is on the decimal
// value the user reads (0.285 × 100 is 28.5, not 28.499…), halves up.
import { chip_net_sign } from "./text";

/** x rounded to `digits` decimals, halves up, with the float's binary noise removed first. */
function round_to(x: number, digits: number): number {
  const scale = 10 ** digits;
  return Math.round(Number((x * scale).toPrecision(12))) / scale;
}

/** Rounded to no decimals: "12". */
export const whole = (x: number): string => String(round_to(x, 0) + 0);

/** Exactly one digit after the point: "3.0". */
export const one_decimal = (x: number): string => round_to(x, 1).toFixed(1);

/** Exactly two digits after the point: "0.75". */
export const two_decimals = (x: number): string => round_to(x, 2).toFixed(2);

const kDigits = [whole, one_decimal, two_decimals] as const;

/** "+" for 0 and above, the number's own hyphen-minus below; the sign comes from the unrounded value,
 *  so −0.04 with one decimal is "-0.0". */
export function signed(x: number, digits: 0 | 1 | 2 = 0): string {
  const f = kDigits[digits];
  return x >= 0 ? `+${f(x)}` : `-${f(-x)}`;
}

/** A chip result: "+" or the minus sign "−", then the absolute value (as `text` writes it). */
export function chip_net(net: number, text: (n: number) => string = String): string {
  return `${chip_net_sign(net)}${text(Math.abs(net))}`;
}

/** A positive loss written with the minus sign in front: "−3.2". */
export const loss_text = (loss: number, digits: 0 | 1 | 2 = 1): string => `−${kDigits[digits](loss)}`;

/** A share 0–1 as a whole percentage, round(x × 100) halves up. */
export const share_pct = (x: number): number => round_to(x * 100, 0) + 0;

/** A share as a bar width: the percentage held to 0–100. */
export const bar_pct = (pct: number): number => Math.max(0, Math.min(100, Number.isFinite(pct) ? pct : 0));
