import { useEffect, useMemo, useReducer, useRef, useState } from "react";
import { commands, type CommandClient } from "../commands/client";
import { HomeScreen } from "../home/HomeScreen";
import { kDealingIn, LoadingScreen } from "../loading/LoadingScreen";
import { createControllers, useSnapshot, type PlayDeps } from "../play/controllers";
import { useAutoAdvance } from "../play/useAutoAdvance";
import { KeepFailedNotice, KeptOpenNotice } from "../stats/UnsavedNotice";
import { keep_failure, type EndedGame } from "../stats/unsaved";
import { CashTableScreen } from "../table/CashTableScreen";
import type { TableFlags } from "../table/parts";
import { TournamentTableScreen } from "../table/TournamentTableScreen";
import { createAppOps } from "./appOps";
import { appReducer, initialAppState } from "./appState";
import { DrillScreen, LabScreen, loadScreens } from "./screens";

export { kAutoAdvanceMs } from "../play/pacing";

const kLoadScreensAfterMs = 200;

interface Props {
  client?: CommandClient;
  notices?: boolean;
  /** Clock and random source of the pacing timers (tests). */
  deps?: PlayDeps;
}

export function App({ client = commands, notices, deps }: Props) {
  // Created once for the life of the page.
  const [controllers] = useState(() => createControllers(client, deps));
  const [state, dispatch] = useReducer(appReducer, initialAppState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const ops = useMemo(
    () => createAppOps(controllers, dispatch, () => stateRef.current.lastLabSpec, client.inDesktop),
    [controllers, client],
  );
  const cashView = useSnapshot(controllers.cash).view;
  const tournamentView = useSnapshot(controllers.tournament).view;
  // A failed keep's band that the player hid stays hidden until a keep works again.
  const [keepHidden, setKeepHidden] = useState<Record<EndedGame, boolean>>({ session: false, tournament: false });
  const keepsWork = {
    session: cashView?.keep_failed === undefined,
    tournament: tournamentView?.keep_failed === undefined,
  };
  if ((keepHidden.session && keepsWork.session) || (keepHidden.tournament && keepsWork.tournament))
    setKeepHidden({
      session: keepHidden.session && !keepsWork.session,
      tournament: keepHidden.tournament && !keepsWork.tournament,
    });
  // The other screens' code follows a little after the first paint, so its parse competes with
  // neither that paint nor the home screen's first clicks; a screen wanted earlier loads itself.
  useEffect(() => {
    const timer = setTimeout(() => void loadScreens(), kLoadScreensAfterMs);
    return () => clearTimeout(timer);
  }, []);

  // What this start stored from a program that had ended: asked once for the life of the page.
  useEffect(() => {
    let live = true;
    client
      .recoveredGames()
      .then((games) => live && games.length > 0 && dispatch({ type: "recovered", games }))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [client]);

  // The cash table's auto-advance belongs to the root; the tournament screen owns its own.
  useAutoAdvance(
    state.mode === "cash" && cashView?.hand_complete === true,
    state.autoAdvance,
    () => void controllers.cash.next(),
    deps?.clock,
  );

  const flags: TableFlags = {
    revealTypes: state.revealTypes,
    autoAdvance: state.autoAdvance,
    setRevealTypes: (on) => dispatch({ type: "setRevealTypes", on }),
    setAutoAdvance: (on) => dispatch({ type: "setAutoAdvance", on }),
  };

  // At the table whose end failed, over the game that stays live; else while its hands cannot be
  // kept on disk.
  const tableNotice = (game: EndedGame, view: { keep_failed?: string } | null, retry: () => Promise<void>) => {
    if (state.endFailure?.game === game)
      return <KeptOpenNotice failure={state.endFailure} onRetry={retry} onDismiss={ops.dismissEndFailure} />;
    const notKept = keep_failure(game, view, keepHidden[game]);
    return notKept ? (
      <KeepFailedNotice failure={notKept} onDismiss={() => setKeepHidden({ ...keepHidden, [game]: true })} />
    ) : null;
  };

  switch (state.mode) {
    case "cash":
      return cashView === null ? (
        <LoadingScreen text={kDealingIn} />
      ) : (
        <CashTableScreen
          controller={controllers.cash}
          client={client}
          flags={flags}
          statsOpen={state.statsOpen}
          handsOpen={state.handsOpen}
          setStatsOpen={(open) => dispatch({ type: "setStatsOpen", open })}
          setHandsOpen={(open) => dispatch({ type: "setHandsOpen", open })}
          onExit={() => void ops.exitCash()}
          sendToLab={ops.sendToLab}
          notice={tableNotice("session", cashView, ops.exitCash)}
        />
      );
    case "tournament":
      return (
        <TournamentTableScreen
          controller={controllers.tournament}
          flags={flags}
          onExit={() => void ops.exitTournament()}
          notice={tableNotice("tournament", tournamentView, ops.exitTournament)}
          clock={deps?.clock}
        />
      );
    case "drill":
      return (
        <DrillScreen
          fallback={<LoadingScreen text="" />}
          drill={controllers.drill}
          onExit={ops.exitDrill}
          clock={deps?.clock}
        />
      );
    case "lab":
      return (
        <LabScreen
          fallback={<LoadingScreen text="" />}
          controller={controllers.lab}
          spec={state.lastLabSpec}
          client={client}
          onRerun={() => void ops.rerunLab()}
          onEdit={ops.editLab}
          onDone={() => void ops.doneLab()}
        />
      );
    case "none":
      return (
        <HomeScreen
          state={state}
          ops={ops}
          notices={notices}
          showTab={(tab) => dispatch({ type: "showTab", tab })}
          showStatsTab={(tab) => dispatch({ type: "showStatsTab", tab })}
        />
      );
  }
}
