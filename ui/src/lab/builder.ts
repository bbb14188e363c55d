// The lab builder's form: its state, the seat-count resizing, the checks and the set-up it sends.
import type { Card } from "../commands/types";
import { card_key, rank_text, suit_symbol } from "../format/text";
import type { LabSpec } from "./labSpec";

export type Slot = Card | null;
export type SlotRef = { kind: "hole"; seat: number; k: 0 | 1 } | { kind: "board"; i: number };

export interface LabForm {
  n: number;
  sb: number;
  bb: number;
  ante: number;
  button: number;
  hero: number;
  /** As typed; a negative value stays here and counts as no chips. */
  stacks: number[];
  holes: [Slot, Slot][];
  board: Slot[];
}

export const kBoardLabels = ["Flop", "Flop", "Flop", "Turn", "River"] as const;

/** The form from the last started set-up, or the defaults; resized once, as on every seat change. */
export function initial_form(spec: LabSpec | null): LabForm {
  const form: LabForm = spec
    ? {
        n: spec.config.num_seats,
        sb: spec.config.small_blind,
        bb: spec.config.big_blind,
        ante: spec.config.ante,
        button: spec.button,
        hero: spec.heroSeat,
        stacks: [...spec.stacks],
        holes: spec.deal.holes.map((h) => (h ? [h[0], h[1]] : [null, null])),
        board: [0, 1, 2, 3, 4].map((i) => spec.deal.board[i] ?? null),
      }
    : {
        n: 6,
        sb: 1,
        bb: 2,
        ante: 0,
        button: 0,
        hero: 2 % 6,
        stacks: Array(6).fill(200),
        holes: Array.from({ length: 6 }, () => [null, null]),
        board: [null, null, null, null, null],
      };
  return resize(form, form.n);
}

/** Cuts or extends the seats to n; new seats get 100 big blinds and no cards. */
export function resize(f: LabForm, n: number): LabForm {
  const stacks = f.stacks.slice(0, n);
  while (stacks.length < n) stacks.push(100 * f.bb);
  const holes = f.holes.slice(0, n).map((h) => [h[0], h[1]] as [Slot, Slot]);
  while (holes.length < n) holes.push([null, null]);
  return { ...f, n, stacks, holes, button: Math.min(f.button, n - 1), hero: Math.min(f.hero, n - 1) };
}

/** A blind or ante field: empty, zero, not a number or below the minimum gives the minimum. */
export function sanitize_amount(text: string, min: number): number {
  const v = Number(text);
  if (text.trim() === "" || !Number.isFinite(v) || v === 0 || v < min) return min;
  return v;
}

/** A stack field: empty or not a number is 0; a negative value is kept as typed. */
export function sanitize_stack(text: string): number {
  const v = Number(text);
  return text.trim() === "" || !Number.isFinite(v) ? 0 : v;
}

export function card_text(c: Card): string {
  return `${rank_text(c.rank)}${suit_symbol(c.suit)}`;
}

export function slot_card(f: LabForm, r: SlotRef): Slot {
  return r.kind === "hole" ? f.holes[r.seat]![r.k] : f.board[r.i]!;
}

/** Every card in a slot except the one being edited. */
export function used_cards(f: LabForm, editing: SlotRef | null): Set<string> {
  const used = new Set<string>();
  f.holes.forEach((h, seat) =>
    h.forEach((c, k) => {
      if (c && !(editing?.kind === "hole" && editing.seat === seat && editing.k === k)) used.add(card_key(c));
    }),
  );
  f.board.forEach((c, i) => {
    if (c && !(editing?.kind === "board" && editing.i === i)) used.add(card_key(c));
  });
  return used;
}

/** Board slot i opens only after slot i − 1 holds a card. */
export function board_slot_open(f: LabForm, i: number): boolean {
  return i === 0 || f.board[i - 1] !== null;
}

/** Sets or clears a slot; clearing a board slot clears every later one too. */
export function set_slot(f: LabForm, r: SlotRef, card: Slot): LabForm {
  if (r.kind === "hole") {
    const holes = f.holes.map((h, s) => (s === r.seat ? (r.k === 0 ? [card, h[1]] : [h[0], card]) : h) as [Slot, Slot]);
    return { ...f, holes };
  }
  const board = f.board.map((c, i) => (i === r.i ? card : card === null && i > r.i ? null : c));
  return { ...f, board };
}

export function picker_title(r: SlotRef): string {
  return r.kind === "hole" ? `Seat ${r.seat + 1} — card ${r.k + 1}` : `Board — ${kBoardLabels[r.i]} card`;
}

/** The first failing check's text, in the fixed order; null when the spot can start. */
export function lab_check(f: LabForm): string | null {
  for (let s = 0; s < f.n; s++) {
    const [a, b] = f.holes[s]!;
    if ((a === null) !== (b === null))
      return `Seat ${s + 1} needs both hole cards or neither — leave both empty to deal it random.`;
  }
  if (!(f.stacks[f.hero]! > 0)) return "The hero seat needs chips.";
  if (f.stacks.filter((x) => x > 0).length < 2) return "At least two seats need chips.";
  const seen = new Set<string>();
  for (const c of [...f.holes.flat(), ...f.board]) {
    if (c === null) continue;
    const key = card_key(c);
    if (seen.has(key)) return `Card ${card_text(c)} is used twice.`;
    seen.add(key);
  }
  return null;
}

/** The start arguments: the board's filled prefix, whole non-negative stacks, no rake or straddle. */
export function lab_spec(f: LabForm): LabSpec {
  const board: Card[] = [];
  for (const c of f.board) {
    if (c === null) break;
    board.push(c);
  }
  const stacks = f.stacks.map((x) => Math.max(0, Math.round(x)));
  return {
    config: {
      num_seats: f.n,
      small_blind: f.sb,
      big_blind: f.bb,
      ante: f.ante,
      starting_stack: Math.max(...stacks, 100 * f.bb),
    },
    heroSeat: f.hero,
    button: f.button,
    stacks,
    deal: { holes: f.holes.map((h) => (h[0] && h[1] ? [h[0], h[1]] : null)), board },
  };
}

/** Seat s on the ring: hero at the bottom centre, the others clockwise; percent of the box. */
export function ring_point(s: number, hero: number, n: number): { left: number; top: number } {
  const theta = Math.PI / 2 + (2 * Math.PI * ((s - hero + n) % n)) / n;
  return { left: 50 + 42 * Math.cos(theta), top: 50 + 40 * Math.sin(theta) };
}

export function bb_text(stack: number, bb: number): string {
  return `${(stack / bb).toFixed(0)}bb`;
}
