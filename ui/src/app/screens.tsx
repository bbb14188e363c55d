// The screens off the main path, each in its own chunk of the page's script, so the start parses
// less than the whole page. The tables stay in the first script: "Sit down →" is the home
// screen's main button, and the first view's solve must not wait on a fetch. The rest is
// fetched a little after the home screen has painted, so a click finds its screen loaded and
// renders it at once.
import { lazy, Suspense, useState, type ComponentType, type ReactNode } from "react";

interface Deferred<P> {
  Screen: (props: P & { fallback?: ReactNode }) => ReactNode;
  load: () => Promise<unknown>;
}

function deferred<P extends object>(load: () => Promise<ComponentType<P>>): Deferred<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  const start = () => (pending ??= load().then((c) => (loaded = c)));
  const Lazy = lazy(() => start().then((c) => ({ default: c })));
  function Screen({ fallback = null, ...props }: P & { fallback?: ReactNode }) {
    // Chosen once per mount: switching from the lazy wrapper to the loaded component later would
    // remount the screen and lose its state.
    const [Direct] = useState(() => loaded);
    const own = props as P;
    if (Direct) return <Direct {...own} />;
    return (
      <Suspense fallback={fallback}>
        <Lazy {...own} />
      </Suspense>
    );
  }
  return { Screen, load: start };
}

const drill = deferred(() => import("../drill/DrillScreen").then((m) => m.DrillScreen));
const lab = deferred(() => import("../lab/LabScreen").then((m) => m.LabScreen));
const drillIntro = deferred(() => import("../drill/DrillIntro").then((m) => m.DrillIntro));
const labBuilder = deferred(() => import("../lab/LabBuilder").then((m) => m.LabBuilder));
const sessionLog = deferred(() => import("../stats/StatsPages").then((m) => m.SessionLog));
const tournamentLog = deferred(() => import("../stats/StatsPages").then((m) => m.TournamentLog));

export const DrillScreen = drill.Screen;
export const LabScreen = lab.Screen;
export const DrillIntro = drillIntro.Screen;
export const LabBuilder = labBuilder.Screen;
export const SessionLog = sessionLog.Screen;
export const TournamentLog = tournamentLog.Screen;

/** Fetches every deferred screen; a failure shows when that screen renders (the crash screen). */
export function loadScreens(): Promise<void> {
  const all = [drill, lab, drillIntro, labBuilder, sessionLog, tournamentLog];
  return Promise.all(all.map((s) => s.load())).then(
    () => {},
    () => {},
  );
}
