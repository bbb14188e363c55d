// Sample answers for the page opened outside the desktop shell, so every screen can be looked
// at in a plain browser. Both views have the hero to act, so bot pacing never steps here.
import type {
  Card,
  CashOverflow,
  CoarseStyle,
  DecisionRecord,
  DrillQuestion,
  DrillResult,
  DrillStats,
  GameView,
  LiveStats,
  PositionPerf,
  PreflopAdvice,
  ReadResult,
  SeatView,
  SessionRecord,
  SkillPerf,
  Style,
  TournamentRecord,
  TournamentView,
  TourneyOverflow,
  TourneySeatView,
  Verdict,
  VillainPerf,
} from "./types";
import { style_family } from "../coach/texts";

const kPreviewInstantMs = 1_700_000_000_000;
const kDayMs = 86_400_000;

const card = (rank: Card["rank"], suit: Card["suit"]): Card => ({ rank, suit });

// ---- Reads ---------------------------------------------------------------------------------

// Seat style texts are written "TAG"/"LAG", the guesses "Tag"/"Lag": both spellings name one style.
const kStyleDisplay: Record<string, string> = {
  Nit: "Nit",
  Tag: "TAG",
  TAG: "TAG",
  Lag: "LAG",
  LAG: "LAG",
  Station: "Station",
  Reg: "Reg",
};

/** The display form of a style text or guess ("Tag" → "TAG"); unknown texts pass unchanged. */
export function style_display(style: string): string {
  return kStyleDisplay[style] ?? style;
}

function exploitFor(style: string, headline: string): ReadResult {
  return {
    correct: true,
    exploit: {
      style,
      bluffcatch_mult: 1,
      bluff_mult: 1,
      thin_value_mult: 1,
      steal_mult: 1,
      headline,
      tips: ["Run the desktop app for live reads."],
    },
  };
}

/** Exact read against the preview seat's style text. */
export function readSeatStyle(seatStyle: string | null | undefined, guess: Style): ReadResult {
  if (seatStyle == null || style_display(seatStyle) !== style_display(guess)) return { correct: false, exploit: null };
  return exploitFor(style_display(guess), "(preview) exploit unlocked");
}

/** Family read against the preview seat's style text. */
export function readSeatFamily(seatStyle: string | null | undefined, guess: CoarseStyle): ReadResult {
  if (seatStyle == null || style_family(seatStyle) !== guess) return { correct: false, exploit: null };
  return exploitFor(guess, "(preview) family read unlocked");
}

export const read = (seat: number, guess: Style) => readSeatStyle(cashView().seats[seat]?.style, guess);
export const familyRead = (seat: number, guess: CoarseStyle) => readSeatFamily(cashView().seats[seat]?.style, guess);
export const tournamentRead = (seat: number, guess: Style) => readSeatStyle(tournamentView().seats[seat]?.style, guess);
export const tournamentFamilyRead = (seat: number, guess: CoarseStyle) =>
  readSeatFamily(tournamentView().seats[seat]?.style, guess);

// ---- Cash view -----------------------------------------------------------------------------

function perf<K extends string>(
  key: K,
  name: string,
  decisions: number,
  acc: number,
  ev: number,
  hands: number,
  net: number,
) {
  return {
    [key]: name,
    decisions,
    accuracy_pct: acc,
    ev_lost_bb: ev,
    hands,
    net_chips: net,
    bb_per_100: Math.round((net / 2 / hands) * 1000) / 10,
  } as Record<K, string> & Omit<VillainPerf, "style">;
}

function decision(
  hand: number,
  street: string,
  position: string,
  situation: string,
  action: string,
  verdict: Verdict,
  ev: number,
  note: string,
): DecisionRecord {
  return { hand_number: hand, street, position, situation, action, verdict, ev_lost_bb: ev, note };
}

function previewStats(): LiveStats {
  return {
    hands_played: 38,
    decisions: 64,
    optimal: 41,
    in_range: 17,
    mistakes: 6,
    accuracy_pct: 90.6,
    optimal_pct: 64.1,
    ev_lost_bb: 8.4,
    net_result_chips: 24,
    bb_per_100: 31.6,
    winrate: {
      bb_per_100: 31.6,
      std_dev_per_100: 95.2,
      std_error: 28.6,
      ci_low: -24,
      ci_high: 87.2,
      ci_level: 0.95,
      hands: 105,
      is_significant_winner: false,
      is_significant_loser: false,
    },
    recent: [
      decision(11, "River", "BTN", "Facing a bet", "Call", "Optimal", 0, "Priced in: 28% needed, 41% equity."),
      decision(11, "Turn", "BTN", "Checked to you", "Bet 12", "InRange", 0, "Thin value; checking back is fine too."),
      decision(10, "Preflop", "BB", "Facing a raise", "Fold", "Mistake", 1.2, "K9s defends versus a button open."),
    ],
    by_villain: [
      perf("style", "Nit", 14, 92.9, 1.1, 30, 16),
      perf("style", "TAG", 18, 88.9, 2.6, 34, -10),
      perf("style", "LAG", 20, 90, 3.1, 36, 22),
      perf("style", "Station", 12, 91.7, 1.6, 28, -4),
    ] as VillainPerf[],
    by_position: [
      perf("position", "BTN", 20, 95, 1.2, 7, 30),
      perf("position", "CO", 16, 87.5, 2.4, 6, -6),
      perf("position", "BB", 18, 88.9, 3.3, 7, -8),
      perf("position", "UTG", 10, 90, 1.5, 6, 8),
    ] as PositionPerf[],
    by_skill: [
      perf("skill", "Weak", 22, 95.5, 1.4, 38, 20),
      perf("skill", "Solid", 24, 87.5, 3.8, 38, -6),
      perf("skill", "Elite", 18, 88.9, 3.2, 38, 10),
    ] as SkillPerf[],
    leaks: [
      { category: "Preflop defence", decisions: 9, mistakes: 3, ev_lost_bb: 3.6, ev_lost_per_decision_bb: 0.4 },
      { category: "River bluff-catching", decisions: 7, mistakes: 2, ev_lost_bb: 2.8, ev_lost_per_decision_bb: 0.4 },
      { category: "Turn barrels", decisions: 6, mistakes: 1, ev_lost_bb: 1.2, ev_lost_per_decision_bb: 0.2 },
    ],
    freq_discipline: [],
    mdf_discipline: [],
    allin: { count: 0, expected_chips: 0, actual_chips: 0 },
    ev_bb_per_100: 31.6,
  };
}

const kObservedNone = {
  hands_dealt: 38,
  vpip: 0,
  pfr: 0,
  threebets: 0,
  postflop_aggr: 0,
  postflop_calls: 0,
  folds_to_bet: 0,
  showdowns: 0,
  shown_hands: [] as string[],
};

function cashSeat(
  seat: number,
  stack: number,
  committed: number,
  style: string | null,
  skill: string | null,
): SeatView {
  const hero = seat === 0;
  return {
    seat,
    stack,
    committed_street: committed,
    committed_total: committed,
    status: "Active",
    hole: hero ? [card("Ace", "Spades"), card("King", "Spades")] : null,
    style,
    skill,
    is_button: seat === 3,
    is_hero: hero,
    is_to_act: hero,
    read_correct: false,
    read_level: "None",
    coarse_style: null,
    exploit: null,
    observed: hero ? null : { ...kObservedNone },
  };
}

const kPreviewAdvice: PreflopAdvice = {
  hand: "AKs",
  position: "UTG",
  situation: "Unopened (RFI)",
  actions: [{ label: "Raise 2.5bb", freq: 1, primary: true }],
  note: "Standard open from UTG.",
};

/** The preview cash table: hand 12, preflop, the hero (seat 0, UTG) first to act. */
export function cashView(): GameView {
  return {
    seats: [
      cashSeat(0, 200, 0, null, null),
      cashSeat(1, 200, 0, "Nit", "Solid"),
      cashSeat(2, 200, 0, "LAG", "Elite"),
      cashSeat(3, 200, 0, "TAG", "Solid"),
      cashSeat(4, 199, 1, "Station", "Weak"),
      cashSeat(5, 198, 2, "Reg", "Elite"),
    ],
    board: [],
    stage: "Preflop",
    current_bet: 2,
    min_raise: 2,
    big_blind: 2,
    total_pot: 3,
    to_act: 0,
    hero_seat: 0,
    button: 3,
    hand_number: 12,
    legal: {
      seat: 0,
      can_fold: true,
      can_check: false,
      can_call: true,
      call_amount: 2,
      can_raise: true,
      min_raise_to: 4,
      max_raise_to: 200,
    },
    recommended_action: { kind: "Raise", to: 5 },
    pots: [],
    hero_to_act: true,
    hand_complete: false,
    coach: structuredClone(kPreviewAdvice),
    feedback: null,
    session_pnl: 24,
    stats: previewStats(),
    defence: null,
    defence_exploit: null,
    betting: null,
    betting_exploit: null,
    preflop_exploit: null,
    preflop_steal: null,
    postflop_opponents: 0,
    hero_hand: null,
  };
}

// ---- Tournament view -----------------------------------------------------------------------

function tourneySeat(
  seat: number,
  stack: number,
  street: number,
  total: number,
  status: TourneySeatView["status"],
  style: string | null,
  skill: string | null,
): TourneySeatView {
  const hero = seat === 0;
  return {
    seat,
    stack,
    stack_bb: Math.round((stack / 1400) * 10) / 10,
    committed_street: street,
    committed_total: total,
    status,
    hole: hero ? [card("Queen", "Hearts"), card("Queen", "Diamonds")] : null,
    style,
    skill,
    is_button: seat === 6,
    is_hero: hero,
    is_to_act: hero,
    read_correct: false,
    read_level: "None",
    coarse_style: null,
    exploit: null,
  };
}

/** The preview tournament table: level 9 near the bubble, the hero short-stacked and to act. */
export function tournamentView(): TournamentView {
  return {
    level: 9,
    small_blind: 700,
    big_blind: 1400,
    ante: 1400,
    players_remaining: 12,
    field_size: 45,
    paid_places: 7,
    in_the_money: false,
    players_to_money: 5,
    near_bubble: true,
    hero_stack: 16_800,
    hero_stack_bb: 12,
    avg_stack: 56_250,
    hero_icm_share: 0.0412,
    hero_busted: false,
    finish_place: null,
    hands_played: 64,
    pf_decisions: 18,
    pf_accuracy: 83.3,
    leaks: [
      { category: "Calling jams too wide", decisions: 4, mistakes: 2, ev_lost_bb: 3.4 },
      { category: "Missed steals", decisions: 6, mistakes: 2, ev_lost_bb: 1.8 },
      { category: "Limping short", decisions: 3, mistakes: 1, ev_lost_bb: 0.9 },
    ],
    biggest_leak: "Calling jams too wide",
    decisions_graded: 38,
    decision_accuracy: 84.2,
    ev_lost_bb: 6.1,
    regime_stats: [
      { category: "Off the bubble", decisions: 22, mistakes: 2, ev_lost_bb: 1.9 },
      { category: "Bubble pressure", decisions: 12, mistakes: 3, ev_lost_bb: 3.6 },
      { category: "Pay-jump / high ICM", decisions: 4, mistakes: 1, ev_lost_bb: 0.6 },
    ],
    by_style: [],
    by_skill: [],
    by_position: [],
    freq_discipline: [],
    mdf_discipline: [],
    allin: { count: 3, expected_chips: 41_000, actual_chips: 47_000 },
    hands_until_level_up: 5,
    seats: [
      tourneySeat(0, 16_800, 0, 0, "Active", null, null),
      tourneySeat(1, 61_600, 1400, 2800, "Active", "Nit", "Solid"),
      tourneySeat(2, 88_200, 0, 0, "Folded", "LAG", "Elite"),
      tourneySeat(3, 42_000, 0, 0, "Active", "TAG", "Solid"),
      tourneySeat(4, 23_800, 0, 0, "Active", "Station", "Weak"),
      tourneySeat(5, 74_900, 0, 0, "Active", "Reg", "Elite"),
      tourneySeat(6, 51_100, 0, 0, "Active", "TAG", "Elite"),
      tourneySeat(7, 33_600, 700, 700, "Active", "LAG", "Solid"),
    ],
    board: [],
    stage: "Preflop",
    current_bet: 1400,
    min_raise: 1400,
    total_pot: 3500,
    to_act: 0,
    button: 6,
    legal: {
      seat: 0,
      can_fold: true,
      can_check: false,
      can_call: true,
      call_amount: 1400,
      can_raise: true,
      min_raise_to: 2800,
      max_raise_to: 16_800,
    },
    recommended_action: { kind: "Raise", to: 16_800 },
    icm_advice: "Five from the money at 12bb: jam or fold — flatting bleeds your stack and your equity.",
    hero_to_act: true,
    hand_complete: false,
    coach_hint: {
      headline: "Jam or fold · 12bb",
      action: "Jam all-in",
      threshold_pct: 14.2,
      nash_pct: 18.6,
      hand_pct: 0.9,
      in_range: true,
      bubble_factor: 1.38,
      note: "QQ is near the top of every jamming range; ICM pressure changes nothing here.",
    },
    preflop: null,
    defence: null,
    betting: null,
    betting_icm: null,
    betting_exploit: null,
    preflop_exploit: null,
    preflop_steal: null,
    hero_hand: null,
  };
}

// ---- Histories -----------------------------------------------------------------------------

const perfRows = <K extends string>(key: K, names: string[]) =>
  names.map((name, i) => perf(key, name, 30 - i * 6, 90 - i * 2, 1.5 + i, 20, 20 - i * 15));

function sessionRecord(net: number, accuracy: number, hands: number, days: number, name: string | null): SessionRecord {
  const ts = kPreviewInstantMs - days * kDayMs;
  const bb = Math.round((net / 2 / hands) * 100);
  return {
    id: ts,
    ts_ms: ts,
    name,
    notes: null,
    summary: {
      hands_played: hands,
      decisions: Math.round(hands * 1.6),
      accuracy_pct: accuracy,
      optimal_pct: accuracy - 20,
      ev_lost_bb: Math.round((100 - accuracy) * 0.4),
      net_result_chips: net,
      bb_per_100: bb,
      big_blind: 2,
      difficulty: "Medium",
      by_style: perfRows("style", ["TAG", "Reg", "Station"]) as VillainPerf[],
      by_skill: perfRows("skill", ["Elite", "Solid", "Weak"]) as SkillPerf[],
      by_position: [],
      freq: [],
      mdf: [],
      allin: { count: 0, expected_chips: 0, actual_chips: 0 },
      ev_bb_per_100: bb,
    },
  };
}

/** The three preview cash sessions, newest first. */
export function sessionHistory(): SessionRecord[] {
  return [
    sessionRecord(180, 92, 64, 0, "Evening grind"),
    sessionRecord(-60, 86, 41, 1, null),
    sessionRecord(240, 90, 88, 3, "Crushed the Hard table"),
  ];
}

function tournamentRecord(
  place: number,
  field: number,
  paid: number,
  fraction: number,
  hands: number,
  days: number,
  accuracy: number,
  peak: number,
  name: string | null,
): TournamentRecord {
  const ts = kPreviewInstantMs - days * kDayMs;
  const itm = place <= paid;
  const cash = itm ? fraction * field : 0;
  return {
    id: ts,
    ts_ms: ts,
    name,
    notes: null,
    summary: {
      field_size: field,
      paid_places: paid,
      finish_place: place,
      completed: true,
      won: place === 1,
      in_the_money: itm,
      prize_fraction: itm ? fraction : 0,
      cash_buyins: cash,
      roi_pct: cash * 100 - 100,
      finish_pct: (100 * (field - place)) / (field - 1),
      hands_played: hands,
      levels_reached: Math.ceil(hands / 12),
      start_stack_bb: 150,
      peak_stack_bb: peak,
      final_stack_bb: place === 1 ? 300 : 0,
      pf_decisions: Math.round(hands * 0.2),
      pf_accuracy: accuracy,
      leaks: [],
      biggest_leak: null,
      decisions_graded: Math.round(hands * 0.6),
      decision_accuracy: accuracy,
      ev_lost_bb: Math.max(0, (100 - accuracy) * 0.4),
      regime_stats: [],
      by_style: [],
      by_skill: [],
      by_position: [],
      freq: [],
      mdf: [],
      allin: { count: 2, expected_chips: 30_000, actual_chips: 30_000 },
      difficulty: "Medium",
    },
  };
}

/** The three preview tournaments, newest first. */
export function tournamentHistory(): TournamentRecord[] {
  return [
    tournamentRecord(1, 45, 7, 0.3, 92, 0, 91, 312, "Won it!"),
    tournamentRecord(12, 45, 7, 0, 44, 2, 79, 64, null),
    tournamentRecord(4, 30, 5, 0.11, 70, 5, 87, 145, "Deep run"),
  ];
}

export function zeroCashOverflow(): CashOverflow {
  return {
    sessions: 0,
    hands_played: 0,
    decisions: 0,
    ev_lost_bb: 0,
    net_bb: 0,
    acc_weighted: 0,
    opt_weighted: 0,
    by_style: [],
    by_skill: [],
    by_position: [],
    freq: [],
    mdf: [],
  };
}

export function zeroTourneyOverflow(): TourneyOverflow {
  return {
    tournaments: 0,
    completed: 0,
    wins: 0,
    itm: 0,
    final_tables: 0,
    deep_runs: 0,
    dist_won: 0,
    dist_ft: 0,
    dist_itm: 0,
    dist_bust: 0,
    cash_buyins_sum: 0,
    finish_place_pct_sum: 0,
    hands_played: 0,
    pf_decisions: 0,
    pf_correct: 0,
    decisions_graded: 0,
    acc_weighted: 0,
    ev_lost_bb: 0,
    leaks: [],
    regime_stats: [],
    by_style: [],
    by_skill: [],
    by_position: [],
    freq: [],
    mdf: [],
  };
}

// ---- Drill ---------------------------------------------------------------------------------

const kDrillSituation = "Facing a raise";

export function drillQuestion(): DrillQuestion {
  const seat = (label: string, role: string, bet_bb: number, btn = false) => ({ label, role, bet_bb, btn });
  return {
    hand: "JJ",
    cards: [card("Jack", "Hearts"), card("Jack", "Spades")],
    position: "CO",
    situation: kDrillSituation,
    scenario: "CO · 100bb · HJ opens to 2.5bb, folded to you — 3-bet, call, or fold?",
    num_seats: 9,
    stack_bb: 100,
    actions: [
      { category: "raise", label: "3-bet", key: "r" },
      { category: "call", label: "Call", key: "c" },
      { category: "fold", label: "Fold", key: "f" },
    ],
    seats: [
      seat("BTN", "pending", 0, true),
      seat("SB", "pending", 0.5),
      seat("BB", "pending", 1),
      seat("UTG", "folded", 0),
      seat("UTG+1", "folded", 0),
      seat("MP", "folded", 0),
      seat("LJ", "folded", 0),
      seat("HJ", "raiser", 2.5),
      seat("CO", "hero", 0),
    ],
    bubble_factor: 1,
    icm_context: "",
  };
}

const kDrillAdvice: PreflopAdvice = {
  hand: "JJ",
  position: "CO",
  situation: kDrillSituation,
  actions: [
    { label: "3-bet to 8bb", freq: 0.55, primary: true },
    { label: "Call", freq: 0.4, primary: false },
  ],
  note: "3-bet your value (incl. AKo) + suited-wheel bluffs; flat pairs/suited Broadways IP; fold the rest.",
};

const kRaiseWords = ["raise", "bet", "3-bet", "squeeze", "jam", "iso"];

/** The answer category an advice row stands for, or null for a row of neither kind. */
export function rowCategory(label: string): "raise" | "call" | null {
  const l = label.toLowerCase();
  if (kRaiseWords.some((w) => l.includes(w))) return "raise";
  if (l.startsWith("call") || l.includes("limp")) return "call";
  return null;
}

/** Grades an answer against an advice: verdict and verdict sentence. */
export function gradeAgainst(advice: PreflopAdvice, category: string): { verdict: Verdict; message: string } {
  const row = advice.actions.find((r) => rowCategory(r.label) === category);
  if (row !== undefined) {
    if (row.primary) return { verdict: "Optimal", message: `Optimal — ${row.label}` };
    return { verdict: "InRange", message: `In range — ${Math.round((row.freq ?? 0) * 100)}% ${row.label}` };
  }
  if (category === "fold") return { verdict: "InRange", message: "In range — 5% fold (the unlisted remainder)" };
  const best = advice.actions.find((r) => r.primary) ?? advice.actions[0];
  return { verdict: "Mistake", message: `GTO prefers ${best?.label ?? ""}` };
}

interface Tally {
  total: number;
  optimal: number;
  in_range: number;
  mistakes: number;
  streak: number;
  best: number;
}
const tally: Tally = { total: 0, optimal: 0, in_range: 0, mistakes: 0, streak: 0, best: 0 };

export function resetDrillTally(): void {
  Object.assign(tally, { total: 0, optimal: 0, in_range: 0, mistakes: 0, streak: 0, best: 0 });
}

/** The drill statistics of a tally. */
export function statsOf(t: Tally): DrillStats {
  const pct = (n: number) => (t.total > 0 ? (n / t.total) * 100 : 0);
  const correct = t.optimal + t.in_range;
  return {
    total: t.total,
    optimal: t.optimal,
    in_range: t.in_range,
    mistakes: t.mistakes,
    accuracy_pct: pct(correct),
    optimal_pct: pct(t.optimal),
    streak: t.streak,
    best_streak: t.best,
    per_situation:
      t.total > 0
        ? [
            {
              situation: kDrillSituation,
              total: t.total,
              correct,
              optimal: t.optimal,
              accuracy_pct: pct(correct),
              optimal_pct: pct(t.optimal),
            },
          ]
        : [],
  };
}

export const drillStats = (): DrillStats => statsOf(tally);

export function gradeDrill(category: string): DrillResult {
  const advice = structuredClone(kDrillAdvice);
  const { verdict, message } = gradeAgainst(advice, category);
  tally.total += 1;
  if (verdict === "Mistake") {
    tally.mistakes += 1;
    tally.streak = 0;
  } else {
    if (verdict === "Optimal") tally.optimal += 1;
    else tally.in_range += 1;
    tally.streak += 1;
  }
  tally.best = Math.max(tally.best, tally.streak);
  return {
    verdict,
    chosen: category,
    correct: verdict !== "Mistake",
    advice,
    message,
    note: advice.note,
    stats: drillStats(),
  };
}
