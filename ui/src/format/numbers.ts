// Number formats of the coach and statistics views, written once. Rounding is on the decimal
// value the user reads (0.285 × 100 is 28.5, not 28.499…), halves up. A negative figure carries
// the minus sign "−", so that figures side by side read alike; the hyphen "-" only where a text is
// written with it word for word.

/** x rounded to `digits` decimals, halves up, with the float's binary noise removed first. */
function round_to(x: number, digits: number): number {
  const scale = 10 ** digits;
  return Math.round(Number((x * scale).toPrecision(12))) / scale;
}

/** The number's own text with the minus sign for its hyphen: "−3", "−Infinity". */
const with_minus_sign = (text: string): string => (text.startsWith("-") ? `−${text.slice(1)}` : text);

/** Rounded to no decimals: "12", "−4". */
export const whole = (x: number): string => with_minus_sign(String(round_to(x, 0) + 0));

/** Exactly one digit after the point: "3.0". */
export const one_decimal = (x: number): string => with_minus_sign(round_to(x, 1).toFixed(1));

/** Exactly two digits after the point: "0.75". */
export const two_decimals = (x: number): string => with_minus_sign(round_to(x, 2).toFixed(2));

const kDigits = [whole, one_decimal, two_decimals] as const;

/** How a signed figure reads: its text, its colour family and the sign the text carries. */
export interface SignedFigure {
  text: string;
  tone: "good" | "bad" | "neutral";
  sign: -1 | 0 | 1;
}

/** Every signed figure the user reads goes through here. The sign comes from the rounded value,
 *  so a figure that rounds to zero reads "0" ("0.0" with one decimal), with no sign, in the
 *  neutral colour: never "−0" in the loss colour. `minus` is "−" but for the few texts written
 *  with the hyphen; `text` writes the rounded absolute value. */
export function signed_figure(
  x: number,
  { digits = 0, minus = "−", text }: { digits?: 0 | 1 | 2; minus?: "−" | "-"; text?: (abs: number) => string } = {},
): SignedFigure {
  const write = text ?? kDigits[digits];
  const abs = Number.isFinite(x) ? round_to(Math.abs(x), digits) : 0;
  if (abs === 0) return { text: write(0), tone: "neutral", sign: 0 };
  return x > 0
    ? { text: `+${write(abs)}`, tone: "good", sign: 1 }
    : { text: `${minus}${write(abs)}`, tone: "bad", sign: -1 };
}

/** "+" above zero, "−" below, "0" when it rounds to zero. */
export const signed = (x: number, digits: 0 | 1 | 2 = 0): string => signed_figure(x, { digits }).text;

/** A chip result: "+" or the minus sign "−", then the absolute value (as `text` writes it); 0 unsigned. */
export const chip_net = (net: number, text: (n: number) => string = String): string =>
  signed_figure(net, { text }).text;

/** A positive loss with the minus sign in front ("−3.2"); one that rounds to zero reads "0.0". */
export const loss_figure = (loss: number, digits: 0 | 1 | 2 = 1): SignedFigure => signed_figure(-loss, { digits });

export const loss_text = (loss: number, digits: 0 | 1 | 2 = 1): string => loss_figure(loss, digits).text;

/** A share 0–1 as a whole percentage, round(x × 100) halves up. */
export const share_pct = (x: number): number => round_to(x * 100, 0) + 0;

/** A share as a bar width: the percentage held to 0–100. */
export const bar_pct = (pct: number): number => Math.max(0, Math.min(100, Number.isFinite(pct) ? pct : 0));
