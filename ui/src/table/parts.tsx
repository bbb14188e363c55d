// Pieces both table screens share: header buttons, the box under the table, the empty slots the
// coaching screens fill.
import { useEffect, type ReactNode } from "react";
import { ActionBar } from "../actionbar/ActionBar";
import type { Action, GameView } from "../commands/types";
import { auto_toggle_text, kTooltips, types_toggle_text } from "./texts";

export interface TableFlags {
  revealTypes: boolean;
  autoAdvance: boolean;
  setRevealTypes: (on: boolean) => void;
  setAutoAdvance: (on: boolean) => void;
}

export function HeaderButton({ children, onClick, title, active }: { children: ReactNode; onClick: () => void; title?: string; active?: boolean }) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      className={`rounded-lg border px-3 py-1.5 text-xs font-semibold whitespace-nowrap ${active ? "border-primary/60 text-primary" : "border-line text-ink hover:bg-line/40"}`}
    >
      {children}
    </button>
  );
}

/** The "Types: " and "Auto: " toggles of both tables. */
export function TableToggles({ flags }: { flags: TableFlags }) {
  return (
    <>
      <HeaderButton title={kTooltips.types} active={flags.revealTypes} onClick={() => flags.setRevealTypes(!flags.revealTypes)}>
        {types_toggle_text(flags.revealTypes)}
      </HeaderButton>
      <HeaderButton title={kTooltips.auto} active={flags.autoAdvance} onClick={() => flags.setAutoAdvance(!flags.autoAdvance)}>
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
  /** Shown instead of everything else (the tournament's finish). */
  over?: ReactNode;
}

/** Under the table, the first that applies: the action bar, "Next hand →", the waiting line. */
export function PlayArea({ view, busy, act, next, recommended, exact = false, over }: PlayAreaProps) {
  return (
    <div className="mx-auto flex min-h-[150px] w-full max-w-[42rem] shrink-0 items-center justify-center">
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
    <button type="button" onClick={onClick} className="rounded-xl bg-primary px-8 py-3 text-base font-bold text-ink-dark shadow-lg hover:brightness-110">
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

/** The table and what is under it, with the coach column's place at the right (the coach panels fill it). */
export function TableBody({ children, coach }: { children: ReactNode; coach?: ReactNode }) {
  return (
    <div className="flex min-h-0 flex-1">
      <main className="flex min-w-0 flex-1 flex-col justify-center-safe gap-3 overflow-y-auto px-6 py-4">{children}</main>
      <aside data-slot="coach" className="hidden w-80 shrink-0 overflow-y-auto border-l border-line lg:block">
        {coach}
      </aside>
    </div>
  );
}

/** A drawer's frame over the dimmed, blurred table; Escape and a click outside close it. */
export function Overlay({ children, onClose, width, label, escape = true }: { children: ReactNode; onClose: () => void; width: string; label: string; escape?: boolean }) {
  useEffect(() => {
    if (!escape) return;
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose, escape]);
  return (
    <div className="fixed inset-0 z-50 flex justify-end bg-black/50 backdrop-blur-sm" onClick={onClose}>
      <div role="dialog" aria-label={label} className={`h-full w-full ${width} overflow-y-auto border-l border-line bg-panel shadow-2xl`} onClick={(e) => e.stopPropagation()}>
        {children}
      </div>
    </div>
  );
}
