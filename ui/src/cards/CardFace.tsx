import { motion } from "motion/react";
import type { Card } from "../commands/types";
import { card_key, is_red_suit, rank_text, suit_symbol } from "../format/text";

export type CardSize = "sm" | "md" | "lg";

const kBox: Record<CardSize, string> = {
  sm: "h-12 w-9 text-sm",
  md: "h-16 w-12 text-lg",
  lg: "h-24 w-18 text-3xl",
};

// The same sizes in em of the surrounding font (the table, which shrinks as one piece; a small
// card's text stops at 11 px); the text
// size sits on the inner span so the box's em stays the surrounding one.
const kBoxEm: Record<CardSize, { box: string; text: string }> = {
  sm: { box: "h-[3em] w-[2.25em]", text: "text-[length:max(11px,0.875em)]" },
  md: { box: "h-[4em] w-[3em]", text: "text-[length:max(11px,1.125em)]" },
  lg: { box: "h-[6em] w-[4.5em]", text: "text-[1.875em]" },
};

const kBack = "repeating-linear-gradient(45deg, oklch(32% 0.06 265) 0 6px, oklch(27% 0.05 265) 6px 12px)";

/** A playing card; face down (or without a card) it shows the striped back. `em` sizes it in
 *  the surrounding font's em instead of rem. */
export function CardFace({
  card,
  faceDown = false,
  size = "md",
  em = false,
}: {
  card: Card | null | undefined;
  faceDown?: boolean;
  size?: CardSize;
  em?: boolean;
}) {
  const box = em ? kBoxEm[size].box : kBox[size];
  if (faceDown || !card) {
    return (
      <div
        data-card="back"
        className={`${box} shrink-0 rounded-md border border-black/40 shadow`}
        style={{ background: kBack }}
      />
    );
  }
  const face = (
    <>
      <span>{rank_text(card.rank)}</span>
      <span style={{ fontSize: "1.15em" }}>{suit_symbol(card.suit)}</span>
    </>
  );
  return (
    <motion.div
      key={card_key(card)}
      data-card={card_key(card)}
      initial={{ opacity: 0, y: 8, scale: 0.96 }}
      animate={{ opacity: 1, y: 0, scale: 1 }}
      transition={{ duration: 0.18, ease: "easeOut" }}
      className={`${box} flex shrink-0 flex-col items-center justify-center rounded-md bg-white font-bold leading-none shadow`}
      style={{ color: is_red_suit(card.suit) ? "var(--suit-red)" : "var(--suit-black)" }}
    >
      {em ? <span className={`${kBoxEm[size].text} flex flex-col items-center`}>{face}</span> : face}
    </motion.div>
  );
}

/** A small white label of rank and suit (lists); without a card a striped back. */
export function CardChip({ card }: { card: Card | null }) {
  if (!card)
    return (
      <span data-card="back" className="inline-block h-5 w-4 rounded-sm align-middle" style={{ background: kBack }} />
    );
  return (
    <span
      data-card={card_key(card)}
      className="inline-flex h-5 min-w-5 items-center justify-center rounded-sm bg-white px-0.5 text-xs font-bold"
      style={{ color: is_red_suit(card.suit) ? "var(--suit-red)" : "var(--suit-black)" }}
    >
      {rank_text(card.rank)}
      {suit_symbol(card.suit)}
    </span>
  );
}
