// The drill screen's texts and numbers, as pure functions.
import type { DrillQuestion, DrillSeat, DrillStats, SituationStats, Verdict } from "../commands/types";

export type Tone = "good" | "caution" | "bad";

export const kVerdicts: Record<Verdict, { label: string; tone: Tone }> = {
  Optimal: { label: "Optimal", tone: "good" },
  InRange: { label: "In range", tone: "caution" },
  Mistake: { label: "Mistake", tone: "bad" },
};

/** Text colour, half-strength ring and a tenth-strength background of a tone. */
export const kToneClasses: Record<Tone, { text: string; ring: string; bg: string }> = {
  good: { text: "text-emerald", ring: "ring-emerald/50", bg: "bg-emerald/10" },
  caution: { text: "text-caution", ring: "ring-caution/50", bg: "bg-caution/10" },
  bad: { text: "text-bad", ring: "ring-bad/50", bg: "bg-bad/10" },
};

export const kPaces = [
  { label: "Off", ms: 0 },
  { label: "3s", ms: 3000 },
  { label: "5s", ms: 5000 },
] as const;
export const kDefaultPaceMs = 3000;

export const kDealingFirst = "Dealing your first spot…";
export const kPaused = "Paused — review the spot";
export const kNoSituations = "Answer a few spots to see your per-situation accuracy.";

export type DrillSeats = "mix" | number;

/** The five toolbar chips, in order: caption and value. */
export function stat_chips(stats: DrillStats | null): { caption: string; value: string; hot: boolean }[] {
  const pct = (v: number | null | undefined) =>
    stats && stats.total > 0 && typeof v === "number" ? `${Math.round(v)}%` : "—";
  const streak = stats?.streak ?? 0;
  return [
    { caption: "Streak", value: String(streak), hot: streak >= 3 },
    { caption: "Best", value: String(stats?.best_streak ?? 0), hot: false },
    { caption: "Accuracy", value: pct(stats?.accuracy_pct), hot: false },
    { caption: "Optimal", value: pct(stats?.optimal_pct), hot: false },
    { caption: "Reps", value: String(stats?.total ?? 0), hot: false },
  ];
}

/** Seat-count entries of the table-size drop-down. */
export function seat_options(): { value: DrillSeats; text: string }[] {
  const out: { value: DrillSeats; text: string }[] = [{ value: "mix", text: "Seats: Mix" }];
  for (let n = 2; n <= 10; n++) out.push({ value: n, text: `${n}-handed` });
  return out;
}

/** The key hint under an answer button. */
export function key_hint(key: string): string {
  return key === " " ? "Space" : key.toUpperCase();
}

/** Bet amounts in big blinds: whole without decimals, else one decimal. */
export function bet_text(bb: number): string {
  return Number.isInteger(bb) ? String(bb) : bb.toFixed(1);
}

export function has_bet_chip(seat: DrillSeat): boolean {
  return (seat.bet_bb ?? 0) > 0 && seat.role !== "folded";
}

const kRoleWords: Record<string, string> = {
  hero: "you",
  raiser: "raised",
  caller: "called",
  limper: "limped",
  folded: "folded",
  pending: "to act",
};

export function seat_tooltip(seat: DrillSeat): string {
  const base = `${seat.label} — ${kRoleWords[seat.role] ?? seat.role}`;
  return has_bet_chip(seat) ? `${base} · ${bet_text(seat.bet_bb ?? 0)}bb in` : base;
}

export function seat_plate_text(seat: DrillSeat): string {
  return seat.role === "hero" ? `★YOU · ${seat.label}` : seat.label;
}

/** A percentage rounded to a whole number. */
export function whole_pct(v: number | null): string {
  return `${Math.round(v ?? 0)}%`;
}

export interface SeatPlacement {
  plate: { x: number; y: number };
  chip: { x: number; y: number };
}

/** Percent positions of each row: the hero at the bottom centre, the following rows clockwise. */
export function mini_table_places(seats: readonly DrillSeat[]): SeatPlacement[] {
  const n = seats.length;
  const found = seats.findIndex((s) => s.role === "hero");
  const h = found < 0 ? 0 : found;
  return seats.map((_, i) => {
    const theta = ((90 + ((i - h) * 360) / n) * Math.PI) / 180;
    const c = Math.cos(theta);
    const s = Math.sin(theta);
    return { plate: { x: 50 + 41 * c, y: 50 + 36 * s }, chip: { x: 50 + 24 * c, y: 50 + 19 * s } };
  });
}

/** The spot card's pills; the ICM pill only under real bubble pressure. */
export function spot_pills(spot: DrillQuestion): { pills: string[]; icm: { text: string; title: string } | null } {
  const pills = [`${spot.num_seats}-handed`, spot.position, `${spot.stack_bb}bb`, spot.situation];
  const icm =
    (spot.bubble_factor ?? 0) > 1.05
      ? {
          text: `⚠ ${spot.icm_context}`,
          title: `Graded under ICM pressure (bubble factor ${(spot.bubble_factor ?? 0).toFixed(1)}) — busting costs more than chips`,
        }
      : null;
  return { pills, icm };
}

/** Weakest situations first; ties keep the backend's order (the sort is stable). */
export function drawer_rows(stats: DrillStats | null): SituationStats[] {
  return [...(stats?.per_situation ?? [])].sort((a, b) => (a.accuracy_pct ?? 0) - (b.accuracy_pct ?? 0));
}

export function accuracy_tone(pct: number | null): Tone {
  const p = Math.round(pct ?? 0);
  return p >= 80 ? "good" : p >= 60 ? "caution" : "bad";
}

/** Whether a graded spot moves on by itself. */
export function auto_advance_active(verdict: Verdict | null, paceMs: number): boolean {
  return verdict !== null && paceMs > 0 && verdict !== "Mistake";
}
