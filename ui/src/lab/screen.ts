// What the lab screen draws, as pure functions: the drawn view, the seat to script, its legal
// actions, the header line and the hand's result.
import type { GameView, LegalActions, Pot } from "../commands/types";
import type { LabSpec } from "./labSpec";
import { street_text } from "../format/text";
import { hand_result_line } from "../table/texts";

/** The view with the set-up's fixed hole cards put into the seats that show none. */
export function lab_drawn_view(view: GameView, spec: LabSpec | null): GameView {
  const holes = spec?.deal.holes ?? [];
  if (!view.seats.some((s) => s.hole === null && holes[s.seat])) return view;
  return {
    ...view,
    seats: view.seats.map((s) => (s.hole === null && holes[s.seat] ? { ...s, hole: holes[s.seat]! } : s)),
  };
}

/** A scripted seat's choices as the table rules give them; the backend still checks each. */
export function client_legal_actions(view: GameView, seat: number): LegalActions {
  const s = view.seats.find((x) => x.seat === seat);
  const c = s?.committed_street ?? 0,
    stack = s?.stack ?? 0;
  const toCall = Math.max(0, view.current_bet - c);
  const answerable = view.seats.some((o) => o.seat !== seat && o.status === "Active" && o.stack > 0);
  const total = c + stack;
  return {
    seat,
    can_fold: true,
    can_check: toCall === 0,
    can_call: toCall > 0 && stack > 0,
    call_amount: Math.min(toCall, stack),
    // A raise needs somebody else who could still put chips in.
    can_raise: total > view.current_bet && stack > toCall && answerable,
    min_raise_to: Math.min(view.current_bet + view.min_raise, total),
    max_raise_to: total,
  };
}

/** Who acts now: the hero, a seat the user scripts, or nobody. */
export function lab_turn(view: GameView): { heroTurn: boolean; scripted: number | null } {
  const heroTurn = view.hero_to_act && view.legal !== null;
  const scripted = !view.hand_complete && !heroTurn && view.to_act !== null ? view.to_act : null;
  return { heroTurn, scripted };
}

/** "Flop · 1/2", with " · ante 1" when the set-up has an ante. */
export function lab_header_line(view: GameView, spec: LabSpec | null): string {
  const cfg = spec?.config;
  const base = `${street_text(view.stage)} · ${cfg?.small_blind ?? 0}/${cfg?.big_blind ?? view.big_blind}`;
  return cfg && cfg.ante > 0 ? `${base} · ante ${cfg.ante}` : base;
}

/** What each seat took from the pots, paid as the engine pays a pot: an equal share to each
 *  winner, the odd chips one each to the winners from the seat left of the button round the
 *  table. A pot's `amount` is what it paid out, so the shares add up to what the hand paid. */
export function pot_payouts(pots: readonly Pot[], button: number, seats: number): number[] {
  const won: number[] = Array<number>(seats).fill(0);
  const clockwise = (s: number) => (s + seats - button - 1) % seats;
  for (const p of pots) {
    const k = p.winners.length;
    if (k === 0) continue;
    const share = Math.floor(p.amount / k);
    const odd = p.amount % k;
    const order = [...p.winners].sort((a, b) => clockwise(a) - clockwise(b));
    order.forEach((w, i) => (won[w] = (won[w] ?? 0) + share + (i < odd ? 1 : 0)));
  }
  return won;
}

/** The lab's result line: "You win 51 · Seat 3 wins 50", one entry per winner. */
export const lab_result_text = (
  view: Pick<GameView, "pots" | "button" | "hero_seat"> & { seats: readonly unknown[] },
): string | null => hand_result_line(pot_payouts(view.pots, view.button, view.seats.length), view.hero_seat);
