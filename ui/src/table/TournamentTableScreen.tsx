import { useCallback, useMemo, type ReactNode } from "react";
import { TournamentCoachPanel } from "../coach/TournamentCoachPanel";
import { TournamentFinishPanel, TournamentStatusStrip } from "../tournament/TournamentStatus";
import type { CoarseStyle, Style } from "../commands/types";
import { kSeatingTheField, LoadingScreen } from "../loading/LoadingScreen";
import { useSnapshot, type TournamentController } from "../play/controllers";
import type { Clock } from "../play/pacing";
import { SpeedSwitch } from "../play/SpeedSwitch";
import { useAutoAdvance } from "../play/useAutoAdvance";
import { ExitButton, PlayArea, TableBody, TableToggles, type TableFlags } from "./parts";
import { PokerTable } from "./PokerTable";
import { tournament_table_state } from "./tableState";

/** The tournament is over for the hero: busted, or the last player standing. */
export const tournament_over = (v: { hero_busted: boolean; players_remaining?: number | null }): boolean =>
  v.hero_busted || (v.players_remaining ?? 0) <= 1;

/** Once it is over, the table leaves 26rem of the column's height to the finish panel under it,
 *  and never narrows below 34rem, where its card texts would shrink under 11 px. */
const kFinishedTableWidth = "max(34rem, min(64rem, (100cqh - 0.75rem - 26rem) * 1.6))";

/** The hero's tournament table; it owns the tournament's auto-advance timer. */
interface Props {
  controller: TournamentController;
  flags: TableFlags;
  onExit: () => void;
  /** Shown over the table (a failed Exit's reason). */
  notice?: ReactNode;
  /** The auto-advance timer's clock (tests). */
  clock?: Clock;
}

export function TournamentTableScreen({ controller, flags, onExit, notice, clock }: Props) {
  const { view, busy, speed } = useSnapshot(controller);
  const table = useMemo(() => (view ? tournament_table_state(view) : null), [view]);
  const over = view !== null && tournament_over(view);
  const onRead = useCallback((seat: number, guess: Style) => controller.read(seat, guess), [controller]);
  const onReadCoarse = useCallback(
    (seat: number, guess: CoarseStyle) => controller.readCoarse(seat, guess),
    [controller],
  );
  useAutoAdvance(view !== null && view.hand_complete && !over, flags.autoAdvance, () => void controller.next(), clock);

  if (view === null || table === null) return <LoadingScreen text={kSeatingTheField} />;
  return (
    <div className="flex h-screen flex-col bg-canvas text-ink">
      <header className="border-b border-line bg-panel/80 px-5">
        <div className="flex items-center gap-3 py-2.5">
          <span className="text-lg font-extrabold tracking-tight whitespace-nowrap">
            {"Tournament "}
            <span className="text-sm font-normal text-muted">{`· ${view.field_size}-runner`}</span>
          </span>
          <div className="ml-auto flex items-center gap-2">
            <SpeedSwitch speed={speed} onChange={(s) => controller.setSpeed(s)} />
            <TableToggles flags={flags} />
            <ExitButton onExit={onExit} />
          </div>
        </div>
        {/* Its own full-width line of fixed height: the strip never pushes the table down. */}
        <div data-slot="tournament-status" className="border-t border-line/60">
          <TournamentStatusStrip view={view} />
        </div>
      </header>
      <TableBody
        snug={over}
        coach={
          <TournamentCoachPanel view={view} adapted={table} over={over} onRead={onRead} onReadCoarse={onReadCoarse} />
        }
      >
        {over ? (
          // The last hand stays in view, smaller, so the finish panel's review has room to show
          // its rows rather than scroll them.
          <div className="mx-auto w-full shrink-0" style={{ maxWidth: kFinishedTableWidth }}>
            <PokerTable view={table} revealTypes={flags.revealTypes} exact />
          </div>
        ) : (
          <PokerTable view={table} revealTypes={flags.revealTypes} exact />
        )}
        <PlayArea
          view={table}
          busy={busy}
          act={(a) => void controller.act(a)}
          next={() => void controller.next()}
          recommended={view.recommended_action}
          exact
          over={over ? <TournamentFinishPanel view={view} onExit={onExit} /> : undefined}
        />
      </TableBody>
      {notice}
    </div>
  );
}
