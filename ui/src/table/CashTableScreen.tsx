import { useCallback, type ReactNode } from "react";
import { CoachPanel } from "../coach/CoachPanel";
import { SessionDashboard } from "../dashboard/SessionDashboard";
import type { CommandClient } from "../commands/client";
import type { CoarseStyle, Style } from "../commands/types";
import { HandHistoryDrawer } from "../history/HandHistoryDrawer";
import { useSnapshot, type CashSessionController } from "../play/controllers";
import type { LabSpec } from "../lab/labSpec";
import { covering_size, recommended_for } from "../play/solver";
import { SpeedSwitch } from "../play/SpeedSwitch";
import { ExitButton, HeaderButton, kStatsWidth, PlayArea, TableBody, TableToggles, type TableFlags } from "./parts";
import { PokerTable } from "./PokerTable";
import { cash_header_line, kTooltips, pnl_pill, stats_button_text } from "./texts";

const kPillTone = {
  good: "bg-emerald/20 text-emerald",
  bad: "bg-bad/20 text-bad",
  neutral: "bg-line/60 text-ink",
} as const;

interface Props {
  controller: CashSessionController;
  client: CommandClient;
  flags: TableFlags;
  statsOpen: boolean;
  handsOpen: boolean;
  setStatsOpen: (open: boolean) => void;
  setHandsOpen: (open: boolean) => void;
  onExit: () => void;
  sendToLab: (spec: LabSpec) => Promise<string | null>;
  /** Shown over the table (a failed Exit's reason). */
  notice?: ReactNode;
}

/** The live cash table, once its controller holds a view. */
export function CashTableScreen({
  controller,
  client,
  flags,
  statsOpen,
  handsOpen,
  setStatsOpen,
  setHandsOpen,
  onExit,
  sendToLab,
  notice,
}: Props) {
  const { view, config, busy, postflop, solving, solveStarted, solveError, speed } = useSnapshot(controller);
  const rangeSource = useCallback(() => client.rangeSnapshot(), [client]);
  const onRead = useCallback((seat: number, guess: Style) => controller.read(seat, guess), [controller]);
  const onReadCoarse = useCallback(
    (seat: number, guess: CoarseStyle) => controller.readCoarse(seat, guess),
    [controller],
  );
  if (view === null) return null;
  const pill = pnl_pill(view.session_pnl);

  return (
    <div className="flex h-screen flex-col bg-canvas text-ink">
      <header className="flex items-center gap-3 border-b border-line bg-panel/80 px-5 py-2.5 max-xl:py-2">
        {/* One row from 1280 px; narrower, the hand's line goes under the wordmark and the pill, where
            it has room to stay whole. Only below the smallest supported window does it give way. */}
        <div className="flex min-w-0 flex-wrap items-center gap-x-3 max-xl:gap-x-2">
          <span className="text-lg leading-6 font-extrabold tracking-tight text-primary">Veldrin</span>
          <span
            data-testid="table-line"
            className="min-w-0 truncate text-sm whitespace-nowrap text-muted max-xl:order-last max-xl:basis-full max-xl:text-xs max-xl:leading-4"
          >
            {cash_header_line(view, config)}
          </span>
          <span
            data-testid="pnl"
            title={kTooltips.pnl}
            className={`shrink-0 rounded-full px-2.5 py-0.5 text-xs font-bold whitespace-nowrap ${kPillTone[pill.tone]}`}
          >
            {pill.text}
          </span>
        </div>
        <div className="ml-auto flex shrink-0 items-center gap-2">
          <SpeedSwitch speed={speed} onChange={(s) => controller.setSpeed(s)} />
          <HeaderButton title={kTooltips.stats} onClick={() => setStatsOpen(true)} width={kStatsWidth}>
            {stats_button_text(view.stats)}
          </HeaderButton>
          <HeaderButton title={kTooltips.hands} onClick={() => setHandsOpen(true)}>
            Hands
          </HeaderButton>
          <TableToggles flags={flags} />
          <HeaderButton onClick={() => void controller.next()}>New hand</HeaderButton>
          <ExitButton onExit={onExit} title={kTooltips.exit} />
        </div>
      </header>
      <TableBody
        coach={
          <CoachPanel
            state={view}
            postflop={postflop}
            solving={solving}
            solveStarted={solveStarted}
            solveError={solveError}
            onRead={onRead}
            onReadCoarse={onReadCoarse}
            rangeSource={rangeSource}
            inDesktop={client.inDesktop}
          />
        }
      >
        <PokerTable view={view} revealTypes={flags.revealTypes} />
        <PlayArea
          view={view}
          busy={busy}
          act={(a) => void controller.act(a)}
          next={() => void controller.next()}
          recommended={recommended_for(postflop, view.legal, view.recommended_action, covering_size(view))}
        />
      </TableBody>
      {statsOpen && (
        <SessionDashboard
          stats={view.stats}
          bigBlind={view.big_blind}
          client={client}
          onClose={() => setStatsOpen(false)}
        />
      )}
      {handsOpen && <HandHistoryDrawer client={client} onClose={() => setHandsOpen(false)} sendToLab={sendToLab} />}
      {notice}
    </div>
  );
}
