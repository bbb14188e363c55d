// Pure texts of the coach column: style families, draws, blockers, the solver card's notes,
// the defence and betting cards' lines.
import type {
  BettingAdvice,
  BettingExploit,
  BoardTexture,
  Card,
  CoarseStyle,
  DefenceMath,
  GameView,
  Rank,
  Recommendation,
  SeatView,
  SolveOutput,
} from "../commands/types";
import { one_decimal, share_pct, signed, two_decimals } from "../format/numbers";
import { kRankValue, rank_text, suit_symbol } from "../format/text";
import type { Tone } from "../format/tones";
import { solve_quality, type SolveQuality } from "./solve_quality";

// ---- Reads ---------------------------------------------------------------------------------

// Both spellings: the page sends variant names ("Tag"), the backend writes display names ("TAG").
const kStyleFamily: Record<string, CoarseStyle> = {
  Nit: "Tight",
  Tag: "Tight",
  TAG: "Tight",
  Reg: "Balanced",
  Lag: "Aggressive",
  LAG: "Aggressive",
  Station: "Loose",
};

/** The family of a style name, or null for a name that is no style. */
export const style_family = (name: string): CoarseStyle | null =>
  (Object.hasOwn(kStyleFamily, name) ? kStyleFamily[name] : undefined) ?? null;

export const kFamilyChoices: readonly { value: CoarseStyle; label: string; hover: string }[] = [
  { value: "Tight", label: "Tight", hover: "Tight — Nit / TAG: plays few hands, strong ranges" },
  { value: "Balanced", label: "Bal", hover: "Balanced — Reg: near-equilibrium, few exploits" },
  { value: "Aggressive", label: "Aggro", hover: "Aggressive — LAG: wide, relentless pressure" },
  { value: "Loose", label: "Loose", hover: "Loose — Station: calls everything, raises the nuts" },
];
export const kExactChoices = [
  { value: "Nit", label: "Nit" },
  { value: "Tag", label: "TAG" },
  { value: "Lag", label: "LAG" },
  { value: "Station", label: "Station" },
  { value: "Reg", label: "Reg" },
] as const;

// ---- Draws and blockers --------------------------------------------------------------------

/** Rough chance to hit by the river, whole percent: the rule of four and two, capped at 99. */
export const hit_chance = (outs: number, boardLen: number): number => Math.min(99, outs * (boardLen <= 3 ? 4 : 2));

export function draw_text(outs: number, flushOuts: number, tainted = 0): string {
  const straight = outs - flushOuts;
  const base =
    flushOuts > 0 && straight > 0
      ? `Combo draw · ${outs} outs (${flushOuts} flush + ${straight} straight)`
      : flushOuts > 0
        ? `Flush draw · ${outs} outs`
        : `Open-ended straight draw · ${outs} outs`;
  if (tainted <= 0) return base;
  if (tainted >= outs) return `${base} · paired board — outs discounted`;
  return `${base} · ~${outs - tainted} clean (${tainted} pair${tainted === 1 ? "s" : ""} the board)`;
}

const kSuitOrder = ["Clubs", "Diamonds", "Hearts", "Spades"] as const;
const kRankByValue = Object.fromEntries(Object.entries(kRankValue).map(([r, v]) => [v, r])) as Record<number, Rank>;

// Five consecutive ranks topped by Ace down to Six, then the wheel.
const kStraightWindows: readonly number[][] = [
  ...Array.from({ length: 9 }, (_, i) => [14 - i, 13 - i, 12 - i, 11 - i, 10 - i]),
  [14, 5, 4, 3, 2],
];

/** "an" before the ranks spoken with a vowel (an A, an 8), else "a". */
const rank_article = (rank: Rank): string => (rank === "Ace" || rank === "Eight" ? "an" : "a");

export function blocker_note(hole: readonly [Card, Card], board: readonly Card[]): string | null {
  if (board.length < 3) return null;
  const parts: string[] = [];
  for (const suit of kSuitOrder) {
    const onBoard = board.filter((c) => c.suit === suit);
    if (onBoard.length < 3) continue;
    let nut = 14;
    while (nut >= 2 && onBoard.some((c) => kRankValue[c.rank] === nut)) nut -= 1;
    // Five of the suit with the hero's cards is holding the nut flush, not blocking it.
    const makes = onBoard.length + hole.filter((c) => c.suit === suit).length >= 5;
    if (nut >= 2 && !makes && hole.some((c) => c.suit === suit && kRankValue[c.rank] === nut))
      parts.push(`the ${rank_text(kRankByValue[nut]!)}${suit_symbol(suit)} — you block the nut flush`);
  }
  const boardRanks = new Set(board.map((c) => kRankValue[c.rank]));
  // Only the first window with three board ranks counts, blocked or not.
  const window = kStraightWindows.find((w) => w.filter((r) => boardRanks.has(r)).length >= 3);
  if (window) {
    const missing = window.filter((r) => !boardRanks.has(r));
    const holeRanks = hole.map((c) => kRankValue[c.rank]);
    // Holding every missing rank is holding that straight, not blocking it.
    const makes = missing.every((r) => holeRanks.includes(r));
    const blocker = hole.find((c) => missing.includes(kRankValue[c.rank]));
    if (blocker && !makes)
      parts.push(`${rank_article(blocker.rank)} ${rank_text(blocker.rank)} — you block the nut straight`);
  }
  return parts.length === 0 ? null : `Blocker: you hold ${parts.join("; and ")} (bluff more, call less).`;
}

// ---- Solver card ---------------------------------------------------------------------------

/**
 * The exact solver reads a street from its start, so it has nothing for a hero who has already
 * put chips in on this street and now faces a raise; the page asks, and the answer is empty.
 */
export function solver_skips_spot(v: Pick<GameView, "seats" | "stage" | "current_bet" | "hero_to_act">): boolean {
  const hero = v.seats.find((s) => s.is_hero);
  return (
    v.hero_to_act &&
    v.stage !== "Preflop" &&
    hero !== undefined &&
    hero.committed_street > 0 &&
    v.current_bet > hero.committed_street
  );
}

export const kNoSolveText =
  "No exact solve here: the solver reads a street from its start, so facing a raise after your own bet the quick estimate above is the read.";

export interface SolverRow {
  label: string;
  ev: string | null;
  best: boolean;
  pct: number;
  /** The mix plays it (it shows 1 % or more); an unplayed row is drawn muted. */
  played: boolean;
}
/** A Solved or Close answer: its mix, with how close it got. */
export interface SolverMixCard {
  kind: "Solved" | "Close";
  header: string;
  equity: string;
  rows: SolverRow[];
  note: { text: string; clear: boolean } | null;
  /** "Solved to {x}% of the pot." on a Solved card. */
  quality: string | null;
  footer: string;
}
/** An answer too far from equilibrium to trust: no mix is shown. */
export interface SolverNotSolvedCard {
  kind: "NotSolved";
  title: string;
  body: string;
}
export type SolverCard = SolverMixCard | SolverNotSolvedCard;

export const kLineBadgeHover =
  "Solved from the flop with the actual betting line — villain's range reflects every street they played";

/** Whether the mix plays a row: a share of at least 0.5 %, so exactly the rows shown at 1 % or
 *  more. A single played row is a pure mix, with no gap to call decisive or alike. */
export const played_row = (freq: number | null): boolean => share_pct(freq ?? 0) >= 1;

export const kUnplayedHover =
  "Played under 0.5% by the mix: its EV is the solve's least settled figure, so it is not compared.";

// A hair below zero is rounding in the solver's sum, not a better-than-exact answer.
const pot_pct_text = (pct: number): string => one_decimal(Math.max(0, pct));

export function solver_card(p: SolveOutput, bb: number): SolverCard {
  const quality = solve_quality(p);
  if (quality.kind === "NotSolved" && quality.reason !== null) {
    return {
      kind: "NotSolved",
      title: "Not a solver read",
      body:
        quality.reason === "OffPath"
          ? "The opponent's line here is one the solution almost never plays, so its figures for this decision are not settled. The coach uses the quick estimate below."
          : "The solution's figures for this decision are not settled: a play its mix makes often is worth far less than its best. The coach uses the quick estimate below.",
    };
  }
  if (quality.kind === "NotSolved") {
    return {
      kind: "NotSolved",
      title: "Not solved in time",
      body:
        quality.pct === null
          ? "This spot needs more than 60 s on this machine. The coach uses the quick estimate below."
          : `This spot needs more than 60 s on this machine: the solve got to ${pot_pct_text(quality.pct)}% of the pot from equilibrium, too far to trust. The coach uses the quick estimate below.`,
    };
  }
  const exact = quality.kind === "Solved";
  const played = p.actions.map((a) => played_row(a.freq));
  // Only the played rows' EVs are compared: a row the mix leaves out is where a solve is least
  // converged, and its EV can sit far above the play the mix settled on.
  const evs = p.actions.flatMap((a, i) => (a.ev === null || !played[i] ? [] : [a.ev]));
  // A mix stopped at the time limit has EV gaps too rough to call one play decisive or all alike.
  const usable = exact && evs.length > 0 && bb > 0;
  const best = usable ? Math.max(...evs) : 0;
  const spread = usable ? (best - Math.min(...evs)) / bb : 0;
  const indifferent = usable && evs.length >= 2 && spread <= 0.2 + 1e-12;
  const clear = usable && spread > 0.5 + 1e-12;
  const facing = p.facing_bet;
  return {
    kind: quality.kind,
    header:
      facing !== null
        ? `GTO solver · facing ${two_decimals(facing)}× pot`
        : exact
          ? "GTO optimal · exact solver"
          : "GTO optimal · close to exact",
    equity: `Solver equity ${share_pct(p.hero_equity ?? 0)}%`,
    rows: p.actions.map((a, i) => ({
      label: a.label,
      ev: a.ev !== null && bb > 0 ? `${signed(a.ev / bb, 1)}bb` : null,
      best: clear && played[i]! && a.ev === best,
      pct: share_pct(a.freq ?? 0),
      played: played[i]!,
    })),
    note: clear
      ? { text: "Clear best action — the EV gap is decisive.", clear: true }
      : indifferent
        ? { text: "Actions nearly indifferent — any listed play is fine.", clear: false }
        : null,
    quality: exact ? `Solved to ${pot_pct_text(quality.pct)}% of the pot.` : null,
    footer: !exact
      ? `Close to GTO — stopped at the time limit, ${pot_pct_text(quality.pct)}% of the pot from equilibrium. The quick estimate below is the heuristic.`
      : facing !== null
        ? "Exact heads-up GTO — the true call / raise / fold mix at this bet size. This is the authoritative read; the quick estimate below is the MDF / pot-odds heuristic."
        : "Exact heads-up GTO for this checked-to-you spot — the authoritative read. The quick estimate below is the value heuristic (which is what multiway falls back to).",
  };
}

// ---- Multiway badge ------------------------------------------------------------------------

export interface MultiwayBadgeTexts {
  head: string;
  tag: string;
  tone: Tone;
  hover: string;
}

const kHeadsUpBadge: Record<"Solved" | "Close" | "Estimate", Omit<MultiwayBadgeTexts, "head">> = {
  Solved: { tag: "exact GTO", tone: "good", hover: "Heads-up: the MDF / pot-odds math and HU solver are exact." },
  Close: {
    tag: "close to GTO",
    tone: "caution",
    hover: "Heads-up: the solver stopped at the time limit close to GTO — its mix is not exact.",
  },
  Estimate: {
    tag: "quick estimate",
    tone: "caution",
    hover: "Heads-up: no exact solve is shown — the coach uses the quick estimate.",
  },
};

/** The badge over the postflop cards. Heads-up it names what the coach reads by: exact only
 *  under a Solved answer, close under one stopped at the time limit, else the quick estimate
 *  (no answer yet, none for this spot, or one not solved in time). */
export function multiway_badge(opponents: number, quality: SolveQuality["kind"] | null): MultiwayBadgeTexts {
  if (opponents !== 1)
    return {
      head: `${opponents + 1}-way pot`,
      tag: "principled estimate",
      tone: "caution",
      hover: "Multiway: a principled approximation (value bar raised, bluff tax applied) — no exact multiway solve.",
    };
  const by = quality === "Solved" || quality === "Close" ? quality : "Estimate";
  return { head: "Heads-up", ...kHeadsUpBadge[by] };
}

// ---- Defence card --------------------------------------------------------------------------

const pct = (x: number | null): number => share_pct(x ?? 0);

export interface DefenceTexts {
  verdict: string;
  tone: Tone;
  header: string;
  eq: number;
  need: number;
  paragraph: string;
  semi: { head: string; text: string; implied: string | null } | null;
}

export function defence_texts(d: DefenceMath, boardLen: number): DefenceTexts {
  const eq = pct(d.hero_equity),
    need = pct(d.pot_odds),
    mdf = pct(d.mdf),
    alpha = pct(d.alpha);
  const margin = pct(d.equity_margin),
    cont = d.should_continue;
  const x = one_decimal(d.value_raise_to_x_bet ?? 0);
  const [verdict, tone]: [string, Tone] =
    cont && d.raise_for_value
      ? [`Raise ~${x}×`, "raise"]
      : d.semi_bluff_raise
        ? [`Semi-bluff ~${x}×`, "caution"]
        : cont
          ? ["Call", "good"]
          : ["Fold", "bad"];
  const ending =
    cont && d.raise_for_value
      ? ` Your ${eq}% beats their value range — raise for value to ~${x}× their bet (charge draws, get called by worse).`
      : cont
        ? ` Your ${eq}% clears the ${need}% price by ${margin} pts — call and bluff-catch.`
        : ` Your ${eq}% is short of the ${need}% price.`;
  let semi: DefenceTexts["semi"] = null;
  if (d.semi_bluff_raise) {
    const draw =
      d.draw_outs > 0
        ? `${draw_text(d.draw_outs, d.flush_outs, d.tainted_outs)} (≈${hit_chance(d.draw_outs, boardLen)}% to hit by the river)`
        : "Strong draw";
    const tail = cont
      ? " often higher-EV than a flat call."
      : " you can't profitably call on direct odds, but the fold equity + outs make a raise +EV.";
    const ibe = d.implied_break_even ?? 0;
    semi = {
      head: `Semi-bluff raise${d.draw_outs > 0 ? ` · ${d.draw_outs} outs` : ""}`,
      text: `${draw}. Raising to ~${x}× their bet adds fold equity to your outs —${tail}`,
      implied: !cont && ibe > 0 ? String(Math.round(ibe)) : null,
    };
  }
  return {
    verdict,
    tone,
    header: `Facing ${two_decimals(d.bet_frac ?? 0)}× pot`,
    eq,
    need,
    semi,
    paragraph: `MDF ${mdf}% — defend at least this share of your range or a bluff prints. Balanced bluffs ≈ ${alpha}%.${ending}`,
  };
}

// ---- Betting card --------------------------------------------------------------------------

// clang-format off
export const kRecommendation: Record<Recommendation, { label: string; tone: Tone }> = {
  ValueBet: { label: "Value bet", tone: "good" },
  ThinValue: { label: "Thin value", tone: "sky" },
  CheckBack: { label: "Check", tone: "caution" },
  CheckGiveUp: { label: "Check / give up", tone: "bad" },
  SemiBluffBet: { label: "Semi-bluff bet", tone: "caution" },
  ProtectionBet: { label: "Protection bet (small)", tone: "teal" },
  Trap: { label: "Trap / check", tone: "raise" },
};
const kTexture: Record<BoardTexture, string> = {
  Dry: "dry",
  Wet: "wet / dynamic",
  Monotone: "monotone",
  Paired: "paired",
};
// clang-format on

export interface BettingTexts {
  label: string;
  tone: Tone;
  header: string;
  eq: number;
  bar: number;
  size: { left: string; right: string } | null;
  semi: string | null;
  river: string | null;
  paragraph: string;
  exploit: { right: string; size: string | null } | null;
}

export function river_balance_text(r: number): string {
  return `${one_decimal(Math.round(((1 - r) / r) * 10) / 10)}:1 value · ~${share_pct(r)}% bluffs`;
}

/**
 * Whether somebody checked to the hero: an opponent still to bet (Active, not all-in) acts
 * before him after the flop, order (seat − button − 1) mod n. Otherwise the hero is first to act.
 */
export function checked_to_hero(
  seats: readonly Pick<SeatView, "seat" | "status" | "is_hero">[],
  button: number,
): boolean {
  const n = seats.length;
  const order = (seat: number) => (((seat - button - 1) % n) + n) % n;
  const hero = seats.find((s) => s.is_hero);
  if (!hero || n === 0) return false;
  return seats.some((s) => !s.is_hero && s.status === "Active" && order(s.seat) < order(hero.seat));
}

export function betting_texts(
  b: BettingAdvice,
  exploit: BettingExploit | null,
  boardLen: number,
  checkedTo = true,
): BettingTexts {
  const eq = pct(b.hero_equity),
    bar = pct(b.value_threshold),
    fold = pct(b.bluff_per_player_fold);
  const n = b.opponents,
    r = b.river_bluff_fraction ?? 0;
  const { label, tone } = kRecommendation[b.recommend];
  const sized = b.recommend === "ValueBet" || b.recommend === "ThinValue" || b.recommend === "SemiBluffBet";
  const semi =
    b.recommend === "SemiBluffBet"
      ? `${b.draw_outs > 0 ? `${draw_text(b.draw_outs, b.flush_outs, b.tainted_outs)} (≈${hit_chance(b.draw_outs, boardLen)}% by the river)` : "Strong draw"} — bet as a semi-bluff: fold equity now, plus your outs if called. Better than checking and playing passively.`
      : null;
  const xsized = exploit !== null && (exploit.recommend === "ValueBet" || exploit.recommend === "ThinValue");
  return {
    label,
    tone,
    eq,
    bar,
    semi,
    header: `${checkedTo ? "Checked to you" : "First to act"} · ${n + 1}-way`,
    size: sized
      ? { left: `GTO size · ${kTexture[b.texture]} board`, right: `~${pct(b.suggested_size_frac)}% pot` }
      : null,
    river: r > 0 ? river_balance_text(r) : null,
    paragraph:
      n >= 2
        ? `${n + 1}-way: value bar rises to ${bar}%. A bluff needs EACH opponent to fold ~${fold}% — multiway bluffs rarely pay, so bet for value or check.`
        : `Heads-up: value bet from ${bar}% equity. A 2/3-pot bluff needs ~${fold}% folds to break even.`,
    exploit:
      exploit === null
        ? null
        : {
            right: `${kRecommendation[exploit.recommend].label} · bar ${pct(exploit.adjusted_value_threshold)}%`,
            size: xsized
              ? `Size ~${pct(exploit.adjusted_size_frac)}% pot · bluffs ×${one_decimal(exploit.bluff_freq_mult ?? 0)}`
              : null,
          },
  };
}
