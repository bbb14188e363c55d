// Page timing: a click on "Stats" until the Session Dashboard is drawn and laid out with full
// statistics rows (every breakdown, 20 frequency and 12 MDF buckets, 30 recent decisions) and the
// past-sessions box over 100 stored sessions. The fake shell answers at once. Bar: median ≤ 50 ms.
// Run: node bench/ui/dashboard_open.mjs [runs]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { initScripts, kBaseView, kFakeTableBridge, kUntilDrawn, median, percentile, withPage } from "./fake_table.mjs";

const perf = (key, name, i) => ({
  [key]: name, decisions: 20 + i, accuracy_pct: 80 + i, ev_lost_bb: 1.5 + i / 4, hands: 40 + i, net_chips: 30 - i * 9, bb_per_100: 12 - i * 3,
});
const kStyles = ["Nit", "TAG", "LAG", "Station", "Reg"];
const kStats = {
  hands_played: 420, decisions: 700, optimal: 460, in_range: 170, mistakes: 70, accuracy_pct: 90.6, optimal_pct: 65.7,
  ev_lost_bb: 21.4, net_result_chips: 312, bb_per_100: 18.6,
  winrate: { bb_per_100: 18.6, std_dev_per_100: 90, std_error: 4.4, ci_low: 10, ci_high: 27.2, ci_level: 0.95, hands: 420, is_significant_winner: true, is_significant_loser: false },
  recent: Array.from({ length: 30 }, (_, i) => ({
    hand_number: 420 - i, street: ["Preflop", "Flop", "Turn", "River"][i % 4], position: "BTN", situation: "Facing a bet",
    action: "Call", verdict: ["Optimal", "InRange", "Mistake"][i % 3], ev_lost_bb: i % 3 === 2 ? 1.1 : 0, note: "Priced in: 28% needed, 41% equity.",
  })),
  by_villain: kStyles.map((s, i) => perf("style", s, i)),
  by_position: ["UTG", "HJ", "CO", "BTN", "SB", "BB"].map((p, i) => perf("position", p, i)),
  by_skill: ["Weak", "Solid", "Elite"].map((s, i) => perf("skill", s, i)),
  leaks: Array.from({ length: 8 }, (_, i) => ({ category: `Leak ${i + 1}`, decisions: 12 + i, mistakes: 2 + (i % 3), ev_lost_bb: 4 - i / 3, ev_lost_per_decision_bb: 0.3 })),
  freq_discipline: Array.from({ length: 20 }, (_, i) => ({
    situation: ["Facing a raise", "Unopened", "Facing a 3-bet", "Checked to you"][i % 4], category: ["raise", "call", "fold", "bet", "check"][i % 5],
    n: 20 + i, expected: 0.3 + (i % 5) / 10, actual: 0.25 + (i % 7) / 10, var: 0.2,
  })),
  mdf_discipline: Array.from({ length: 12 }, (_, i) => ({
    bucket: `${["Flop", "Turn", "River"][i % 3]} · vs ⅓–⅔-pot bet`, faced: 10 + i, continued: 5 + (i % 6), required_sum: 6 + i / 2, var_sum: 2.2,
  })),
  allin: { count: 9, expected_chips: 400, actual_chips: 344 }, ev_bb_per_100: 16.2,
};
const kDay = 86_400_000;
const kSessions = Array.from({ length: 100 }, (_, i) => {
  const ts = 1_760_000_000_000 - i * kDay;
  return {
    id: ts, ts_ms: ts, name: i % 4 === 0 ? `Session ${100 - i}` : null, notes: null,
    summary: {
      hands_played: 40 + (i % 50), decisions: 70, accuracy_pct: 80 + (i % 15), optimal_pct: 60, ev_lost_bb: 6, net_result_chips: (i % 7) * 40 - 100,
      bb_per_100: 5, big_blind: 2, difficulty: "Medium", by_style: [], by_skill: [], by_position: [], freq: [], mdf: [],
      allin: { count: 0, expected_chips: 0, actual_chips: 0 }, ev_bb_per_100: 5,
    },
  };
});

const kHistoryShell = (list) => {
  const invoke = window.__VELDRIN_INTERNALS__.invoke;
  const text = JSON.stringify(list);
  window.__VELDRIN_INTERNALS__.invoke = (name, args) => (name === "session_history" ? Promise.resolve({ ok: text }) : invoke(name, args));
};

const runs = Number(process.argv[2] ?? 100);
const times = await withPage(initScripts([kFakeTableBridge, { ...kBaseView, stats: kStats }], [kHistoryShell, kSessions]), async (page) => {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByRole("button", { name: "Stats 91%" }).waitFor();
  return page.evaluate(async ([n, untilText]) => {
    const untilDrawn = (0, eval)(untilText);
    const drawn = () => {
      const d = document.querySelector('[role="dialog"][aria-label="Session Dashboard"]');
      return d && d.querySelector('[data-testid="past-sessions"] li') && d.querySelector('[data-testid="mdf-discipline"]');
    };
    const out = [];
    for (let i = 0; i < n; i++) {
      const stats = [...document.querySelectorAll("button")].find((b) => b.textContent === "Stats 91%");
      const done = untilDrawn(document.body, drawn);
      const t0 = performance.now();
      stats.click();
      out.push((await done) - t0);
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
      await new Promise((r) => setTimeout(r, 30));
    }
    return out;
  }, [runs, kUntilDrawn]);
});
console.log(
  `BM_PageDashboardOpen  median ${median(times).toFixed(1)} ms  p95 ${percentile(times, 0.95).toFixed(1)} ms  (runs ${times.length}, 100 stored sessions; bar 50 ms median)`,
);
