// Lifetime figures and texts of the Tournament Log, in buy-ins.
import type { Num, TournamentRecord, TourneyOverflow } from "../commands/types";
import { signed, signed_figure, two_decimals, whole } from "../format/numbers";
import { counted } from "../format/text";
import { figure_tone, type Tone } from "../format/tones";

const n0 = (x: Num | undefined): number => x ?? 0;
const kFinalTablePlace = 9;
const kSmallSample = 30;

/**
 * A finish at the final table: 9th or better in a field larger than one table. In a field of 9
 * or fewer every entrant starts at the final table, so reaching it says nothing.
 */
export const is_final_table = (s: { finish_place: number; field_size: number }): boolean =>
  s.field_size > kFinalTablePlace && s.finish_place <= kFinalTablePlace;

/** The worst place that still counts as a deep run: the top tenth, at least 1st. */
export const deep_run_place = (field: number): number => Math.max(1, Math.ceil(field * 0.1));

/** The lifetime figures; a rate over nothing (no finished tournament, no push/fold spot) is null,
 *  never a 0% that reads as a result. */
export interface TourneyTotals {
  n: number;
  cashes: number;
  wins: number;
  finalTables: number;
  deepRuns: number;
  netBuyins: number;
  roiPct: number | null;
  itmPct: number | null;
  avgFinishPct: number | null;
  pfAccuracy: number | null;
  hands: number;
  deepRunPct: number | null;
}

export function lifetime_tournament_totals(
  history: readonly TournamentRecord[],
  overflow: TourneyOverflow | null,
): TourneyTotals {
  let n = 0,
    cashes = 0,
    wins = 0,
    ft = 0,
    deep = 0,
    cash = 0,
    finish = 0,
    pfDec = 0,
    pfOk = 0,
    hands = 0;
  for (const { summary: s } of history) {
    pfDec += s.pf_decisions;
    pfOk += (n0(s.pf_accuracy) / 100) * s.pf_decisions;
    hands += s.hands_played;
    if (!s.completed) continue;
    n += 1;
    if (s.in_the_money) cashes += 1;
    if (s.won) wins += 1;
    if (is_final_table(s)) ft += 1;
    if (s.finish_place <= deep_run_place(s.field_size)) deep += 1;
    cash += n0(s.cash_buyins);
    finish += s.field_size > 0 ? (100 * s.finish_place) / s.field_size : 0;
  }
  if (overflow) {
    n += overflow.completed;
    cashes += overflow.itm;
    wins += overflow.wins;
    ft += overflow.final_tables;
    deep += overflow.deep_runs;
    cash += n0(overflow.cash_buyins_sum);
    finish += n0(overflow.finish_place_pct_sum);
    pfDec += overflow.pf_decisions;
    pfOk += n0(overflow.pf_correct);
    hands += overflow.hands_played;
  }
  const net = cash - n;
  const per = (x: number) => (n > 0 ? x / n : null);
  return {
    n,
    cashes,
    wins,
    finalTables: ft,
    deepRuns: deep,
    netBuyins: net,
    roiPct: per(100 * net),
    itmPct: per(100 * cashes),
    avgFinishPct: per(finish),
    pfAccuracy: pfDec > 0 ? (100 * pfOk) / pfDec : null,
    hands,
    deepRunPct: per(100 * deep),
  };
}

export interface FinishDist {
  won: number;
  ft: number;
  itm: number;
  bust: number;
  total: number;
}

export function finish_distribution(
  history: readonly TournamentRecord[],
  overflow: TourneyOverflow | null,
): FinishDist {
  const d: FinishDist = { won: 0, ft: 0, itm: 0, bust: 0, total: 0 };
  for (const { summary: s } of history) {
    if (!s.completed) continue;
    d.total += 1;
    if (s.won) d.won += 1;
    else if (is_final_table(s)) d.ft += 1;
    else if (s.in_the_money) d.itm += 1;
    else d.bust += 1;
  }
  if (overflow) {
    d.won += overflow.dist_won;
    d.ft += overflow.dist_ft;
    d.itm += overflow.dist_itm;
    d.bust += overflow.dist_bust;
    d.total += overflow.completed;
  }
  return d;
}

export type TourneyTile = [caption: string, value: string, line: string, tone: Tone | null];

/** A rate as "{x}%" in its tone, or "—" in the neutral colour when there is nothing to rate. */
const rate_tile = (
  caption: string,
  x: number | null,
  line: string,
  toneOf: (x: number) => Tone | null,
  text: (x: number) => string = whole,
): TourneyTile => (x === null ? [caption, "—", line, null] : [caption, `${text(x)}%`, line, toneOf(x)]);

export function tournament_tiles(t: TourneyTotals): TourneyTile[] {
  const gb = (x: number, digits: 0 | 1 = 0): Tone | null => figure_tone(signed_figure(x, { digits }).tone);
  return [
    ["Tournaments", String(t.n), counted(t.hands, "hand"), null],
    rate_tile("ITM", t.itmPct, counted(t.cashes, "cash", "cashes"), (x) => (x >= 15 ? "good" : null)),
    rate_tile("ROI", t.roiPct, t.n < kSmallSample ? "small sample" : "per buy-in", (x) => gb(x), signed),
    ["Net", signed(t.netBuyins, 1), "buy-ins", gb(t.netBuyins, 1)],
    rate_tile("Avg finish", t.avgFinishPct, "of field (lower better)", (x) =>
      x <= 35 ? "good" : x <= 55 ? null : "bad",
    ),
    ["Wins · final tables", `${t.wins} · ${t.finalTables}`, counted(t.deepRuns, "deep run"), null],
    rate_tile("P/F accuracy", t.pfAccuracy, "vs Nash+ICM", (x) => (x >= 85 ? "good" : x >= 70 ? null : "bad")),
    rate_tile("Deep-run rate", t.deepRunPct, "top 10% of field", () => null),
  ];
}

/** The four segments: width in percent, tooltip, legend text, colour. */
export function distribution_segments(
  d: FinishDist,
): { width: number; title: string; legend: string; bar: string; text: string }[] {
  const w = (c: number) => (100 * c) / Math.max(d.total, 1);
  return [
    {
      width: w(d.won),
      title: counted(d.won, "win"),
      legend: counted(d.won, "win"),
      bar: "bg-caution",
      text: "text-caution",
    },
    {
      width: w(d.ft),
      title: counted(d.ft, "final table"),
      legend: counted(d.ft, "final table"),
      bar: "bg-emerald",
      text: "text-emerald",
    },
    {
      width: w(d.itm),
      title: `${d.itm} in the money`,
      legend: `${d.itm} ITM`,
      bar: "bg-sky-400",
      text: "text-sky-400",
    },
    {
      width: w(d.bust),
      title: `${d.bust} out of the money`,
      legend: `${d.bust} out of money`,
      bar: "bg-bad/45",
      text: "text-bad",
    },
  ];
}

export function tournament_tag(s: TournamentRecord["summary"]): [string, string] {
  if (s.won) return ["WON", "text-caution"];
  if (s.in_the_money) return ["ITM", "text-emerald"];
  if (s.completed) return ["OUT", "text-bad"];
  return ["LEFT", "text-muted"];
}

/** A finished tournament's place, or what happened to one left before its end (by Exit, or with
 *  the program): the hands it lasted and the players still in, the hero among them. */
export function finish_text(s: TournamentRecord["summary"]): { text: string; title: string } {
  return s.completed
    ? { text: `${s.finish_place} / ${s.field_size}`, title: "finish / field" }
    : {
        text: `left after ${counted(s.hands_played, "hand")} · ${s.finish_place} of ${s.field_size} still in`,
        title: "players still in / field",
      };
}

export function tournament_row_texts(s: TournamentRecord["summary"]) {
  const roi = n0(s.roi_pct);
  return {
    finish: finish_text(s),
    // A left tournament's finish already says how many hands it lasted.
    hands: s.completed ? `${s.hands_played}h` : null,
    roi: s.completed ? { text: `${signed(roi)}%`, tone: signed_figure(roi).tone } : null,
    details: [
      ["Beat field", `${whole(n0(s.finish_pct))}%`],
      ["Cash", s.in_the_money ? `${two_decimals(n0(s.cash_buyins))} buy-ins` : "—"],
      ["Levels", String(s.levels_reached)],
      ["P/F acc", s.pf_decisions > 0 ? `${whole(n0(s.pf_accuracy))}%` : "—"],
    ] as [string, string][],
    journey: {
      start: `start ${whole(n0(s.start_stack_bb))}`,
      peak: `peak ${whole(n0(s.peak_stack_bb))}`,
      final: `final ${whole(n0(s.final_stack_bb))}`,
      finalBad: n0(s.final_stack_bb) <= 0,
    },
  };
}
