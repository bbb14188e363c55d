import { useEffect, useState } from "react";
import type { Action, LegalActions } from "../commands/types";
import {
  amount_text,
  clamp_size,
  default_size,
  gto_size,
  kGtoSizeTooltip,
  kPlayGtoTooltip,
  left_size,
  play_gto_text,
  presets,
  raise_word,
  size_bb_text,
  sized_action,
  sizing_enabled,
  typed_size,
  type Spot,
} from "./sizing";

interface Props {
  legal: LegalActions;
  pot: number;
  bb: number;
  currentBet: number;
  preflop: boolean;
  onAction: (action: Action) => void;
  recommended: Action | null;
  disabled?: boolean;
  exact?: boolean;
}

/** The hero's input: size chooser, "Play GTO", and Fold / Check or Call / Bet or Raise. */
export function ActionBar({
  legal,
  pot,
  bb,
  currentBet,
  preflop,
  onAction,
  recommended,
  disabled = false,
  exact = false,
}: Props) {
  const spot: Spot = { legal, pot, bb, currentBet, preflop };
  const [size, setSize] = useState(() => default_size(spot));
  // The field's own text while the user types in it; null shows the size.
  const [typing, setTyping] = useState<string | null>(null);
  // The hovered or focused control's help text, shown above the bar: a native tooltip would open
  // over the buttons below the pointer and take the next click.
  const [tip, setTip] = useState<string | null>(null);
  const tipFor = (text: string) => ({
    "aria-describedby": tip === text ? "action-bar-tip" : undefined,
    onMouseEnter: () => setTip(text),
    onMouseLeave: () => setTip(null),
    onFocus: () => setTip(text),
    onBlur: () => setTip(null),
  });

  // Reset to the default on any change of the six inputs it depends on.
  const { min_raise_to: min, max_raise_to: max, seat } = legal;
  useEffect(() => {
    setSize(default_size({ legal, pot, bb, currentBet, preflop }));
    setTyping(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [min, max, seat, preflop, currentBet, bb]);

  const word = raise_word(legal);
  const sizing = !disabled && sizing_enabled(legal);
  const gto = gto_size(recommended);
  const amount = (x: number) => amount_text(x, exact);

  return (
    <div
      data-testid="action-bar"
      className="relative flex w-full flex-col gap-2.5 rounded-2xl border border-line bg-panel/90 p-3 shadow-lg"
    >
      {tip !== null && (
        <div
          id="action-bar-tip"
          role="tooltip"
          className="pointer-events-none absolute right-3 bottom-full left-3 z-50 mb-2 rounded-lg border border-line bg-panel px-3 py-2 text-xs text-ink shadow-xl"
        >
          {tip}
        </div>
      )}
      {legal.can_raise && (
        <div className="flex flex-col gap-2">
          <div className="flex items-center gap-2 text-sm">
            <span className="mr-auto font-semibold">{`${word} to`}</span>
            <input
              type="number"
              aria-label={`${word} to`}
              min={min}
              max={max}
              disabled={!sizing}
              value={typing ?? String(size)}
              onChange={(e) => {
                setTyping(e.target.value);
                setSize(typed_size(e.target.value, legal));
              }}
              onBlur={(e) => {
                setSize(left_size(e.target.value, legal));
                setTyping(null);
              }}
              className="w-24 rounded-md border border-line bg-canvas px-2 py-1 text-right tabular-nums disabled:opacity-50"
            />
            <span data-testid="size-bb" className="w-14 text-right text-xs text-muted tabular-nums">
              {size_bb_text(size, bb)}
            </span>
          </div>
          <input
            type="range"
            aria-label="Size"
            min={min}
            max={max}
            step={1}
            value={size}
            disabled={!sizing}
            onChange={(e) => {
              setTyping(null);
              setSize(Number(e.target.value));
            }}
            className="accent-[var(--action-raise)] disabled:opacity-50"
          />
          <div className="flex flex-wrap gap-1.5">
            {presets(spot).map((p) => (
              <SmallButton
                key={p.label}
                disabled={!sizing}
                onClick={() => {
                  setTyping(null);
                  setSize(clamp_size(p.amount, legal));
                }}
              >
                {p.label}
              </SmallButton>
            ))}
            <SmallButton
              disabled={disabled || !legal.can_raise}
              onClick={() => {
                setTyping(null);
                setSize(max);
              }}
            >
              All-in
            </SmallButton>
            {gto !== null && (
              <SmallButton
                amber
                tip={tipFor(kGtoSizeTooltip)}
                disabled={!sizing}
                onClick={() => {
                  setTyping(null);
                  setSize(clamp_size(gto, legal));
                }}
              >
                GTO
              </SmallButton>
            )}
          </div>
        </div>
      )}
      {recommended && (
        <button
          type="button"
          {...tipFor(kPlayGtoTooltip)}
          disabled={disabled}
          onClick={() => onAction(recommended)}
          className="w-full rounded-lg border border-caution/60 bg-caution/15 py-2 text-sm font-semibold text-caution hover:bg-caution/25 disabled:opacity-50"
        >
          <span>★</span> <span>Play GTO</span> <span>{`· ${play_gto_text(recommended, legal, exact)}`}</span>
        </button>
      )}
      <div className="flex gap-2">
        {legal.can_fold && (
          <BigButton color="var(--action-fold)" disabled={disabled} onClick={() => onAction({ kind: "Fold" })}>
            Fold
          </BigButton>
        )}
        {legal.can_check ? (
          <BigButton color="var(--action-call)" disabled={disabled} onClick={() => onAction({ kind: "Check" })}>
            Check
          </BigButton>
        ) : (
          <BigButton
            color="var(--action-call)"
            disabled={disabled || !legal.can_call}
            onClick={() => onAction({ kind: "Call" })}
          >
            {`Call ${amount(legal.call_amount)}`}
          </BigButton>
        )}
        {legal.can_raise && (
          <BigButton
            color="var(--action-raise)"
            disabled={disabled}
            onClick={() => onAction(sized_action(size, legal))}
          >
            {`${word} ${amount(size)}`}
          </BigButton>
        )}
      </div>
    </div>
  );
}

function SmallButton({
  children,
  onClick,
  disabled,
  amber,
  tip,
}: {
  children: string;
  onClick: () => void;
  disabled: boolean;
  amber?: boolean;
  tip?: object;
}) {
  return (
    <button
      type="button"
      {...tip}
      disabled={disabled}
      onClick={onClick}
      className={`rounded-md border px-2.5 py-1 text-xs font-semibold disabled:opacity-40 ${amber ? "border-caution/60 text-caution" : "border-line text-ink hover:bg-line/50"}`}
    >
      {children}
    </button>
  );
}

function BigButton({
  children,
  onClick,
  disabled,
  color,
}: {
  children: string;
  onClick: () => void;
  disabled: boolean;
  color: string;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="flex-1 rounded-lg py-2.5 text-sm font-bold text-white shadow hover:brightness-110 disabled:opacity-50"
      style={{ background: color }}
    >
      {children}
    </button>
  );
}
