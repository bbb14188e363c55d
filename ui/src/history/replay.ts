// A finished hand rebuilt from its record alone: the table at each replay step, the coach's grade
// that belongs to a step, the hand as a lab spot, and the hero's two cards as a hand class.
import type { Action, ActionRecord, Card, DecisionRecord, HandRecord, Street } from "../commands/types";
import { chip_net, loss_figure, signed_figure, type SignedFigure } from "../format/numbers";
import { chip_text, kRankValue, rank_text, seat_position_label } from "../format/text";
import type { LabSpec } from "../lab/labSpec";
import { hand_result_line } from "../table/texts";

/** "A10s", "KQo", "1010"; "—" without cards. */
export function hand_label(cards: readonly [Card, Card] | null | undefined): string {
  if (!cards) return "—";
  const [a, b] = cards;
  if (a.rank === b.rank) return rank_text(a.rank) + rank_text(b.rank);
  const [hi, lo] = kRankValue[a.rank] > kRankValue[b.rank] ? [a, b] : [b, a];
  return rank_text(hi.rank) + rank_text(lo.rank) + (a.suit === b.suit ? "s" : "o");
}

export interface ReplaySeat {
  committed: number;
  folded: boolean;
  allIn: boolean;
  stack: number;
}
export interface ReplaySnapshot {
  seats: ReplaySeat[];
  pot: number;
  stage: Street;
  actingSeat: number | null;
  boardShown: number;
}

const kBoardForStage: Partial<Record<Street, number>> = { Flop: 3, Turn: 4, River: 5, Showdown: 5, Complete: 5 };

/** The seats that post the blinds and the straddle (straddle null without one). */
export function forced_seats(r: HandRecord): { sb: number; bb: number; straddle: number | null } {
  const n = r.stacks.length;
  const sb = n === 2 ? r.button : (r.button + 1) % n;
  const bb = n === 2 ? (r.button + 1) % n : (r.button + 2) % n;
  const straddle = r.straddle && n >= 3 ? (bb + 1) % n : null;
  return { sb, bb, straddle };
}

/** The table after the first k recorded actions (step 0: the forced bets only). */
export function replay_snapshot(r: HandRecord, k: number): ReplaySnapshot {
  const seats: ReplaySeat[] = r.stacks.map((stack) => ({ committed: 0, folded: false, allIn: false, stack }));
  // Posts what the seat can cover; returns the chips actually put in.
  const post = (i: number, amount: number): number => {
    const s = seats[i]!;
    const paid = Math.max(0, Math.min(amount, s.stack));
    s.committed += paid;
    s.stack -= paid;
    if (s.stack <= 0) s.allIn = true;
    return paid;
  };

  // Forced bets, in the engine's order: the big blind's ante first (from its stack, not its
  // street commitment), then the blinds, the big blind from what the ante left. The step-0 pot
  // counts what was actually posted, so a short big blind shows no chips it never had, and the
  // bet to match is the largest blind posted, as the engine's current bet is.
  const { sb, bb, straddle } = forced_seats(r);
  let forced = 0;
  if (r.ante > 0) {
    const s = seats[bb]!;
    const paid = Math.max(0, Math.min(r.ante, s.stack));
    s.stack -= paid;
    if (s.stack <= 0) s.allIn = true;
    forced += paid;
  }
  forced += post(sb, r.small_blind) + post(bb, r.big_blind);
  if (straddle !== null) forced += post(straddle, 2 * r.big_blind);
  let toMatch = Math.max(...seats.map((s) => s.committed));
  let street: Street = "Preflop";

  const applied = Math.max(0, Math.min(k, r.actions.length));
  for (let i = 0; i < applied; i++) {
    const a = r.actions[i]!;
    if (a.stage !== street) {
      for (const s of seats) s.committed = 0;
      toMatch = 0;
      street = a.stage;
    }
    const seat = seats[a.seat];
    if (!seat) continue;
    switch (a.action.kind) {
      case "Fold":
        seat.folded = true;
        break;
      case "Check":
        break;
      case "Call":
        post(a.seat, toMatch - seat.committed);
        break;
      case "Bet":
      case "Raise":
        post(a.seat, a.action.to - seat.committed);
        toMatch = a.action.to;
        break;
    }
  }

  const last = applied > 0 ? r.actions[applied - 1]! : null;
  const stage: Street = last ? last.stage : "Preflop";
  const boardShown = k >= r.actions.length ? r.board.length : Math.min(r.board.length, kBoardForStage[stage] ?? 0);
  return {
    seats,
    pot: last ? last.pot_after : forced,
    stage,
    actingSeat: k < r.actions.length ? r.actions[k]!.seat : null,
    boardShown,
  };
}

/** The hero's graded decision made at step k, or null. */
export function hero_decision_at_step(r: HandRecord, k: number): DecisionRecord | null {
  if (k <= 0 || k > r.actions.length) return null;
  const last = r.actions[k - 1]!;
  if (last.seat !== r.hero_seat) return null;
  const nth = r.actions.slice(0, k).filter((a) => a.seat === r.hero_seat && a.stage === last.stage).length;
  return r.decisions.filter((d) => d.street === last.stage)[nth - 1] ?? null;
}

/** The lab's start arguments for this exact spot: every hole card and the whole board kept. */
export function lab_spec_from_hand(r: HandRecord): LabSpec {
  return {
    config: {
      num_seats: r.stacks.length,
      small_blind: r.small_blind,
      big_blind: r.big_blind,
      ante: r.ante,
      starting_stack: Math.max(...r.stacks, 100 * r.big_blind),
      straddle: r.straddle ?? false,
      rake_bps: r.rake_bps ?? 0,
      rake_cap: r.rake_cap ?? 0,
    },
    heroSeat: r.hero_seat,
    button: r.button,
    stacks: [...r.stacks],
    deal: {
      holes: r.holes.map((h) => (h ? [{ ...h[0] }, { ...h[1] }] : null)),
      board: r.board.map((c) => ({ ...c })),
    },
  };
}

/** The part of the largest commitment that no other seat reached, and whose it is: at hand end
 *  the chips that went back to that seat. The table reckons it the same way, over each seat's
 *  chips in for the whole hand, a big blind's ante included: a big blind whose ante nobody
 *  matched gets that level back. Null when the largest commitment is shared or a folded seat's. */
export function uncalled_bet(
  put: readonly number[],
  folded: readonly boolean[],
): { seat: number; amount: number } | null {
  const top = Math.max(0, ...put);
  const seat = put.indexOf(top);
  if (top === 0 || folded[seat] || put.some((p, j) => j !== seat && p === top)) return null;
  return { seat, amount: top - Math.max(0, ...put.filter((_, j) => j !== seat)) };
}

/** The table after the last action, before the pots were paid; every chip each seat put in over
 *  the hand (the ante included); and the uncalled part of it. */
function hand_chips(r: HandRecord) {
  const end = replay_snapshot(r, r.actions.length);
  const put = r.stacks.map((start, i) => start - (end.seats[i]?.stack ?? start));
  const back = uncalled_bet(
    put,
    end.seats.map((s) => s.folded),
  );
  return { end, put, back };
}

/** The hand once it is over, as its table showed it: the pots paid (every stack its start plus
 *  its net), the uncalled chips off the pot and off their seat's bet, no bets left in front of
 *  anybody after a showdown, and a seat the uncalled chips came back to no longer all in. */
export function hand_end_snapshot(r: HandRecord): ReplaySnapshot {
  const { end, put, back } = hand_chips(r);
  const showdown = end.seats.filter((s) => !s.folded).length >= 2;
  const seats = end.seats.map((s, i) => {
    const stack = (r.stacks[i] ?? 0) + (r.net[i] ?? 0);
    if (i !== back?.seat) return { ...s, committed: showdown ? 0 : s.committed, stack };
    return {
      ...s,
      committed: showdown ? 0 : s.committed - Math.min(s.committed, back.amount),
      stack,
      allIn: s.allIn && stack <= 0,
    };
  });
  const pot = put.reduce((sum, p) => sum + p, 0) - (back?.amount ?? 0);
  return { ...end, seats, pot };
}

/** The uncalled chips that went back to their seat when the hand ended (0 when none did). */
export const returned_chips = (r: HandRecord): number => hand_chips(r).back?.amount ?? 0;

/** The table the replayer draws at step k: the hand's end at its last step. */
export const shown_snapshot = (r: HandRecord, k: number): ReplaySnapshot =>
  k >= r.actions.length ? hand_end_snapshot(r) : replay_snapshot(r, k);

/** What each seat took from the pot: its net result plus every chip it put in, less the
 *  uncalled chips that only came back to it. */
export function pot_winnings(r: HandRecord): number[] {
  const { put, back } = hand_chips(r);
  return put.map((p, i) => (r.net[i] ?? 0) + p - (i === back?.seat ? back.amount : 0));
}

/** The hand's result as the lab writes it: "Seat 1 wins 150 · You win 150"; null without a winner. */
export const hand_result_text = (r: HandRecord): string | null => hand_result_line(pot_winnings(r), r.hero_seat);

// ---- Texts of the drawer and the replayer --------------------------------------------------

export const hands_count_text = (n: number): string => `${n} hand${n === 1 ? "" : "s"} · click to replay`;
export const kNoHandsText =
  "No completed hands yet. Play a hand or two and each one lands here for step-by-step review.";
export const kBlindsPostedText = "Blinds posted — step forward to play the hand.";
export const kSendHint = "Re-open this exact spot in the Situation Lab — all holes + runout preserved.";
export const kRevealTooltip = "Show every seat's hole cards, not just the honest showdown reveals";

export const hero_position = (r: HandRecord): string => seat_position_label(r.hero_seat, r.button, r.stacks.length);

/** Newest first. */
export const sorted_hands = (hands: readonly HandRecord[]): HandRecord[] =>
  [...hands].sort((a, b) => b.hand_number - a.hand_number);

/** "Mistake", "2 mistakes", or null without mistakes. */
export function mistakes_badge(r: HandRecord): string | null {
  const m = r.decisions.filter((d) => d.verdict === "Mistake").length;
  return m === 0 ? null : m === 1 ? "Mistake" : `${m} mistakes`;
}

/** The hero's net in the list: "+24", "−1.5k" or "0", with its tone and tooltip. */
export function hand_net(r: HandRecord): { text: string; tone: SignedFigure["tone"]; title: string } {
  const net = r.net[r.hero_seat] ?? 0;
  return {
    text: chip_net(net, chip_text),
    tone: signed_figure(net).tone,
    title: `${hand_label(r.holes[r.hero_seat])} · net ${chip_net(net)} chips`,
  };
}

export function action_text(a: Action): string {
  switch (a.kind) {
    case "Fold":
    case "Check":
    case "Call":
      return a.kind;
    case "Bet":
      return `Bet ${a.to}`;
    case "Raise":
      return `Raise to ${a.to}`;
  }
}

/** The last applied action: who, position, what, and the pot after it. After the hand's last
 *  action the table shows the pot without the uncalled chips, so the line says what came back
 *  ("· 74 returned"): the pot it names less those chips is the pot on the table. */
export function last_action_parts(
  r: HandRecord,
  a: ActionRecord,
): { who: string; position: string; action: string; pot: string; returned: string | null } {
  const back = a === r.actions.at(-1) ? returned_chips(r) : 0;
  return {
    who: a.seat === r.hero_seat ? "You" : `Seat ${a.seat + 1}`,
    position: seat_position_label(a.seat, r.button, r.stacks.length),
    action: action_text(a.action),
    pot: `pot ${chip_text(a.pot_after)}`,
    returned: back > 0 ? `· ${chip_text(back)} returned` : null,
  };
}

export const kVerdictBadge: Record<string, { text: string; tone: "emerald" | "sky" | "rose" }> = {
  Optimal: { text: "Optimal", tone: "emerald" },
  InRange: { text: "In range", tone: "sky" },
  Mistake: { text: "Mistake", tone: "rose" },
};

/** "−1.2bb" when the decision lost EV (as shown, one decimal), else null. */
export function ev_loss_text(d: DecisionRecord): string | null {
  const f = loss_figure(d.ev_lost_bb ?? 0);
  return f.sign < 0 ? `${f.text}bb` : null;
}
