import { useEffect, useMemo, useReducer, useRef } from "react";
import { commands, type CommandClient } from "../commands/client";
import { DrillScreen } from "../drill/DrillScreen";
import { HomeScreen } from "../home/HomeScreen";
import { LabScreen } from "../lab/LabScreen";
import { kDealingIn, LoadingScreen } from "../loading/LoadingScreen";
import { createControllers } from "../play/controllers";
import { useStore } from "../play/store";
import { CashTableScreen, TournamentTableScreen } from "../table/TableScreens";
import { createAppOps } from "./appOps";
import { appReducer, initialAppState } from "./appState";

export const kAutoAdvanceMs = 2500;

/** Deals the next hand a little after one ends; re-armed only when a condition changes. */
function useAutoAdvance(active: boolean, enabled: boolean, next: () => void) {
  const latest = useRef(next);
  latest.current = next;
  useEffect(() => {
    if (!active || !enabled) return;
    const timer = setTimeout(() => latest.current(), kAutoAdvanceMs);
    return () => clearTimeout(timer);
  }, [active, enabled]);
}

export function App({ client = commands, notices }: { client?: CommandClient; notices?: boolean }) {
  const controllers = useMemo(() => createControllers(client), [client]);
  const [state, dispatch] = useReducer(appReducer, initialAppState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const ops = useMemo(() => createAppOps(controllers, dispatch, () => stateRef.current.lastLabSpec), [controllers]);
  const cashView = useStore(controllers.cash.view);

  useAutoAdvance(state.mode === "cash" && cashView?.hand_complete === true, state.autoAdvance, () => {
    void controllers.cash.next();
  });

  switch (state.mode) {
    case "cash":
      return cashView === null ? <LoadingScreen text={kDealingIn} /> : <CashTableScreen onExit={() => void ops.exitCash()} />;
    case "tournament":
      return <TournamentTableScreen controller={controllers.tournament} onExit={() => void ops.exitTournament()} />;
    case "drill":
      return <DrillScreen controller={controllers.drill} onExit={ops.exitDrill} />;
    case "lab":
      return <LabScreen onRerun={() => void ops.rerunLab()} onEdit={ops.editLab} onDone={() => void ops.doneLab()} />;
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
