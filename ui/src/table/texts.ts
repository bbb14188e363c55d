// The table screens' header and seat texts.
import type { GameView, SeatView, TableConfig } from "../commands/types";
import { chip_net, signed_figure, type SignedFigure } from "../format/numbers";
import { chip_text, street_text } from "../format/text";

/** "Hand #12 · Preflop · 1/2" (the blinds only once the configuration is known). */
export function cash_header_line(view: GameView, config: TableConfig | null): string {
  const base = `Hand #${view.hand_number} · ${street_text(view.stage)}`;
  return config ? `${base} · ${config.small_blind}/${config.big_blind}` : base;
}

/** The session-result pill: "+24" on emerald, "−16" on rose, "0" neutral; the amount as a plain number. */
export function pnl_pill(pnl: number): { text: string; tone: SignedFigure["tone"] } {
  return { text: chip_net(pnl), tone: signed_figure(pnl).tone };
}

/** "Stats 91%"; "Stats —" until a decision has been graded (an accuracy of nothing is no 0 %). */
export const stats_button_text = (stats: { decisions: number; accuracy_pct: number | null }): string =>
  stats.decisions > 0 && stats.accuracy_pct !== null && Number.isFinite(stats.accuracy_pct)
    ? `Stats ${Math.round(stats.accuracy_pct)}%`
    : "Stats —";
export const types_toggle_text = (reveal: boolean): string => `Types: ${reveal ? "Shown" : "Hidden"}`;
export const auto_toggle_text = (auto: boolean): string => `Auto: ${auto ? "On" : "Off"}`;

export const seat_name = (seat: SeatView): string => (seat.is_hero ? "You" : `Seat ${seat.seat + 1}`);

/** One winner's entry of a hand's result: "You win 51", "Seat 3 wins 50". */
const win_text = (seat: number, heroSeat: number, amount: number): string =>
  seat === heroSeat ? `You win ${chip_text(amount)}` : `Seat ${seat + 1} wins ${chip_text(amount)}`;

/** A finished hand's result from what each seat took from the pot: one entry per seat that won
 *  chips, in seat order ("Seat 1 wins 150 · You win 150"); null when nobody did. The lab and the
 *  replayer both write it, so one hand reads the same in both. */
export function hand_result_line(won: readonly number[], heroSeat: number): string | null {
  const entries = won.flatMap((amount, seat) => (amount > 0 ? [win_text(seat, heroSeat, amount)] : []));
  return entries.length === 0 ? null : entries.join(" · ");
}

/** The type badge of an opponent, or null when its type stays hidden. */
export function type_badge(seat: SeatView, revealTypes: boolean): { text: string; title: string; tone: string } | null {
  if (seat.is_hero || seat.style === null || !(revealTypes || seat.read_correct)) return null;
  const type = seat.skill ? `${seat.skill} ${seat.style}` : seat.style;
  if (seat.read_correct) return { text: `✓ ${type}`, title: `You read this player: ${type}`, tone: "emerald" };
  const tone =
    seat.skill === "Elite" ? "emerald" : seat.skill === "Solid" ? "sky" : seat.skill === "Weak" ? "amber" : "primary";
  return { text: type, title: type, tone };
}

export const kTooltips = {
  pnl: "Session profit / loss",
  stats: "Session stats, GTO accuracy, and your recent leaks",
  hands: "Review every finished hand — step through the replayer and send any spot to the Lab",
  types: "Reveal opponent types — a training aid. Hidden by default so you read the table yourself.",
  auto: "Auto-advance to the next hand a couple seconds after each showdown",
  exit: "End this session, save it to your history, and return to the dashboard",
} as const;
