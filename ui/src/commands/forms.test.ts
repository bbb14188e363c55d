// Every preview record carries exactly the keys of its JSON form, in the written order, so a
// screen built against the preview reads the real backend the same way.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import * as preview from "./preview";

// The key lists come from the C++ record goldens (app/records/tests/golden), which the backend's
// own tests compare its writers against; the drill's forms have no golden file and are listed.
const golden = (name: string): Record<string, unknown> =>
  JSON.parse(readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden", `${name}.json`), "utf8"));
const keys = (o: unknown) => Object.keys(o as object);
const first = (o: unknown) => (o as unknown[])[0];
const at = (o: unknown, key: string) => (o as Record<string, unknown>)[key];

const gameView = golden("game_view_full");
const seatView = golden("seat_view_villain");
const liveStats = golden("live_stats_played");
const tournamentView = golden("tournament_view_full");
const sessionRecord = first(golden("session_history"));
const tournamentRecord = first(golden("tournament_history"));

const kGameView = keys(gameView);
const kSeatView = keys(seatView);
const kObserved = keys(seatView.observed);
const kExploit = keys(seatView.exploit);
const kLegal = keys(gameView.legal);
const kAdvice = keys(gameView.coach);
const kLiveStats = keys(liveStats);
const kWinrate = keys(liveStats.winrate);
const kDecision = keys(first(liveStats.recent));
const kPerfTail = keys(first(liveStats.by_villain)).slice(1);
const kLeak = keys(first(liveStats.leaks));
const kAllIn = keys(liveStats.allin);
const kTournamentView = keys(tournamentView);
const kTourneySeat = keys(golden("tourney_seat_villain"));
const kTourneyLeak = keys(first(tournamentView.leaks));
const kPushFold = keys(tournamentView.coach_hint);
const kRecord = keys(sessionRecord);
const kSessionSummary = keys(at(sessionRecord, "summary"));
const kTournamentSummary = keys(at(tournamentRecord, "summary"));
const kCashOverflow = keys(golden("lifetime_overflow"));
const kTourneyOverflow = keys(golden("tournament_lifetime_overflow"));

const w = (s: string) => s.split(/\s+/).filter(Boolean);
const kQuestion = w(
  "hand cards position situation scenario num_seats stack_bb actions seats bubble_factor icm_context",
);
const kDrillSeat = w("label role bet_bb btn");
const kDrillResult = w("verdict chosen correct advice message note stats");
const kDrillStats = w("total optimal in_range mistakes accuracy_pct optimal_pct streak best_streak per_situation");
const kSituation = w("situation total correct optimal accuracy_pct optimal_pct");

describe("preview records have their JSON forms' keys", () => {
  it("cash view", () => {
    const v = preview.cashView();
    expect(keys(v)).toEqual(kGameView);
    for (const s of v.seats) expect(keys(s)).toEqual(kSeatView);
    for (const s of v.seats) if (s.observed) expect(keys(s.observed)).toEqual(kObserved);
    expect(keys(v.legal)).toEqual(kLegal);
    expect(keys(v.coach)).toEqual(kAdvice);
    expect(keys(v.stats)).toEqual(kLiveStats);
    expect(keys(v.stats.winrate)).toEqual(kWinrate);
    expect(keys(v.stats.allin)).toEqual(kAllIn);
    for (const d of v.stats.recent) expect(keys(d)).toEqual(kDecision);
    for (const r of v.stats.by_villain) expect(keys(r)).toEqual(["style", ...kPerfTail]);
    for (const r of v.stats.by_position) expect(keys(r)).toEqual(["position", ...kPerfTail]);
    for (const r of v.stats.by_skill) expect(keys(r)).toEqual(["skill", ...kPerfTail]);
    for (const r of v.stats.leaks) expect(keys(r)).toEqual(kLeak);
    expect([
      v.stats.recent.length,
      v.stats.by_villain.length,
      v.stats.by_position.length,
      v.stats.by_skill.length,
      v.stats.leaks.length,
    ]).toEqual([3, 4, 4, 3, 3]);
  });

  it("tournament view", () => {
    const v = preview.tournamentView();
    expect(keys(v)).toEqual(kTournamentView);
    expect(v.seats).toHaveLength(8);
    for (const s of v.seats) expect(keys(s)).toEqual(kTourneySeat);
    for (const r of [...v.leaks, ...v.regime_stats]) expect(keys(r)).toEqual(kTourneyLeak);
    expect(v.regime_stats.map((r) => r.category)).toEqual(["Off the bubble", "Bubble pressure", "Pay-jump / high ICM"]);
    expect(keys(v.coach_hint)).toEqual(kPushFold);
    expect([v.coach_hint!.headline, v.coach_hint!.action]).toEqual(["Jam or fold · 12bb", "Jam all-in"]);
    expect(v.seats.reduce((n, s) => n + s.committed_total, 0)).toBe(v.total_pot);
  });

  it("histories and aggregates", () => {
    for (const r of preview.sessionHistory()) {
      expect(keys(r)).toEqual(kRecord);
      expect(keys(r.summary)).toEqual(kSessionSummary);
    }
    for (const r of preview.tournamentHistory()) {
      expect(keys(r)).toEqual(kRecord);
      expect(keys(r.summary)).toEqual(kTournamentSummary);
      expect(keys(r.summary.allin)).toEqual(kAllIn);
    }
    expect(keys(preview.zeroCashOverflow())).toEqual(kCashOverflow);
    expect(keys(preview.zeroTourneyOverflow())).toEqual(kTourneyOverflow);
    const zero = (o: object) => Object.values(o).every((x) => x === 0 || (Array.isArray(x) && x.length === 0));
    expect(zero(preview.zeroCashOverflow()) && zero(preview.zeroTourneyOverflow())).toBe(true);
  });

  it("drill records", () => {
    const q = preview.drillQuestion();
    expect(keys(q)).toEqual(kQuestion);
    for (const s of q.seats) expect(keys(s)).toEqual(kDrillSeat);
    const r = preview.gradeDrill("raise");
    expect(keys(r)).toEqual(kDrillResult);
    expect(keys(r.advice)).toEqual(kAdvice);
    expect(keys(r.stats)).toEqual(kDrillStats);
    expect(keys(r.stats.per_situation[0])).toEqual(kSituation);
    expect(keys(preview.readSeatStyle("Nit", "Nit").exploit)).toEqual(kExploit);
  });
});
