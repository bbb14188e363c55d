// The tournament view in the cash view's shape, so one table, action bar and coach draw both.
import type { GameView, LiveStats, SeatView, TournamentView } from "../commands/types";

export function zero_live_stats(): LiveStats {
  return {
    hands_played: 0,
    decisions: 0,
    optimal: 0,
    in_range: 0,
    mistakes: 0,
    accuracy_pct: 0,
    optimal_pct: 0,
    ev_lost_bb: 0,
    net_result_chips: 0,
    bb_per_100: 0,
    winrate: {
      bb_per_100: 0,
      std_dev_per_100: 0,
      std_error: 0,
      ci_low: 0,
      ci_high: 0,
      ci_level: 0.95,
      hands: 0,
      is_significant_winner: false,
      is_significant_loser: false,
    },
    recent: [],
    by_villain: [],
    by_position: [],
    by_skill: [],
    leaks: [],
    freq_discipline: [],
    mdf_discipline: [],
    allin: { count: 0, expected_chips: 0, actual_chips: 0 },
    ev_bb_per_100: 0,
  };
}

/** The tournament hero always sits in seat 0; no hand number, pots, result or cash coaching. */
export function tournament_table_state(v: TournamentView): GameView {
  const seats: SeatView[] = v.seats.map(({ stack_bb: _bb, ...s }) => ({ ...s, observed: null }));
  const postflop_opponents =
    v.hero_to_act && v.board.length > 0
      ? v.seats.filter((s) => s.seat !== 0 && s.status !== "Folded" && s.status !== "SittingOut").length
      : 0;
  return {
    seats,
    board: v.board,
    stage: v.stage,
    current_bet: v.current_bet,
    min_raise: v.min_raise,
    big_blind: v.big_blind,
    total_pot: v.total_pot,
    to_act: v.to_act,
    hero_seat: 0,
    button: v.button,
    hand_number: 0,
    legal: v.legal,
    recommended_action: v.recommended_action,
    pots: [],
    hero_to_act: v.hero_to_act,
    hand_complete: v.hand_complete,
    coach: null,
    feedback: null,
    session_pnl: 0,
    stats: zero_live_stats(),
    defence: null,
    defence_exploit: null,
    betting: null,
    betting_exploit: null,
    preflop_exploit: null,
    preflop_steal: null,
    postflop_opponents,
    hero_hand: v.hero_hand,
  };
}
