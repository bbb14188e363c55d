// Pieces both table screens share: header buttons, the box under the table, the empty slots the
// coaching screens fill.
import { useEffect, useRef, type CSSProperties, type ReactNode } from "react";
import { ActionBar } from "../actionbar/ActionBar";
import type { Action, GameView } from "../commands/types";
import { useModal } from "../ui/modal";
import { auto_toggle_text, kTooltips, types_toggle_text } from "./texts";

export interface TableFlags {
  revealTypes: boolean;
  autoAdvance: boolean;
  setRevealTypes: (on: boolean) => void;
  setAutoAdvance: (on: boolean) => void;
}

export function HeaderButton({
  children,
  onClick,
  title,
  active,
  width = "",
}: {
  children: ReactNode;
  onClick: () => void;
  title?: string;
  active?: boolean;
  /** A text that changes (a count, a toggle's state) keeps one width, so the buttons beside it stay put. */
  width?: string;
}) {
  const fixed = width && `box-content text-center tabular-nums ${width}`;
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      className={`rounded-lg border px-3 py-1.5 text-xs font-semibold whitespace-nowrap ${fixed} ${active ? "border-primary/60 text-primary" : "border-line text-ink hover:bg-line/40"}`}
    >
      {children}
    </button>
  );
}

/** The "Types: " and "Auto: " toggles of both tables. */
// The widest of each button's texts ("Stats 100%", "Types: Hidden", "Auto: Off") in zero widths
// of the font in use, with a little to spare for fonts whose letters run wider than their digits.
export const kStatsWidth = "w-[9.75ch]";
const kTypesWidth = "w-[12.25ch]";
const kAutoWidth = "w-[7.75ch]";

export function TableToggles({ flags }: { flags: TableFlags }) {
  return (
    <>
      <HeaderButton
        title={kTooltips.types}
        active={flags.revealTypes}
        onClick={() => flags.setRevealTypes(!flags.revealTypes)}
        width={kTypesWidth}
      >
        {types_toggle_text(flags.revealTypes)}
      </HeaderButton>
      <HeaderButton
        title={kTooltips.auto}
        active={flags.autoAdvance}
        onClick={() => flags.setAutoAdvance(!flags.autoAdvance)}
        width={kAutoWidth}
      >
        {auto_toggle_text(flags.autoAdvance)}
      </HeaderButton>
    </>
  );
}

/** The felt: radial gradient inside a rail, inset from the box on every side. */
export function Felt({ inset, rail }: { inset: string; rail: string }) {
  return (
    <div
      className={`absolute rounded-[46%] ${rail}`}
      style={{ inset, background: "radial-gradient(ellipse at center, var(--felt), var(--felt-edge))" }}
    />
  );
}

interface PlayAreaProps {
  view: GameView;
  busy: boolean;
  act: (action: Action) => void;
  next: () => void;
  recommended: Action | null;
  exact?: boolean;
  /** Shown instead of everything else (the tournament's finish), with all the height the table
   *  leaves. */
  over?: ReactNode;
}

/** Under the table, the first that applies: the action bar, "Next hand →", the waiting line.
 *  The box keeps the tallest bar's height whatever it holds, and its content sits at the bottom,
 *  so neither the table above nor the bar's buttons move when the turn changes hands. */
export function PlayArea({ view, busy, act, next, recommended, exact = false, over }: PlayAreaProps) {
  const area = useRef<HTMLDivElement>(null);
  // Whether the player's focus is in here: a button that goes away (the bar after an action) or
  // is disabled in flight drops the focus to the page; it comes back to the bar's first button
  // when the hero acts again, else to the box itself.
  const held = useRef(false);
  const shown = useRef(view);
  useEffect(() => {
    const el = area.current;
    const active = document.activeElement;
    // A new view starts the focus over at the first button, whatever the player acted with.
    const fresh = shown.current !== view && active !== null && el?.contains(active);
    shown.current = view;
    if (!el || !held.current || (!fresh && active !== null && active !== document.body && active !== el)) return;
    const first = el.querySelector<HTMLButtonElement>("button:not(:disabled)");
    (first ?? el).focus({ preventScroll: true });
  });
  return (
    <div
      ref={area}
      tabIndex={-1}
      onFocus={() => (held.current = true)}
      onBlur={(e) => {
        if (e.relatedTarget !== null && !area.current?.contains(e.relatedTarget)) held.current = false;
      }}
      data-testid="play-area"
      className={`mx-auto flex w-full max-w-[42rem] shrink-0 flex-col items-center ${over ? "min-h-[var(--play-area)] flex-1 justify-center" : "h-[var(--play-area)] justify-end"} outline-none`}
    >
      {over ??
        (view.hero_to_act && view.legal ? (
          <ActionBar
            legal={view.legal}
            pot={view.total_pot}
            bb={view.big_blind}
            currentBet={view.current_bet}
            preflop={view.board.length === 0}
            onAction={act}
            recommended={recommended}
            disabled={busy}
            exact={exact}
          />
        ) : view.hand_complete ? (
          <NextHandButton onClick={next} />
        ) : (
          <OpponentsActing />
        ))}
    </div>
  );
}

export function NextHandButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="rounded-xl bg-primary px-8 py-3 text-base font-bold text-ink-dark shadow-lg hover:brightness-110"
    >
      Next hand →
    </button>
  );
}

export const OpponentsActing = () => <p className="text-sm text-muted">Opponents acting…</p>;

export const ExitButton = ({ onExit, title }: { onExit: () => void; title?: string }) => (
  <HeaderButton title={title} onClick={onExit}>
    Exit
  </HeaderButton>
);

/** The column's height less its gap and the box under the table: the most the table may take.
 *  The column is a size container, so this is what it really holds, whatever sits above it (the
 *  tournament's two-line header, a band over the screen). */
export const kTableRoom = "(100cqh - 0.75rem - var(--play-area, 13.5rem))";

/** The table and what is under it, with the coach column's place at the right (the coach panels fill it).
 *  `area` is the fixed height of the box under the table (`--play-area`), which the table's size
 *  leaves room for (`kTableRoom`): whatever the box holds, the table keeps its place. */
export function TableBody({
  children,
  coach,
  area = "13.5rem",
  snug = false,
}: {
  children: ReactNode;
  coach?: ReactNode;
  area?: string;
  /** Half the air above and below (the tournament's finish, whose review wants the height). */
  snug?: boolean;
}) {
  return (
    <div className="flex min-h-0 flex-1">
      <main
        className={`@container-size flex min-w-0 flex-1 flex-col justify-center-safe gap-3 overflow-y-auto px-6 ${snug ? "py-2" : "py-4"}`}
        style={{ "--play-area": area } as CSSProperties}
      >
        {children}
      </main>
      <aside data-slot="coach" className="hidden w-80 shrink-0 overflow-y-auto border-l border-line lg:block">
        {coach}
      </aside>
    </div>
  );
}

/** A drawer's frame over the dimmed, blurred table, modal (the table behind is inert and the
 *  focus comes back to the opener); Escape and a click outside close it. */
export function Overlay({
  children,
  onClose,
  width,
  label,
  escape = true,
}: {
  children: ReactNode;
  onClose: () => void;
  width: string;
  label: string;
  escape?: boolean;
}) {
  const dialog = useRef<HTMLDivElement>(null);
  useModal(dialog);
  useEffect(() => {
    if (!escape) return;
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose, escape]);
  return (
    <div className="fixed inset-0 z-50 flex justify-end bg-black/50 backdrop-blur-sm" onClick={onClose}>
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        className={`h-full w-full ${width} overflow-y-auto border-l border-line bg-panel shadow-2xl outline-none`}
        onClick={(e) => e.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}
