// Pure rules of the statistics views: trend, summary sentence, discipline rows, past sessions,
// all-in luck. The Session Log and the Tournament Log reuse them as they stand.
import type { AllInEv, FreqBucket, LiveStats, MdfBucket, SessionRecord } from "../commands/types";
import { chip_net, loss_text, one_decimal, signed, signed_figure, whole, type SignedFigure } from "../format/numbers";
import { figure_tone, type Tone } from "../format/tones";

export interface Trend {
  dir: "up" | "down" | "flat";
  accDelta: number;
  n: number;
}

/** Least-squares accuracy slope over the last 10 sessions of 10+ hands; none below 3 sessions. */
export function session_trend(sessions: readonly SessionRecord[]): Trend | null {
  const kept = sessions
    .filter((s) => s.summary.hands_played >= 10)
    .sort((a, b) => a.ts_ms - b.ts_ms)
    .slice(-10);
  const n = kept.length;
  if (n < 3) return null;
  const y = kept.map((s) => s.summary.accuracy_pct ?? 0);
  const xm = (n - 1) / 2;
  const ym = y.reduce((a, b) => a + b, 0) / n;
  let num = 0,
    den = 0;
  y.forEach((yi, x) => {
    num += (x - xm) * (yi - ym);
    den += (x - xm) ** 2;
  });
  const slope = den === 0 ? 0 : num / den;
  return { dir: slope > 0.4 ? "up" : slope < -0.4 ? "down" : "flat", accDelta: slope * (n - 1), n };
}

/** The trend line's text: "↑ Improving · +10% accuracy over 3 sessions", "→ Steady". */
export function trend_text(t: Trend): string {
  const word = { up: "↑ Improving", down: "↓ Declining", flat: "→ Steady" }[t.dir];
  return t.dir === "flat" ? word : `${word} · ${signed(t.accDelta)}% accuracy over ${t.n} sessions`;
}

export function session_summary_sentence(stats: Pick<LiveStats, "by_position" | "leaks">): string | null {
  const parts: string[] = [];
  const rows = stats.by_position.filter((r) => r.hands >= 5);
  if (rows.length >= 2) {
    const rate = (r: (typeof rows)[number]) => r.bb_per_100 ?? 0;
    let best = rows[0]!,
      worst = rows[0]!;
    for (const r of rows) {
      if (rate(r) > rate(best)) best = r;
      if (rate(r) < rate(worst)) worst = r;
    }
    if (best.position !== worst.position && rate(best) - rate(worst) > 20)
      parts.push(
        // This sentence is written with the hyphen: "weakest from UTG (-10)".
        `Strongest from ${best.position} (${signed(rate(best))} bb/100), weakest from ${worst.position} (${signed_figure(rate(worst), { minus: "-" }).text})`,
      );
  }
  const leak = stats.leaks[0];
  if (leak && (leak.ev_lost_bb ?? 0) > 0.5)
    parts.push(`${parts.length ? "b" : "B"}iggest leak: ${leak.category} (${loss_text(leak.ev_lost_bb ?? 0)} bb)`);
  return parts.length === 0 ? null : `${parts.join("; ")}.`;
}

export interface DisciplineRow {
  category: string;
  target: number;
  share: number;
  z: number;
  flagged: boolean;
  status: string;
}

const upper_first = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/** The count's distance from its expectation in standard deviations. Without variance every
 *  expected action was pure (each 0 or 1), so a count off the expected one is off for certain:
 *  ±Infinity, flagged whatever the level; equal counts are on target. */
export function discipline_z(actual: number, expected: number, variance: number): number {
  if (variance > 0) return (actual - expected) / Math.sqrt(variance);
  return actual > expected ? Infinity : actual < expected ? -Infinity : 0;
}

// Largest |z| first; equal ones (two certain deviations among them) keep their order.
const by_size = (a: number, b: number): number => {
  const [x, y] = [Math.abs(a), Math.abs(b)];
  return x === y ? 0 : x > y ? -1 : 1;
};

/** Judged frequency rows, largest |z| first (top 8), grouped by situation in first-row order. */
export function frequency_rows(
  buckets: readonly FreqBucket[] | undefined,
): { situation: string; rows: DisciplineRow[] }[] {
  const judged = (buckets ?? [])
    .filter((b) => b.n >= 8 && b.expected / b.n >= 0.02)
    .map((b) => {
      const z = discipline_z(b.actual, b.expected, b.var);
      return {
        situation: b.situation,
        row: {
          category: upper_first(b.category),
          target: (b.expected / b.n) * 100,
          share: (b.actual / b.n) * 100,
          z,
          flagged: Math.abs(z) >= 2,
          status: z >= 2 ? "too often" : z <= -2 ? "not enough" : "on target",
        },
      };
    })
    .sort((a, b) => by_size(a.row.z, b.row.z))
    .slice(0, 8);
  const groups: { situation: string; rows: DisciplineRow[] }[] = [];
  for (const j of judged) {
    const g = groups.find((x) => x.situation === j.situation);
    if (g) g.rows.push(j.row);
    else groups.push({ situation: j.situation, rows: [j.row] });
  }
  return groups;
}

export function mdf_rows(buckets: readonly MdfBucket[] | undefined): DisciplineRow[] {
  return (buckets ?? [])
    .filter((b) => b.faced >= 6)
    .map((b) => {
      const req = b.required_sum ?? 0,
        v = b.var_sum ?? 0;
      const z = discipline_z(b.continued, req, v);
      return {
        category: b.bucket,
        target: (req / b.faced) * 100,
        share: (b.continued / b.faced) * 100,
        z,
        flagged: Math.abs(z) >= 2,
        status: z <= -2 ? "over-folding" : z >= 2 ? "too sticky" : "disciplined",
      };
    });
}

export interface PastSessions {
  count: number;
  hands: number;
  net: number;
  avgAcc: number;
  avgBb: number;
  list: SessionRecord[];
}

export function past_sessions(history: readonly SessionRecord[]): PastSessions {
  const list = history.slice(0, 20);
  const n = Math.max(list.length, 1);
  const sum = (f: (s: SessionRecord) => number) => list.reduce((a, s) => a + f(s), 0);
  return {
    count: list.length,
    list,
    hands: sum((s) => s.summary.hands_played),
    net: sum((s) => s.summary.net_result_chips),
    avgAcc: sum((s) => s.summary.accuracy_pct ?? 0) / n,
    avgBb: sum((s) => s.summary.bb_per_100 ?? 0) / n,
  };
}

export interface AllInLuck {
  caption: string;
  head: string;
  tail: string;
  tone: SignedFigure["tone"];
}

export function allin_luck(allin: AllInEv | null | undefined, bigBlind: number): AllInLuck | null {
  if (!allin || allin.count <= 0) return null;
  const b = bigBlind > 0 ? bigBlind : 1;
  const expected = (allin.expected_chips ?? 0) / b,
    actual = (allin.actual_chips ?? 0) / b;
  // The word follows the figure as shown: a difference that rounds to 0.0 runs "above by 0.0bb".
  const diff = signed_figure(actual - expected, { digits: 1 });
  return {
    caption: `· ${allin.count} all-in${allin.count === 1 ? "" : "s"}`,
    head: `Expected ${one_decimal(expected)}bb, actual ${one_decimal(actual)}bb — `,
    tail: `running ${diff.sign >= 0 ? "above" : "below"} by ${one_decimal(Math.abs(actual - expected))}bb.`,
    tone: diff.tone,
  };
}

/** The four tiles: caption, value, unit line, tone. */
export function dashboard_tiles(s: LiveStats): [string, string, string, Tone | null][] {
  const acc = s.accuracy_pct ?? 0,
    ev = s.ev_lost_bb ?? 0,
    bb = s.bb_per_100 ?? 0;
  return [
    ["Win rate", signed(bb, 1), "bb/100", figure_tone(signed_figure(bb, { digits: 1 }).tone)],
    ["Net", chip_net(s.net_result_chips), "chips", figure_tone(signed_figure(s.net_result_chips).tone)],
    // Before the first graded decision there is no accuracy to show, not a red 0 %.
    s.decisions > 0
      ? [
          "GTO accuracy",
          `${whole(acc)}%`,
          `${whole(s.optimal_pct ?? 0)}% optimal`,
          acc >= 85 ? "good" : acc >= 70 ? null : "bad",
        ]
      : ["GTO accuracy", "—", "— optimal", null],
    ["EV spilled", loss_text(ev), "bb total", ev <= 5 ? "good" : ev <= 20 ? null : "bad"],
  ];
}

/** The confidence line's head and verdict, or null when it is hidden. */
export function confidence_line(w: LiveStats["winrate"]): { head: string; verdict: string; tone: Tone | null } | null {
  if (w.hands < 2 || w.std_error === null || !Number.isFinite(w.std_error)) return null;
  const verdict = w.is_significant_winner
    ? "significant winner"
    : w.is_significant_loser
      ? "significant loser"
      : "within noise — need more hands";
  return {
    head: `95% CI [${whole(w.ci_low ?? 0)}, ${whole(w.ci_high ?? 0)}] bb/100 · `,
    verdict,
    tone: w.is_significant_winner ? "good" : w.is_significant_loser ? "bad" : null,
  };
}

/** Accuracy tone of a breakdown row: green from 90, amber from 75, red below. */
export const accuracy_tone = (acc: number): Tone => (acc >= 90 ? "good" : acc >= 75 ? "caution" : "bad");

/** Segment widths of the decision mix, in percent. */
export function mix_widths(optimal: number, inRange: number, mistakes: number): [number, number, number] {
  const total = Math.max(optimal + inRange + mistakes, 1);
  return [(100 * optimal) / total, (100 * inRange) / total, (100 * mistakes) / total];
}
