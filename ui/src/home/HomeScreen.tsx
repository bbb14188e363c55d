import { AnimatePresence, motion } from "motion/react";
import { useLayoutEffect, useRef } from "react";
import type { AppState, HomeTab, StatsTab } from "../app/appState";
import type { AppOps } from "../app/appOps";
import { inShell } from "../bridge/bridge";
import { DrillIntro, LabBuilder, SessionLog, TournamentLog } from "../app/screens";
import { PlaySetup } from "../setup/PlaySetup";
import { UnsavedNotice } from "../stats/UnsavedNotice";
import { UpdateBanner } from "../updates/UpdateBanner";
import { VersionBadge } from "../updates/VersionBadge";
import { RecoveredNotice } from "./RecoveredNotice";
import { kHomeTabs, kStatsTabs } from "./tabs";

interface Props {
  state: AppState;
  ops: AppOps;
  showTab: (tab: HomeTab) => void;
  showStatsTab: (tab: StatsTab) => void;
  /** Whether the update notices run (only inside the desktop shell). */
  notices?: boolean;
}

export function HomeScreen({ state, ops, showTab, showStatsTab, notices = inShell() }: Props) {
  // The tabs share one scrolling box: each opens at its top, not at the last one's position.
  const main = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    main.current?.scrollTo?.({ top: 0 });
  }, [state.homeTab]);
  return (
    <div className="flex h-screen flex-col bg-canvas text-ink">
      {notices && <UpdateBanner />}
      <header className="flex items-center gap-2 border-b border-line bg-panel/80 px-5 py-3">
        {/* data-veldrin-ready: the tabs can be clicked (the shell's self-test and the browser tests wait for it). */}
        <nav className="flex gap-1" role="tablist" data-veldrin-ready="">
          {kHomeTabs.map((t) => (
            <TabButton
              key={t.id}
              label={t.label}
              active={state.homeTab === t.id}
              onClick={() => showTab(t.id)}
              group="home"
            />
          ))}
        </nav>
        <div className="ml-auto">{notices && <VersionBadge />}</div>
      </header>
      <main ref={main} className="relative flex-1 overflow-y-auto px-6 py-4">
        <RecoveredNotice games={state.recovered} onDismiss={ops.dismissRecovered} />
        <AnimatePresence mode="wait" initial={false}>
          <motion.div
            key={state.homeTab}
            initial={{ opacity: 0, y: 6 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: -6 }}
            transition={{ duration: 0.14 }}
          >
            <TabPage state={state} ops={ops} showStatsTab={showStatsTab} />
          </motion.div>
        </AnimatePresence>
      </main>
    </div>
  );
}

function TabPage({ state, ops, showStatsTab }: Pick<Props, "state" | "ops" | "showStatsTab">) {
  switch (state.homeTab) {
    case "play":
      return <PlaySetup onStartCash={ops.startCash} onStartTournament={ops.startTournament} error={state.startError} />;
    case "drill":
      return <DrillIntro onStart={() => void ops.startDrill()} />;
    case "lab":
      return <LabBuilder initial={state.lastLabSpec} onStart={ops.startLab} />;
    case "stats":
      return (
        <div>
          {state.unsaved && <UnsavedNotice notice={state.unsaved} onDismiss={ops.dismissUnsaved} />}
          <div className="mb-4 flex gap-1" role="tablist">
            {kStatsTabs.map((t) => (
              <TabButton
                key={t.id}
                label={t.label}
                active={state.statsTab === t.id}
                onClick={() => showStatsTab(t.id)}
                group="stats"
              />
            ))}
          </div>
          {state.statsTab === "cash" ? <SessionLog /> : <TournamentLog />}
        </div>
      );
  }
}

function TabButton({
  label,
  active,
  onClick,
  group,
}: {
  label: string;
  active: boolean;
  onClick: () => void;
  group: string;
}) {
  return (
    <button
      type="button"
      role="tab"
      aria-selected={active}
      onClick={onClick}
      className={`relative rounded-lg px-4 py-1.5 text-sm font-medium transition-colors ${active ? "text-ink-dark" : "text-muted hover:text-ink"}`}
    >
      {active && (
        <motion.span
          layoutId={`tab-${group}`}
          className="absolute inset-0 rounded-lg bg-primary"
          transition={{ duration: 0.18 }}
        />
      )}
      <span className="relative">{label}</span>
    </button>
  );
}
