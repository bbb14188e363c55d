// The observed-statistics pop-up's rows, as texts.
import type { ObservedStats } from "../commands/types";
import { counted } from "../format/text";

export interface HudRow {
  label: string;
  value: string;
  pct: string | null;
}

const kMinHandsForPct = 10;

function row(label: string, count: number, denominator: number | null, hands: number): HudRow {
  const value = denominator === null ? String(count) : `${count}/${denominator}`;
  const pct =
    denominator !== null && hands >= kMinHandsForPct && denominator > 0
      ? `${Math.round((100 * count) / denominator)}%`
      : null;
  return { label, value, pct };
}

/** VPIP, PFR, 3bet, AF, FvBet, WTSD; percentages on VPIP, PFR and WTSD from 10 hands. */
export function hud_rows(o: ObservedStats): HudRow[] {
  const h = o.hands_dealt;
  return [
    row("VPIP", o.vpip, h, h),
    row("PFR", o.pfr, h, h),
    row("3bet", o.threebets, null, h),
    { label: "AF", value: `${o.postflop_aggr}/${o.postflop_calls}`, pct: null },
    row("FvBet", o.folds_to_bet, null, h),
    row("WTSD", o.showdowns, o.vpip, h),
  ];
}

export const hud_hands_text = (o: ObservedStats): string => counted(o.hands_dealt, "hand");
