import type { HomeTab, StatsTab } from "../app/appState";

/** The home bar's tabs, in the order shown. */
export const kHomeTabs: readonly { id: HomeTab; label: string }[] = [
  { id: "play", label: "Play" },
  { id: "drill", label: "Drill" },
  { id: "lab", label: "Lab" },
  { id: "stats", label: "Stats & History" },
];

export const kStatsTabs: readonly { id: StatsTab; label: string }[] = [
  { id: "cash", label: "Cash" },
  { id: "tourney", label: "Tournaments" },
];
