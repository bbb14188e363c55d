import { useEffect, useRef } from "react";
import { useModal } from "../ui/modal";
import type { Card, Rank, Suit } from "../commands/types";
import { card_key, is_red_suit, rank_text, suit_symbol } from "../format/text";

const kPickerSuits: Suit[] = ["Spades", "Hearts", "Diamonds", "Clubs"];
const kPickerRanks: Rank[] = [
  "Ace",
  "King",
  "Queen",
  "Jack",
  "Ten",
  "Nine",
  "Eight",
  "Seven",
  "Six",
  "Five",
  "Four",
  "Three",
  "Two",
];

interface Props {
  title: string;
  used: ReadonlySet<string>;
  onPick: (card: Card) => void;
  onClose: () => void;
  onClear?: () => void;
}

/** A modal chooser of the 52 cards; cards already used elsewhere are disabled. */
export function CardPicker({ title, used, onPick, onClose, onClear }: Props) {
  const dialog = useRef<HTMLDivElement>(null);
  useModal(dialog);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  return (
    <div
      data-testid="card-picker-backdrop"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 backdrop-blur-sm"
      onClick={onClose}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        className="outline-none rounded-2xl border border-line bg-panel p-5 shadow-2xl"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="mb-4 flex items-center gap-2">
          <h3 className="mr-auto text-sm font-semibold">{title}</h3>
          {onClear && (
            <button
              type="button"
              className="rounded-md border border-line px-2 py-1 text-xs"
              onClick={() => {
                onClear();
                onClose();
              }}
            >
              Clear slot
            </button>
          )}
          <button
            type="button"
            title="Close (Esc)"
            className="rounded-md bg-primary px-2 py-1 text-xs font-semibold text-ink-dark"
            onClick={onClose}
          >
            Done
          </button>
        </div>
        <div className="flex flex-col gap-1.5">
          {kPickerSuits.map((suit) => (
            <div key={suit} className="flex gap-1.5">
              {kPickerRanks.map((rank) => {
                const card = { rank, suit };
                const taken = used.has(card_key(card));
                return (
                  <button
                    key={rank}
                    type="button"
                    disabled={taken}
                    aria-label={card_key(card)}
                    onClick={() => {
                      onPick(card);
                      onClose();
                    }}
                    className="flex h-10 w-8 flex-col items-center justify-center rounded bg-white text-xs font-bold leading-none disabled:opacity-25"
                    style={{ color: is_red_suit(suit) ? "var(--suit-red)" : "var(--suit-black)" }}
                  >
                    <span>{rank_text(rank)}</span>
                    <span>{suit_symbol(suit)}</span>
                  </button>
                );
              })}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
