// JSON forms of the records that cross the command boundary. Keys in written order; chips and
// counts are integers, percentages 0–100, shares 0–1, big-blind amounts floats. A float the
// backend could not write finite arrives as null, hence `Num`.

export type Num = number | null;

export type Rank =
  "Two" | "Three" | "Four" | "Five" | "Six" | "Seven" | "Eight" | "Nine" | "Ten" | "Jack" | "Queen" | "King" | "Ace";
export type Suit = "Clubs" | "Diamonds" | "Hearts" | "Spades";
export interface Card {
  rank: Rank;
  suit: Suit;
}

export type Street = "Preflop" | "Flop" | "Turn" | "River" | "Showdown" | "Complete";
export type SeatStatus = "Active" | "Folded" | "AllIn" | "SittingOut";
export type ReadLevel = "None" | "Coarse" | "Full";
export type Verdict = "Optimal" | "InRange" | "Mistake";
export type BoardTexture = "Dry" | "Wet" | "Monotone" | "Paired";
export type Recommendation =
  "ValueBet" | "ThinValue" | "CheckBack" | "CheckGiveUp" | "SemiBluffBet" | "ProtectionBet" | "Trap";

/** Enumerations sent as arguments. */
export type Style = "Nit" | "Tag" | "Lag" | "Station" | "Reg";
export type CoarseStyle = "Tight" | "Balanced" | "Aggressive" | "Loose";
export type Difficulty = "Easy" | "Medium" | "Hard";
export type DrillFormat = "Cash" | "Tourney";

export type Action =
  { kind: "Fold" } | { kind: "Check" } | { kind: "Call" } | { kind: "Bet"; to: number } | { kind: "Raise"; to: number };

export interface TableConfig {
  num_seats: number;
  small_blind: number;
  big_blind: number;
  ante: number;
  starting_stack: number;
  rake_bps?: number;
  rake_cap?: number;
  straddle?: boolean;
}
export interface TournamentConfig {
  field_size: number;
  starting_stack: number;
  seats_per_table: number;
  minutes_per_level: number;
}
export interface LabDeal {
  holes: ([Card, Card] | null)[];
  board: Card[];
}

export interface FreqBucket {
  situation: string;
  category: string;
  n: number;
  expected: number;
  actual: number;
  var: number;
}

export interface LegalActions {
  seat: number;
  can_fold: boolean;
  can_check: boolean;
  can_call: boolean;
  call_amount: number;
  can_raise: boolean;
  min_raise_to: number;
  max_raise_to: number;
}
export interface Pot {
  amount: number;
  eligible: number[];
  winners: number[];
}
export interface ActionRecord {
  seat: number;
  stage: Street;
  action: Action;
  pot_after: number;
}

export interface ExploitAdvice {
  style: string;
  bluffcatch_mult: Num;
  bluff_mult: Num;
  thin_value_mult: Num;
  steal_mult: Num;
  headline: string;
  tips: string[];
}
export interface ObservedStats {
  hands_dealt: number;
  vpip: number;
  pfr: number;
  threebets: number;
  postflop_aggr: number;
  postflop_calls: number;
  folds_to_bet: number;
  showdowns: number;
  shown_hands: string[];
}
export interface SeatView {
  seat: number;
  stack: number;
  committed_street: number;
  committed_total: number;
  status: SeatStatus;
  hole: [Card, Card] | null;
  style: string | null;
  skill: string | null;
  is_button: boolean;
  is_hero: boolean;
  is_to_act: boolean;
  read_correct: boolean;
  read_level: ReadLevel;
  coarse_style: string | null;
  exploit: ExploitAdvice | null;
  observed: ObservedStats | null;
}
export interface TourneySeatView {
  seat: number;
  stack: number;
  stack_bb: Num;
  committed_street: number;
  committed_total: number;
  status: SeatStatus;
  hole: [Card, Card] | null;
  style: string | null;
  skill: string | null;
  is_button: boolean;
  is_hero: boolean;
  is_to_act: boolean;
  read_correct: boolean;
  read_level: ReadLevel;
  coarse_style: string | null;
  exploit: ExploitAdvice | null;
}

export interface PreflopActionRow {
  label: string;
  freq: Num;
  primary: boolean;
}
export interface PreflopAdvice {
  hand: string;
  position: string;
  situation: string;
  actions: PreflopActionRow[];
  note: string;
}
export interface Feedback {
  ok: boolean;
  message: string;
}
export interface DefenceMath {
  bet_frac: Num;
  mdf: Num;
  pot_odds: Num;
  alpha: Num;
  hero_equity: Num;
  should_continue: boolean;
  equity_margin: Num;
  raise_for_value: boolean;
  value_raise_to_x_bet: Num;
  semi_bluff_raise: boolean;
  draw_outs: number;
  flush_outs: number;
  tainted_outs: number;
  implied_break_even: Num;
}
export interface DefenceExploit {
  style: string;
  bluffcatch_mult: Num;
  adjusted_pot_odds: Num;
  should_continue: boolean;
  note: string;
}
export interface BettingAdvice {
  opponents: number;
  hero_equity: Num;
  value_threshold: Num;
  bluff_per_player_fold: Num;
  recommend: Recommendation;
  texture: BoardTexture;
  suggested_size_frac: Num;
  river_bluff_fraction: Num;
  draw_outs: number;
  flush_outs: number;
  tainted_outs: number;
}
export interface BettingExploit {
  style: string;
  adjusted_value_threshold: Num;
  adjusted_size_frac: Num;
  bluff_freq_mult: Num;
  recommend: Recommendation;
  note: string;
}
export interface PreflopExploit {
  style: string;
  lean: string;
  note: string;
}
export interface PushFoldHint {
  headline: string;
  action: string;
  threshold_pct: Num;
  nash_pct: Num;
  hand_pct: Num;
  in_range: boolean;
  bubble_factor: Num;
  note: string;
}
export interface IcmDefence {
  base: DefenceMath;
  bubble_factor: Num;
  icm_pot_odds: Num;
  icm_should_continue: boolean;
  exploit: DefenceExploit | null;
  read_icm_pot_odds: Num;
  read_icm_should_continue: boolean | null;
}
export interface BettingIcmAdvice {
  bubble_factor: Num;
  icm_size_frac: Num;
  icm_value_threshold: Num;
  bluff_keep: Num;
  note: string;
}

export interface DecisionRecord {
  hand_number: number;
  street: string;
  position: string;
  situation: string;
  action: string;
  verdict: Verdict;
  ev_lost_bb: Num;
  note: string;
}
export interface WinrateEstimate {
  bb_per_100: Num;
  std_dev_per_100: Num;
  std_error: Num;
  ci_low: Num;
  ci_high: Num;
  ci_level: Num;
  hands: number;
  is_significant_winner: boolean;
  is_significant_loser: boolean;
}
export interface LeakRow {
  category: string;
  decisions: number;
  mistakes: number;
  ev_lost_bb: Num;
  ev_lost_per_decision_bb: Num;
}
interface PerfRow {
  decisions: number;
  accuracy_pct: Num;
  ev_lost_bb: Num;
  hands: number;
  net_chips: number;
  bb_per_100: Num;
}
export interface VillainPerf extends PerfRow {
  style: string;
}
export interface SkillPerf extends PerfRow {
  skill: string;
}
export interface PositionPerf extends PerfRow {
  position: string;
}
export interface MdfBucket {
  bucket: string;
  faced: number;
  continued: number;
  required_sum: Num;
  var_sum: Num;
}
export interface AllInEv {
  count: number;
  expected_chips: Num;
  actual_chips: Num;
}
export interface TourneyLeakRow {
  category: string;
  decisions: number;
  mistakes: number;
  ev_lost_bb: Num;
}

export interface LiveStats {
  hands_played: number;
  decisions: number;
  optimal: number;
  in_range: number;
  mistakes: number;
  accuracy_pct: Num;
  optimal_pct: Num;
  ev_lost_bb: Num;
  net_result_chips: number;
  bb_per_100: Num;
  winrate: WinrateEstimate;
  recent: DecisionRecord[];
  by_villain: VillainPerf[];
  by_position: PositionPerf[];
  by_skill: SkillPerf[];
  leaks: LeakRow[];
  freq_discipline: FreqBucket[];
  mdf_discipline: MdfBucket[];
  allin: AllInEv;
  ev_bb_per_100: Num;
}

export interface GameView {
  seats: SeatView[];
  board: Card[];
  stage: Street;
  current_bet: number;
  min_raise: number;
  big_blind: number;
  total_pot: number;
  to_act: number | null;
  hero_seat: number;
  button: number;
  hand_number: number;
  legal: LegalActions | null;
  recommended_action: Action | null;
  pots: Pot[];
  hero_to_act: boolean;
  hand_complete: boolean;
  coach: PreflopAdvice | null;
  feedback: Feedback | null;
  session_pnl: number;
  stats: LiveStats;
  defence: DefenceMath | null;
  defence_exploit: DefenceExploit | null;
  betting: BettingAdvice | null;
  betting_exploit: BettingExploit | null;
  preflop_exploit: PreflopExploit | null;
  preflop_steal: PreflopExploit | null;
  postflop_opponents: number;
  hero_hand: string | null;
  /** Present while the session's last keep on disk failed: the reason. */
  keep_failed?: string;
}

export interface TournamentView {
  level: number;
  small_blind: number;
  big_blind: number;
  ante: number;
  players_remaining: number;
  field_size: number;
  paid_places: number;
  in_the_money: boolean;
  players_to_money: number;
  near_bubble: boolean;
  hero_stack: number;
  hero_stack_bb: Num;
  avg_stack: number;
  hero_icm_share: Num;
  hero_busted: boolean;
  finish_place: number | null;
  hands_played: number;
  pf_decisions: number;
  pf_accuracy: Num;
  leaks: TourneyLeakRow[];
  biggest_leak: string | null;
  decisions_graded: number;
  decision_accuracy: Num;
  ev_lost_bb: Num;
  regime_stats: TourneyLeakRow[];
  by_style: VillainPerf[];
  by_skill: SkillPerf[];
  by_position: PositionPerf[];
  freq_discipline: FreqBucket[];
  mdf_discipline: MdfBucket[];
  allin: AllInEv;
  hands_until_level_up: number;
  seats: TourneySeatView[];
  board: Card[];
  stage: Street;
  current_bet: number;
  min_raise: number;
  total_pot: number;
  to_act: number | null;
  button: number;
  legal: LegalActions | null;
  recommended_action: Action | null;
  icm_advice: string | null;
  hero_to_act: boolean;
  hand_complete: boolean;
  coach_hint: PushFoldHint | null;
  preflop: PreflopAdvice | null;
  defence: IcmDefence | null;
  betting: BettingAdvice | null;
  betting_icm: BettingIcmAdvice | null;
  betting_exploit: BettingExploit | null;
  preflop_exploit: PreflopExploit | null;
  preflop_steal: PreflopExploit | null;
  hero_hand: string | null;
  /** Present while the tournament's last keep on disk failed: the reason. */
  keep_failed?: string;
}

export interface StepReply<V> {
  acted: boolean;
  view: V;
}
export interface ReadResult {
  correct: boolean;
  exploit: ExploitAdvice | null;
}
export interface RangeEntry {
  seat: number;
  is_hero: boolean;
  range: [string, Num][];
}

export interface HandRecord {
  hand_number: number;
  button: number;
  hero_seat: number;
  small_blind: number;
  big_blind: number;
  ante: number;
  straddle: boolean;
  rake_bps: number;
  rake_cap: number;
  stacks: number[];
  holes: ([Card, Card] | null)[];
  shown: boolean[];
  board: Card[];
  actions: ActionRecord[];
  net: number[];
  decisions: DecisionRecord[];
  styles: (string | null)[];
}

export interface ActionRow {
  label: string;
  freq: Num;
  ev: Num;
}
export interface SolveOutput {
  actions: ActionRow[];
  hero_equity: Num;
  /** Chips from equilibrium; null when no iteration finished within the time limit. */
  exploitability: Num;
  facing_bet: Num;
  /** The pot in chips the exploitability is measured against. */
  starting_pot: number;
  /** The backend's verdict, which the card, "★ Play GTO" and the coach's grade all follow. */
  quality: "Solved" | "Close" | "NotSolved";
  /** Why a solved street is no read at this decision: "OffPath", the solution almost never brings
   *  the opponent here (or never the hero's hand); "Unsettled", a row its mix plays often lies far
   *  below its best. */
  quality_reason: "OffPath" | "Unsettled" | null;
  /** The share of the opponent's range the solution brings to this decision. */
  opponent_reach: Num;
  /** The pot at the decision in chips, the bet faced included. */
  decision_pot: number;
}

export interface SessionSummary {
  hands_played: number;
  decisions: number;
  accuracy_pct: Num;
  optimal_pct: Num;
  ev_lost_bb: Num;
  net_result_chips: number;
  bb_per_100: Num;
  big_blind: number;
  difficulty: string;
  by_style: VillainPerf[];
  by_skill: SkillPerf[];
  by_position: PositionPerf[];
  freq: FreqBucket[];
  mdf: MdfBucket[];
  allin: AllInEv;
  ev_bb_per_100: Num;
}
export interface TournamentSummary {
  field_size: number;
  paid_places: number;
  finish_place: number;
  completed: boolean;
  won: boolean;
  in_the_money: boolean;
  prize_fraction: Num;
  cash_buyins: Num;
  roi_pct: Num;
  finish_pct: Num;
  hands_played: number;
  levels_reached: number;
  start_stack_bb: Num;
  peak_stack_bb: Num;
  final_stack_bb: Num;
  pf_decisions: number;
  pf_accuracy: Num;
  leaks: TourneyLeakRow[];
  biggest_leak: string | null;
  decisions_graded: number;
  decision_accuracy: Num;
  ev_lost_bb: Num;
  regime_stats: TourneyLeakRow[];
  by_style: VillainPerf[];
  by_skill: SkillPerf[];
  by_position: PositionPerf[];
  freq: FreqBucket[];
  mdf: MdfBucket[];
  allin: AllInEv;
  difficulty: string;
}
export interface HistoryRecord<S> {
  id: number;
  ts_ms: number;
  name: string | null;
  notes: string | null;
  summary: S;
}
export type SessionRecord = HistoryRecord<SessionSummary>;
export type TournamentRecord = HistoryRecord<TournamentSummary>;

export interface OverflowPerf {
  key: string;
  decisions: number;
  acc_weighted: Num;
  ev_lost_bb: Num;
  hands: number;
  net_bb: Num;
}
export interface CashOverflow {
  sessions: number;
  hands_played: number;
  decisions: number;
  ev_lost_bb: Num;
  net_bb: Num;
  acc_weighted: Num;
  opt_weighted: Num;
  by_style: OverflowPerf[];
  by_skill: OverflowPerf[];
  by_position: OverflowPerf[];
  freq: FreqBucket[];
  mdf: MdfBucket[];
}
export interface TourneyOverflow {
  tournaments: number;
  completed: number;
  wins: number;
  itm: number;
  final_tables: number;
  deep_runs: number;
  dist_won: number;
  dist_ft: number;
  dist_itm: number;
  dist_bust: number;
  cash_buyins_sum: Num;
  finish_place_pct_sum: Num;
  hands_played: number;
  pf_decisions: number;
  pf_correct: Num;
  decisions_graded: number;
  acc_weighted: Num;
  ev_lost_bb: Num;
  leaks: TourneyLeakRow[];
  regime_stats: TourneyLeakRow[];
  by_style: OverflowPerf[];
  by_skill: OverflowPerf[];
  by_position: OverflowPerf[];
  freq: FreqBucket[];
  mdf: MdfBucket[];
}

export interface DrillChoice {
  category: string;
  label: string;
  key: string;
}
export interface DrillSeat {
  label: string;
  role: string;
  bet_bb: Num;
  btn: boolean;
}
export interface DrillQuestion {
  hand: string;
  cards: [Card, Card];
  position: string;
  situation: string;
  scenario: string;
  num_seats: number;
  stack_bb: number;
  actions: DrillChoice[];
  seats: DrillSeat[];
  bubble_factor: Num;
  icm_context: string;
}
export interface SituationStats {
  situation: string;
  total: number;
  correct: number;
  optimal: number;
  accuracy_pct: Num;
  optimal_pct: Num;
}
export interface DrillStats {
  total: number;
  optimal: number;
  in_range: number;
  mistakes: number;
  accuracy_pct: Num;
  optimal_pct: Num;
  streak: number;
  best_streak: number;
  per_situation: SituationStats[];
}
export interface DrillResult {
  verdict: Verdict;
  chosen: string;
  correct: boolean;
  advice: PreflopAdvice;
  message: string;
  note: string;
  stats: DrillStats;
}

/** A game a start stored after the program had ended under it (`recovered_games`). */
export interface RecoveredGame {
  game: "session" | "tournament";
  hands: number;
}
