// Lifetime statistics of the two logs, merged in the page from the stored records' summaries and
// the aggregate of the older ones. Every figure and text the Session Log shows is made here.
import type {
  CashOverflow,
  FreqBucket,
  MdfBucket,
  Num,
  OverflowPerf,
  PositionPerf,
  SessionRecord,
  SkillPerf,
  VillainPerf,
} from "../commands/types";
import type { Trend } from "../dashboard/stats";
import { chip_net, one_decimal, signed, signed_figure, whole, type SignedFigure } from "../format/numbers";
import { short_date_text } from "../format/text";
import { figure_tone, type Tone } from "../format/tones";

const n0 = (x: Num | undefined): number => x ?? 0;

// ---- Cash totals ---------------------------------------------------------------------------

export interface CashTotals {
  sessions: number;
  hands: number;
  bb_per_100: number;
  accuracy_pct: number;
  allin_count: number;
  allin_luck_bb: number;
  has_ev: boolean;
  ev_bb_per_100: number;
}

export function lifetime_cash_totals(history: readonly SessionRecord[], overflow: CashOverflow | null): CashTotals {
  let sessions = 0,
    hands = 0,
    rate = 0,
    decisions = 0,
    acc = 0;
  let allinCount = 0,
    luck = 0,
    evSum = 0,
    evHands = 0;
  for (const { summary: s } of history) {
    sessions += 1;
    hands += s.hands_played;
    rate += n0(s.bb_per_100) * s.hands_played;
    decisions += s.decisions;
    acc += n0(s.accuracy_pct) * s.decisions;
    if (s.allin && s.allin.count > 0) {
      allinCount += s.allin.count;
      luck += (n0(s.allin.actual_chips) - n0(s.allin.expected_chips)) / (s.big_blind > 0 ? s.big_blind : 1);
    }
    if (s.ev_bb_per_100 !== null && s.ev_bb_per_100 !== undefined) {
      evSum += s.ev_bb_per_100 * s.hands_played;
      evHands += s.hands_played;
    }
  }
  if (overflow) {
    sessions += overflow.sessions;
    hands += overflow.hands_played;
    decisions += overflow.decisions;
    rate += n0(overflow.net_bb) * 100;
    acc += n0(overflow.acc_weighted);
  }
  return {
    sessions,
    hands,
    bb_per_100: hands > 0 ? rate / hands : 0,
    accuracy_pct: decisions > 0 ? acc / decisions : 0,
    allin_count: allinCount,
    allin_luck_bb: luck,
    has_ev: evHands > 0,
    ev_bb_per_100: evHands > 0 ? evSum / evHands : 0,
  };
}

// ---- Breakdown rows ------------------------------------------------------------------------

export interface BreakdownRec {
  name: string;
  key?: string;
  decisions: number;
  accuracy_pct: number;
  ev_lost_bb: number;
  hands: number;
  net_chips: number;
  bb_per_100: number;
}

type StoredPerf = VillainPerf | SkillPerf | PositionPerf;

export function perf_row(r: StoredPerf): BreakdownRec {
  const name = "style" in r ? r.style : "skill" in r ? r.skill : r.position;
  return {
    name,
    decisions: r.decisions,
    accuracy_pct: n0(r.accuracy_pct),
    ev_lost_bb: n0(r.ev_lost_bb),
    hands: r.hands,
    net_chips: r.net_chips,
    bb_per_100: n0(r.bb_per_100),
  };
}

export function overflow_row(r: OverflowPerf): BreakdownRec {
  return {
    name: r.key,
    decisions: r.decisions,
    accuracy_pct: r.decisions === 0 ? 0 : n0(r.acc_weighted) / r.decisions,
    ev_lost_bb: n0(r.ev_lost_bb),
    hands: r.hands,
    net_chips: 0,
    bb_per_100: r.hands === 0 ? 0 : (n0(r.net_bb) / r.hands) * 100,
  };
}

/** One row per name in first-seen order; rows without a name or decisions are left out. */
export function merge_breakdowns(lists: readonly (readonly BreakdownRec[])[]): BreakdownRec[] {
  const byName = new Map<string, { row: BreakdownRec; acc: number; rate: number }>();
  for (const list of lists) {
    for (const r of list) {
      if (r.name === "" || !(r.decisions > 0)) continue;
      const m = byName.get(r.name);
      if (!m) {
        byName.set(r.name, {
          row: {
            name: r.name,
            key: r.name,
            decisions: r.decisions,
            accuracy_pct: 0,
            ev_lost_bb: r.ev_lost_bb,
            hands: r.hands,
            net_chips: r.net_chips,
            bb_per_100: 0,
          },
          acc: r.accuracy_pct * r.decisions,
          rate: r.bb_per_100 * r.hands,
        });
        continue;
      }
      m.row.decisions += r.decisions;
      m.row.hands += r.hands;
      m.row.net_chips += r.net_chips;
      m.row.ev_lost_bb += r.ev_lost_bb;
      m.acc += r.accuracy_pct * r.decisions;
      m.rate += r.bb_per_100 * r.hands;
    }
  }
  return [...byName.values()].map(({ row, acc, rate }) => ({
    ...row,
    accuracy_pct: row.decisions > 0 ? acc / row.decisions : 0,
    bb_per_100: row.hands > 0 ? rate / row.hands : 0,
  }));
}

// clang-format off
const kCombinedGroups: readonly [string, readonly string[]][] = [
  ["vs Aggressive", ["LAG", "Reg"]],
  ["vs Tight", ["Nit", "TAG"]],
];
// clang-format on

/** The "vs Aggressive" and "vs Tight" rows from merged style rows; a group without rows is left out. */
export function combined_rows(styles: readonly BreakdownRec[]): BreakdownRec[] {
  return kCombinedGroups.flatMap(([label, names]) => {
    const group = styles.filter((r) => names.includes(r.name)).map((r) => ({ ...r, name: label }));
    return merge_breakdowns([group]);
  });
}

// clang-format off
const kPositionRank: Record<string, number> = {
  UTG: 0,
  "UTG+1": 1,
  "UTG+2": 2,
  MP: 3,
  "MP+1": 4,
  LJ: 5,
  HJ: 6,
  CO: 7,
  BTN: 8,
  SB: 9,
  BB: 10,
};
// clang-format on
const kUnknownPositionRank = 11;

/** Table order, then the user's collation among names of one rank (the unknown ones). */
export function sort_positions(
  rows: readonly BreakdownRec[],
  collator: Intl.Collator = new Intl.Collator(),
): BreakdownRec[] {
  const rank = (name: string) => kPositionRank[name] ?? kUnknownPositionRank;
  return [...rows].sort((a, b) => rank(a.name) - rank(b.name) || collator.compare(a.name, b.name));
}

export function merge_freq(lists: readonly (readonly FreqBucket[] | undefined)[]): FreqBucket[] {
  const out = new Map<string, FreqBucket>();
  for (const list of lists) {
    for (const b of list ?? []) {
      const k = `${b.situation}\u0000${b.category}`;
      const m = out.get(k);
      if (!m) out.set(k, { ...b });
      else {
        m.n += b.n;
        m.expected += b.expected;
        m.actual += b.actual;
        m.var += b.var;
      }
    }
  }
  return [...out.values()];
}

export function merge_mdf(lists: readonly (readonly MdfBucket[] | undefined)[]): MdfBucket[] {
  const out = new Map<string, MdfBucket>();
  for (const list of lists) {
    for (const b of list ?? []) {
      const m = out.get(b.bucket);
      if (!m) out.set(b.bucket, { ...b });
      else {
        m.faced += b.faced;
        m.continued += b.continued;
        m.required_sum = n0(m.required_sum) + n0(b.required_sum);
        m.var_sum = n0(m.var_sum) + n0(b.var_sum);
      }
    }
  }
  return [...out.values()];
}

/** What both logs' records and aggregates carry for the breakdowns. */
export interface BreakdownSource {
  by_style?: StoredPerf[];
  by_skill?: StoredPerf[];
  by_position?: StoredPerf[];
  freq?: FreqBucket[];
  mdf?: MdfBucket[];
}
export interface OverflowSource {
  by_style: OverflowPerf[];
  by_skill: OverflowPerf[];
  by_position: OverflowPerf[];
  freq: FreqBucket[];
  mdf: MdfBucket[];
}

export interface Lifetime {
  combined: BreakdownRec[];
  style: BreakdownRec[];
  skill: BreakdownRec[];
  position: BreakdownRec[];
  freq: FreqBucket[];
  mdf: MdfBucket[];
  empty: boolean;
}

/** The merged lifetime lists; style and skill in merge order (the view sorts them). */
export function lifetime_breakdowns(
  history: readonly { summary: BreakdownSource }[],
  overflow: OverflowSource | null,
  collator?: Intl.Collator,
): Lifetime {
  const lists = (pick: (s: BreakdownSource) => StoredPerf[] | undefined, over: OverflowPerf[] | undefined) => [
    ...history.map((h) => (pick(h.summary) ?? []).map(perf_row)),
    ...(overflow ? [(over ?? []).map(overflow_row)] : []),
  ];
  const style = merge_breakdowns(lists((s) => s.by_style, overflow?.by_style));
  const skill = merge_breakdowns(lists((s) => s.by_skill, overflow?.by_skill));
  const position = sort_positions(merge_breakdowns(lists((s) => s.by_position, overflow?.by_position)), collator);
  const freq = merge_freq([...history.map((h) => h.summary.freq), overflow?.freq]);
  const mdf = merge_mdf([...history.map((h) => h.summary.mdf), overflow?.mdf]);
  return {
    combined: combined_rows(style),
    style,
    skill,
    position,
    freq,
    mdf,
    empty: style.length + skill.length + position.length + freq.length + mdf.length === 0,
  };
}

/** A breakdown list as shown: weakest accuracy first, ties in their order. */
export const by_accuracy = (rows: readonly BreakdownRec[]): BreakdownRec[] =>
  [...rows].sort((a, b) => a.accuracy_pct - b.accuracy_pct);

// ---- Variance simulator --------------------------------------------------------------------

/** Standard normal distribution function by the Abramowitz–Stegun 7.1.26 error function. */
export function normal_cdf(z: number): number {
  const x = z / Math.SQRT2;
  const t = 1 / (1 + 0.3275911 * Math.abs(x));
  const e =
    1 -
    t *
      (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429)))) *
      Math.exp(-x * x);
  return z >= 0 ? 0.5 * (1 + e) : 0.5 * (1 - e);
}

/** "<0.1%", ">99.9%", "10.7%"; no number (0 / 0) is "—". */
export function probability_text(p: number): string {
  if (Number.isNaN(p)) return "—";
  if (p < 0.001) return "<0.1%";
  if (p > 0.999) return ">99.9%";
  return `${one_decimal(p * 100)}%`;
}

/** A number field's text: empty or not a number counts as 0. */
export function field_number(text: string): number {
  const x = text.trim() === "" ? 0 : Number(text);
  return Number.isFinite(x) ? x : 0;
}

export interface VarianceFigures {
  mean: string;
  meanTone: SignedFigure["tone"];
  spread: string;
  rows: [string, string][];
}

export function variance_figures(winrate: number, stdDev: number, hands: number): VarianceFigures {
  const h = Math.max(hands, 1) / 100;
  const mu = winrate * h;
  // A typed negative spread counts as none, so it never flips a probability's side.
  const sigma = Math.max(stdDev, 0) * Math.sqrt(h);
  return {
    mean: `Expected result: ${signed(mu)} bb`,
    meanTone: signed_figure(mu).tone,
    spread: `± ${whole(sigma)} bb (1σ)`,
    rows: [
      ["P(net loss over these hands)", probability_text(normal_cdf(-mu / sigma))],
      ["P(finish ≥5 buy-ins below EV)", probability_text(normal_cdf(-500 / sigma))],
      ["P(finish ≥10 buy-ins below EV)", probability_text(normal_cdf(-1000 / sigma))],
    ],
  };
}

export const kVarianceNote =
  "Normal approximation of where you FINISH after N hands (buy-in = 100bb) — endpoint probabilities, not drawdown odds. A peak-to-trough downswing of the same size somewhere along the way is MATERIALLY more likely (roughly ~2× for deep swings) — treat these as a firm floor.";

/** The simulator's first win rate: the one given when finite, else 5. */
export const start_winrate = (given: number | undefined): number =>
  given !== undefined && Number.isFinite(given) ? given : 5;

// ---- Session Log texts ---------------------------------------------------------------------

export const kProfileKey = "pokerProfileName";

export const session_log_title = (profile: string): string =>
  profile.trim() === "" ? "Session Log" : `${profile.trim()}'s Session Log`;

export type Tile = [caption: string, value: string, unit: string, tone: Tone | null];

export function session_log_tiles(t: CashTotals): Tile[] {
  return [
    ["Sessions", String(t.sessions), "", null],
    ["Hands", String(t.hands), "", null],
    ["Lifetime win rate", signed(t.bb_per_100), "bb/100", figure_tone(signed_figure(t.bb_per_100).tone)],
    [
      "GTO accuracy",
      `${whole(t.accuracy_pct)}%`,
      "",
      t.accuracy_pct >= 85 ? "good" : t.accuracy_pct >= 70 ? null : "bad",
    ],
  ];
}

export interface TrendLine {
  tone: Tone | null;
  arrow: string;
  text: string;
  delta: string | null;
}

export function log_trend_line(t: Trend): TrendLine {
  const [arrow, word, tn]: [string, string, Tone | null] =
    t.dir === "up"
      ? ["↑", "Improving", "good"]
      : t.dir === "down"
        ? ["↓", "Declining", "bad"]
        : ["→", "Holding steady", null];
  return {
    tone: tn,
    arrow,
    text: `${word} over your last ${t.n} sessions`,
    delta: t.dir === "flat" ? null : `· ${signed(t.accDelta)}% GTO accuracy`,
  };
}

export interface LuckLine {
  luck: { head: string; value: string; tone: SignedFigure["tone"] } | null;
  ev: { sep: string; value: string; tone: SignedFigure["tone"] } | null;
}

/** The all-in luck line's parts, or null when neither part is there. */
export function log_luck_line(t: CashTotals): LuckLine | null {
  if (t.allin_count <= 0 && !t.has_ev) return null;
  const luck =
    t.allin_count > 0
      ? {
          head: `All-in luck: ${t.allin_count} all-in${t.allin_count === 1 ? "" : "s"}, running `,
          value: `${signed(t.allin_luck_bb, 1)} bb`,
          tone: signed_figure(t.allin_luck_bb, { digits: 1 }).tone,
        }
      : null;
  const ev = t.has_ev
    ? {
        sep: luck ? " · " : "",
        value: `EV-adjusted win rate ${signed(t.ev_bb_per_100, 1)} bb/100`,
        tone: signed_figure(t.ev_bb_per_100, { digits: 1 }).tone,
      }
    : null;
  return { luck, ev };
}

/** A row's title: its trimmed name, else "{difficulty} · {short date}". */
export function record_title(
  rec: { name: string | null; ts_ms: number },
  difficulty: string,
  locale?: string,
  timeZone?: string,
): string {
  const name = (rec.name ?? "").trim();
  return name !== "" ? name : `${difficulty} · ${short_date_text(rec.ts_ms, locale, timeZone)}`;
}

export const has_name = (rec: { name: string | null }): boolean => (rec.name ?? "").trim() !== "";

/** The raw text to send when a name or notes field is left, or null when nothing changed. */
export function field_change(text: string, stored: string | null): string | null {
  const now = text.trim() === "" ? null : text.trim();
  const was = stored === null || stored === "" ? null : stored;
  return now === was ? null : text;
}

export function session_row_texts(s: SessionRecord["summary"]) {
  const acc = n0(s.accuracy_pct);
  return {
    right: [`${s.hands_played}h`, `${whole(acc)}%`, `${signed(n0(s.bb_per_100))} bb/100`] as const,
    accGood: acc >= 85,
    netTone: signed_figure(s.net_result_chips).tone,
    details: [
      ["Net", chip_net(s.net_result_chips)],
      ["Decisions", String(s.decisions)],
      ["EV lost", `${one_decimal(n0(s.ev_lost_bb))} bb`],
      ["Optimal", `${whole(n0(s.optimal_pct))}%`],
    ] as [string, string][],
  };
}
