// What the lab screen draws, as pure functions: the drawn view, the seat to script, its legal
// actions, the header line and the result's pot shares.
import type { GameView, LegalActions } from "../commands/types";
import type { LabSpec } from "./labSpec";
import { chip_text, street_text } from "../format/text";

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

/** One winner's entry of a hand's result: "You win 51", "Seat 3 wins 50". */
export const win_text = (seat: number, heroSeat: number, amount: number): string =>
  seat === heroSeat ? `You win ${chip_text(amount)}` : `Seat ${seat + 1} wins ${chip_text(amount)}`;

/** "You win 51 · Seat 3 wins 50": one entry per winner of each pot, each share rounded on its own. */
export function lab_pot_shares(view: GameView): string | null {
  const entries = view.pots.flatMap((p) =>
    p.winners.map((w) => win_text(w, view.hero_seat, Math.round(p.amount / Math.max(p.winners.length, 1)))),
  );
  return entries.length === 0 ? null : entries.join(" · ");
}
