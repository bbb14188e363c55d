// Every preview record carries exactly the keys of its JSON form, in the written order, so a
// screen built against the preview reads the real backend the same way.
import { describe, expect, it } from "vitest";
import * as preview from "./preview";

const w = (s: string) => s.split(/\s+/).filter(Boolean);

const kGameView = w(`seats board stage current_bet min_raise big_blind total_pot to_act hero_seat button hand_number
  legal recommended_action pots hero_to_act hand_complete coach feedback session_pnl stats defence defence_exploit
  betting betting_exploit preflop_exploit preflop_steal postflop_opponents hero_hand`);
const kSeatView = w(`seat stack committed_street committed_total status hole style skill is_button is_hero is_to_act
  read_correct read_level coarse_style exploit observed`);
const kObserved = w("hands_dealt vpip pfr threebets postflop_aggr postflop_calls folds_to_bet showdowns shown_hands");
const kLegal = w("seat can_fold can_check can_call call_amount can_raise min_raise_to max_raise_to");
const kLiveStats = w(`hands_played decisions optimal in_range mistakes accuracy_pct optimal_pct ev_lost_bb
  net_result_chips bb_per_100 winrate recent by_villain by_position by_skill leaks freq_discipline mdf_discipline allin
  ev_bb_per_100`);
const kWinrate = w("bb_per_100 std_dev_per_100 std_error ci_low ci_high ci_level hands is_significant_winner is_significant_loser");
const kDecision = w("hand_number street position situation action verdict ev_lost_bb note");
const kPerfTail = w("decisions accuracy_pct ev_lost_bb hands net_chips bb_per_100");
const kLeak = w("category decisions mistakes ev_lost_bb ev_lost_per_decision_bb");
const kAllIn = w("count expected_chips actual_chips");
const kAdvice = w("hand position situation actions note");
const kTournamentView = w(`level small_blind big_blind ante players_remaining field_size paid_places in_the_money
  players_to_money near_bubble hero_stack hero_stack_bb avg_stack hero_icm_share hero_busted finish_place hands_played
  pf_decisions pf_accuracy leaks biggest_leak decisions_graded decision_accuracy ev_lost_bb regime_stats by_style
  by_skill by_position freq_discipline mdf_discipline allin hands_until_level_up seats board stage current_bet min_raise
  total_pot to_act button legal recommended_action icm_advice hero_to_act hand_complete coach_hint preflop defence
  betting betting_icm betting_exploit preflop_exploit preflop_steal hero_hand`);
const kTourneySeat = w(`seat stack stack_bb committed_street committed_total status hole style skill is_button is_hero
  is_to_act read_correct read_level coarse_style exploit`);
const kTourneyLeak = w("category decisions mistakes ev_lost_bb");
const kPushFold = w("headline action threshold_pct nash_pct hand_pct in_range bubble_factor note");
const kRecord = w("id ts_ms name notes summary");
const kSessionSummary = w(`hands_played decisions accuracy_pct optimal_pct ev_lost_bb net_result_chips bb_per_100
  big_blind difficulty by_style by_skill by_position freq mdf allin ev_bb_per_100`);
const kTournamentSummary = w(`field_size paid_places finish_place completed won in_the_money prize_fraction cash_buyins
  roi_pct finish_pct hands_played levels_reached start_stack_bb peak_stack_bb final_stack_bb pf_decisions pf_accuracy
  leaks biggest_leak decisions_graded decision_accuracy ev_lost_bb regime_stats by_style by_skill by_position freq mdf
  allin difficulty`);
const kCashOverflow = w("sessions hands_played decisions ev_lost_bb net_bb acc_weighted opt_weighted by_style by_skill by_position freq mdf");
const kTourneyOverflow = w(`tournaments completed wins itm final_tables deep_runs dist_won dist_ft dist_itm dist_bust
  cash_buyins_sum finish_place_pct_sum hands_played pf_decisions pf_correct decisions_graded acc_weighted ev_lost_bb
  leaks regime_stats by_style by_skill by_position freq mdf`);
const kQuestion = w("hand cards position situation scenario num_seats stack_bb actions seats bubble_factor icm_context");
const kDrillSeat = w("label role bet_bb btn");
const kDrillResult = w("verdict chosen correct advice message note stats");
const kDrillStats = w("total optimal in_range mistakes accuracy_pct optimal_pct streak best_streak per_situation");
const kSituation = w("situation total correct optimal accuracy_pct optimal_pct");
const kExploit = w("style bluffcatch_mult bluff_mult thin_value_mult steal_mult headline tips");

const keys = (o: unknown) => Object.keys(o as object);

describe("preview records have their JSON forms' keys", () => {
  it("cash view", () => {
    const v = preview.cashView();
    expect(keys(v)).toEqual(kGameView);
    for (const s of v.seats) expect(keys(s)).toEqual(kSeatView);
    for (const s of v.seats) if (s.observed) expect(keys(s.observed)).toEqual(kObserved);
    expect(keys(v.legal)).toEqual(kLegal);
    expect(keys(v.coach)).toEqual(kAdvice);
    expect(keys(v.stats)).toEqual(kLiveStats);
    expect(keys(v.stats.winrate)).toEqual(kWinrate);
    expect(keys(v.stats.allin)).toEqual(kAllIn);
    for (const d of v.stats.recent) expect(keys(d)).toEqual(kDecision);
    for (const r of v.stats.by_villain) expect(keys(r)).toEqual(["style", ...kPerfTail]);
    for (const r of v.stats.by_position) expect(keys(r)).toEqual(["position", ...kPerfTail]);
    for (const r of v.stats.by_skill) expect(keys(r)).toEqual(["skill", ...kPerfTail]);
    for (const r of v.stats.leaks) expect(keys(r)).toEqual(kLeak);
    expect([v.stats.recent.length, v.stats.by_villain.length, v.stats.by_position.length, v.stats.by_skill.length,
      v.stats.leaks.length]).toEqual([3, 4, 4, 3, 3]);
  });

  it("tournament view", () => {
    const v = preview.tournamentView();
    expect(keys(v)).toEqual(kTournamentView);
    expect(v.seats).toHaveLength(8);
    for (const s of v.seats) expect(keys(s)).toEqual(kTourneySeat);
    for (const r of [...v.leaks, ...v.regime_stats]) expect(keys(r)).toEqual(kTourneyLeak);
    expect(v.regime_stats.map((r) => r.category)).toEqual(["Off the bubble", "Bubble pressure", "Pay-jump / high ICM"]);
    expect(keys(v.coach_hint)).toEqual(kPushFold);
    expect([v.coach_hint!.headline, v.coach_hint!.action]).toEqual(["Jam or fold · 12bb", "Jam all-in"]);
    expect(v.seats.reduce((n, s) => n + s.committed_total, 0)).toBe(v.total_pot);
  });

  it("histories and aggregates", () => {
    for (const r of preview.sessionHistory()) {
      expect(keys(r)).toEqual(kRecord);
      expect(keys(r.summary)).toEqual(kSessionSummary);
    }
    for (const r of preview.tournamentHistory()) {
      expect(keys(r)).toEqual(kRecord);
      expect(keys(r.summary)).toEqual(kTournamentSummary);
      expect(keys(r.summary.allin)).toEqual(kAllIn);
    }
    expect(keys(preview.zeroCashOverflow())).toEqual(kCashOverflow);
    expect(keys(preview.zeroTourneyOverflow())).toEqual(kTourneyOverflow);
    const zero = (o: object) => Object.values(o).every((x) => x === 0 || (Array.isArray(x) && x.length === 0));
    expect(zero(preview.zeroCashOverflow()) && zero(preview.zeroTourneyOverflow())).toBe(true);
  });

  it("drill records", () => {
    const q = preview.drillQuestion();
    expect(keys(q)).toEqual(kQuestion);
    for (const s of q.seats) expect(keys(s)).toEqual(kDrillSeat);
    const r = preview.gradeDrill("raise");
    expect(keys(r)).toEqual(kDrillResult);
    expect(keys(r.advice)).toEqual(kAdvice);
    expect(keys(r.stats)).toEqual(kDrillStats);
    expect(keys(r.stats.per_situation[0])).toEqual(kSituation);
    expect(keys(preview.readSeatStyle("Nit", "Nit").exploit)).toEqual(kExploit);
  });
});
