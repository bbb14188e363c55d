// The tournament's status strip, finish headline and review as texts and tones, apart from drawing.
import type { Num, TournamentView, TourneyLeakRow } from "../commands/types";
import { loss_text, signed_figure, two_decimals, whole, type SignedFigure } from "../format/numbers";
import { chip_text, chip_text_exact, counted } from "../format/text";
import { figure_tone, type Tone } from "../format/tones";

const n = (x: Num): number => (x !== null && Number.isFinite(x) ? x : 0);
// A zero big blind must not divide into "Infinity bb".
const per_bb = (chips: number, bb: number): number => chips / Math.max(bb, 1);

/** 1st, 2nd, 3rd, 4th, 11th–13th, 21st…; "—" for no place. */
export function ordinal_text(place: number | null | undefined): string {
  if (!place) return "—";
  const r = place % 100;
  const suffix =
    r >= 11 && r <= 13 ? "th" : (({ 1: "st", 2: "nd", 3: "rd" } as Record<number, string>)[place % 10] ?? "th");
  return `${place}${suffix}`;
}

/** "100/200", "1.5k/3k (a3k)". */
export const level_line = (small: number, big: number, ante: number): string =>
  `${chip_text(small)}/${chip_text(big)}${ante !== 0 ? ` (a${chip_text(ante)})` : ""}`;

export const stack_tone = (bb: number): Tone => (bb >= 40 ? "good" : bb >= 15 ? "caution" : "bad");

/** The all-in result in big blinds: actual minus expected chips. */
export const allin_luck_bb = (v: Pick<TournamentView, "allin" | "big_blind">): number =>
  per_bb(n(v.allin.actual_chips) - n(v.allin.expected_chips), v.big_blind);

const allins = (count: number): string => counted(count, "all-in");

/** The EV the biggest leak itself spilled (its row), not the total over every leak. */
export const biggest_leak_bb = (v: Pick<TournamentView, "leaks" | "biggest_leak" | "ev_lost_bb">): number =>
  n(v.leaks.find((r) => r.category === v.biggest_leak)?.ev_lost_bb ?? v.ev_lost_bb);

/** The hero won: not busted and the last one standing. */
export const tournament_won = (v: Pick<TournamentView, "hero_busted" | "players_remaining">): boolean =>
  !v.hero_busted && v.players_remaining <= 1;

export interface StatusItem {
  caption: string;
  value: string;
  /** The value's colour; null is the plain ink. */
  tone: Tone | null;
  line: string | null;
}

const shows_leak = (v: TournamentView): boolean => v.biggest_leak !== null && n(v.ev_lost_bb) > 0.5;

/** The strip's items, left to right, each under its condition. `locale` fixes the digit grouping (tests). */
export function status_items(v: TournamentView, locale?: string): StatusItem[] {
  const items: StatusItem[] = [
    { caption: "Level", value: String(v.level), tone: null, line: level_line(v.small_blind, v.big_blind, v.ante) },
    // The backend counts the players with chips: after a bust neither the hero nor the villains who
    // busted with him, so players, players to the money and the average agree.
    { caption: "Players", value: String(v.players_remaining), tone: null, line: `of ${v.field_size}` },
  ];
  if (v.in_the_money) items.push({ caption: "In the money", value: `${v.paid_places} paid`, tone: "good", line: null });
  else
    items.push({
      caption: v.near_bubble ? "Bubble" : "Pre-money",
      value: `${v.players_to_money} to the money`,
      tone: v.near_bubble ? "caution" : null,
      line: `${v.paid_places} paid`,
    });
  // The backend's one state for stack, ICM share and ICM line: the deal's while the hand runs (the
  // hero's seat on the table shows his chips as they move), the finished hand's from its end on.
  const stackBb = n(v.hero_stack_bb);
  items.push(
    {
      caption: "Your stack",
      value: chip_text_exact(v.hero_stack, locale),
      tone: stack_tone(stackBb),
      line: `${whole(stackBb)} bb`,
    },
    {
      caption: "Avg stack",
      value: chip_text_exact(v.avg_stack, locale),
      tone: null,
      line: `${whole(per_bb(v.avg_stack, v.big_blind))} bb`,
    },
    { caption: "ICM equity", value: `${two_decimals(n(v.hero_icm_share) * 100)}%`, tone: null, line: "of prizes" },
  );
  const acc = n(v.decision_accuracy);
  if (v.decisions_graded > 0)
    items.push({
      caption: "Decision acc",
      value: `${whole(acc)}%`,
      tone: acc >= 85 ? "good" : null,
      line: `${v.decisions_graded} graded`,
    });
  if (shows_leak(v))
    items.push({
      caption: "Biggest leak",
      value: v.biggest_leak!,
      tone: "bad",
      line: `${loss_text(biggest_leak_bb(v), 1)} bb spilled`,
    });
  if (v.allin.count > 0) {
    // Words and colour follow the figure as shown: a luck that rounds to 0 reads "0 bb · ran good", neutral.
    const luck = signed_figure(allin_luck_bb(v));
    items.push({
      caption: "All-in luck",
      value: `${luck.text} bb`,
      tone: figure_tone(luck.tone),
      line: `${allins(v.allin.count)} · ran ${luck.sign >= 0 ? "good" : "bad"}`,
    });
  }
  const toLevel = v.hands_until_level_up;
  items.push({ caption: "Level up in", value: String(toLevel), tone: null, line: toLevel === 1 ? "hand" : "hands" });
  return items;
}

export const finish_headline = (v: TournamentView): { text: string; won: boolean } =>
  tournament_won(v)
    ? { text: "🏆 You won the tournament!", won: true }
    : { text: `Busted — finished ${ordinal_text(v.finish_place)}`, won: false };

/** 100 × (decisions − mistakes) / decisions; 0 without decisions. */
export const regime_accuracy = (r: TourneyLeakRow): number =>
  r.decisions > 0 ? (100 * (r.decisions - r.mistakes)) / r.decisions : 0;

export const regime_tone = (acc: number): Tone => (acc >= 85 ? "good" : acc >= 70 ? "caution" : "bad");

export interface ReviewTexts {
  right: string;
  leak: string | null;
  leaks: { category: string; spots: string; misplays: string; lost: string | null }[];
  regimes: { category: string; acc: string; tone: Tone; rest: string }[] | null;
  allin: { left: string; right: string; tone: SignedFigure["tone"] } | null;
}

/** The biggest leak's own loss, then the total over every leak where the two differ as shown, so
 *  that neither figure reads as the other: "Push/fold · −3.5 bb of −4.3 bb spilled in all". */
export function leak_line(v: Pick<TournamentView, "leaks" | "biggest_leak" | "ev_lost_bb">): string {
  const own = loss_text(biggest_leak_bb(v), 1);
  const total = loss_text(n(v.ev_lost_bb), 1);
  return own === total
    ? `${v.biggest_leak} · ${own} bb spilled`
    : `${v.biggest_leak} · ${own} bb of ${total} bb spilled in all`;
}

export function review_texts(v: TournamentView): ReviewTexts {
  const lost = (x: Num) => (n(x) > 0.05 ? loss_text(n(x), 1) : null);
  // The review's line keeps the hyphen: "-2 bb below expectation".
  const luck = signed_figure(allin_luck_bb(v), { minus: "-" });
  return {
    right: `${counted(v.decisions_graded, "decision")} · ${whole(n(v.decision_accuracy))}% GTO`,
    leak: shows_leak(v) ? leak_line(v) : null,
    leaks: v.leaks.map((r) => ({
      category: r.category,
      spots: String(r.decisions),
      misplays: String(r.mistakes),
      lost: lost(r.ev_lost_bb),
    })),
    regimes:
      v.regime_stats.length > 1
        ? v.regime_stats.map((r) => {
            const acc = regime_accuracy(r);
            const ev = lost(r.ev_lost_bb);
            return {
              category: r.category,
              acc: `${whole(acc)}%`,
              tone: regime_tone(acc),
              rest: ` · ${counted(r.decisions, "spot")}${ev ? ` · ${ev} bb` : ""}`,
            };
          })
        : null,
    allin:
      v.allin.count > 0
        ? {
            left: `All-in EV · ${allins(v.allin.count)}`,
            right: `${luck.text} bb ${luck.sign >= 0 ? "above" : "below"} expectation`,
            tone: luck.tone,
          }
        : null,
  };
}
