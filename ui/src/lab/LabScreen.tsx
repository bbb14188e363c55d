import { useCallback, type ReactNode } from "react";
import { ActionBar } from "../actionbar/ActionBar";
import { CoachPanel } from "../coach/CoachPanel";
import { commands, type CommandClient } from "../commands/client";
import type { Action, GameView } from "../commands/types";
import { seat_position_label } from "../format/text";
import { LoadingScreen } from "../loading/LoadingScreen";
import type { LabSpec } from "./labSpec";
import { covering_size, recommended_for } from "../play/solver";
import { useStore } from "../play/store";
import { HeaderButton, TableBody } from "../table/parts";
import { PokerTable } from "../table/PokerTable";
import type { LabController } from "./LabController";
import { client_legal_actions, lab_drawn_view, lab_header_line, lab_result_text, lab_turn } from "./screen";

interface Actions {
  onRerun: () => void;
  onEdit: () => void;
  onDone: () => void;
}

export function ScriptingBar({
  seat,
  button,
  numSeats,
  children,
}: {
  seat: number;
  button: number;
  numSeats: number;
  children: ReactNode;
}) {
  return (
    <div data-testid="scripting-bar" className="w-full rounded-xl border border-raise/70 p-2">
      <p className="mb-1.5 flex items-center gap-2 text-xs">
        <span className="rounded bg-raise/20 px-1.5 py-0.5 font-semibold text-raise">Scripting</span>
        <span>{`Seat ${seat + 1} · ${seat_position_label(seat, button, numSeats)} — choose this opponent's action`}</span>
      </p>
      {children}
    </div>
  );
}

export function LabResultPanel({ view, onRerun, onEdit, onDone }: { view: GameView } & Actions) {
  const shares = lab_result_text(view);
  return (
    <div data-testid="lab-result" className="flex flex-col items-center gap-2">
      <p className="text-base font-semibold">Hand complete</p>
      {shares && (
        <p data-testid="lab-shares" className="text-sm text-emerald">
          {shares}
        </p>
      )}
      <div className="flex gap-2">
        <button
          type="button"
          onClick={onRerun}
          className="rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-ink-dark"
        >
          Re-run spot
        </button>
        <button type="button" onClick={onEdit} className="rounded-lg border border-line px-4 py-2 text-sm">
          Edit spot
        </button>
        <button type="button" onClick={onDone} className="rounded-lg border border-line px-4 py-2 text-sm">
          Done
        </button>
      </div>
    </div>
  );
}

// The action bar's 13.5rem and a refusal's line above it.
const kLabArea = "16rem";

interface Props extends Actions {
  controller: LabController;
  spec: LabSpec | null;
  client?: CommandClient;
}

export function LabScreen({ controller, spec, client = commands, onRerun, onEdit, onDone }: Props) {
  const { state, busy, postflop, solving, solveStarted, solveError, actionError } = useStore(controller.store);
  const rangeSource = useCallback(() => client.labRangeSnapshot(), [client]);
  if (state === null) return <LoadingScreen text="Building the spot…" />;
  const view = lab_drawn_view(state, spec);
  const { heroTurn, scripted } = lab_turn(view);
  const bar = (legal: GameView["legal"] & object, act: (a: Action) => void, recommended: Action | null) => (
    <ActionBar
      legal={legal}
      pot={view.total_pot}
      bb={view.big_blind}
      currentBet={view.current_bet}
      preflop={view.board.length === 0}
      onAction={act}
      recommended={recommended}
      disabled={busy}
    />
  );
  let area: ReactNode;
  if (view.hand_complete) area = <LabResultPanel view={view} onRerun={onRerun} onEdit={onEdit} onDone={onDone} />;
  else if (heroTurn && view.legal)
    area = bar(
      view.legal,
      (a) => void controller.action(view.hero_seat, a),
      recommended_for(postflop, view.legal, view.recommended_action, covering_size(view)),
    );
  else if (scripted !== null)
    area = (
      <ScriptingBar seat={scripted} button={view.button} numSeats={view.seats.length}>
        {bar(client_legal_actions(view, scripted), (a) => void controller.action(scripted, a), null)}
      </ScriptingBar>
    );
  else area = <p className="text-sm text-muted">No one to act.</p>;

  return (
    <div className="flex h-screen flex-col bg-canvas text-ink">
      <header className="flex items-center gap-3 border-b border-line bg-panel/80 px-5 py-2.5">
        <span className="text-lg font-extrabold tracking-tight text-primary">Situation Lab</span>
        <span data-testid="lab-line" className="text-sm text-muted">
          {lab_header_line(view, spec)}
        </span>
        <div className="ml-auto flex items-center gap-2">
          <HeaderButton title="Deal the same setup again (unspecified cards re-randomize)" onClick={onRerun}>
            Re-run spot
          </HeaderButton>
          <HeaderButton title="Back to the builder with this setup preserved" onClick={onEdit}>
            Edit spot
          </HeaderButton>
          <HeaderButton onClick={onDone}>Done</HeaderButton>
        </div>
      </header>
      <TableBody
        area={kLabArea}
        coach={
          <CoachPanel
            state={view}
            postflop={postflop}
            solving={solving}
            solveStarted={solveStarted}
            solveError={solveError}
            rangeSource={rangeSource}
            inDesktop={client.inDesktop}
          />
        }
      >
        <PokerTable view={view} revealTypes={false} />
        {/* One height whatever it holds (the tallest: a refusal over the scripting bar), its content
            at the bottom: neither the table nor the bar's buttons move when the hand ends. */}
        <div
          data-testid="lab-area"
          className="mx-auto flex h-[var(--play-area)] w-full max-w-[42rem] shrink-0 flex-col items-center justify-end gap-2"
        >
          {actionError !== null && (
            <div
              role="alert"
              data-testid="lab-error"
              className="flex w-full items-center gap-2 rounded-lg border border-bad/60 bg-bad/15 px-3 py-1.5 text-sm text-bad"
            >
              <span className="mr-auto">{actionError}</span>
              <button type="button" title="Dismiss" onClick={() => controller.clearError()} className="px-1">
                ×
              </button>
            </div>
          )}
          {area}
        </div>
      </TableBody>
    </div>
  );
}
