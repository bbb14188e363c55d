// Page timings: the Session Log and the Tournament Log over 100 stored records with full
// summaries plus an aggregate, from the moment both read replies are handed to the page until
// the 100th row is drawn. A fake shell holds the replies so only the page's share is timed.
// Run: node bench/ui/log_render.mjs [runs]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { join } from "node:path";
import { median } from "./fake_table.mjs";

process.env.VELDRIN_UI_DIST ??= join(import.meta.dirname, "../../build/ui/dist");
const { launch, openHome, serveDist } = await import("../../ui/tests/browser/harness.mjs");

const runs = Number(process.argv[2] ?? 30);
const kRecords = 100;

// ---- Records -------------------------------------------------------------------------------

const perf = (key, name, i) => ({ [key]: name, decisions: 10 + i, accuracy_pct: 70 + (i % 25), ev_lost_bb: 1.5, hands: 20 + i, net_chips: 40 - i, bb_per_100: 5 - i });
const operf = (name, i) => ({ key: name, decisions: 100 + i, acc_weighted: 8000, ev_lost_bb: 12, hands: 300, net_bb: 20 });
const kStyles = ["Nit", "TAG", "LAG", "Station", "Reg"], kSkills = ["Weak", "Solid", "Elite"];
const kPositions = ["UTG", "HJ", "CO", "BTN", "SB", "BB"];
const kSituations = ["Unopened", "Facing raise", "Facing 3-bet", "Flop c-bet"], kCategories = ["fold", "call", "raise"];
const freq = (i) => kSituations.flatMap((situation) => kCategories.map((category) => ({ situation, category, n: 10 + i, expected: 4, actual: 5, var: 2 })));
const mdf = (i) => ["Small", "Half", "Pot", "Over"].map((bucket) => ({ bucket, faced: 8 + i, continued: 4, required_sum: 5, var_sum: 1.5 }));
const breakdowns = (i) => ({
  by_style: kStyles.map((s) => perf("style", s, i)), by_skill: kSkills.map((s) => perf("skill", s, i)),
  by_position: kPositions.map((p) => perf("position", p, i)), freq: freq(i), mdf: mdf(i),
});
const over = {
  by_style: kStyles.map(operf), by_skill: kSkills.map(operf), by_position: kPositions.map(operf), freq: freq(50), mdf: mdf(50),
};
const ts = (i) => 1_700_000_000_000 - i * 86_400_000;
const session = (i) => ({
  id: ts(i), ts_ms: ts(i), name: i % 3 ? null : `Session ${i}`, notes: null,
  summary: {
    hands_played: 80 + i, decisions: 120 + i, accuracy_pct: 80 + (i % 15), optimal_pct: 60, ev_lost_bb: 6.5,
    net_result_chips: 40 - i, bb_per_100: 3 - i / 10, big_blind: 2, difficulty: "Medium", ...breakdowns(i),
    allin: { count: 2, expected_chips: 300, actual_chips: 340 }, ev_bb_per_100: 2.5,
  },
});
const tournament = (i) => ({
  id: ts(i), ts_ms: ts(i), name: i % 3 ? null : `MTT ${i}`, notes: null,
  summary: {
    field_size: 45, paid_places: 7, finish_place: 1 + (i % 45), completed: i % 10 !== 0, won: i % 45 === 0,
    in_the_money: i % 45 < 7, prize_fraction: 0.1, cash_buyins: i % 45 < 7 ? 4.5 : 0, roi_pct: 20, finish_pct: 50,
    hands_played: 90, levels_reached: 8, start_stack_bb: 150, peak_stack_bb: 300, final_stack_bb: 0, pf_decisions: 20,
    pf_accuracy: 85, leaks: [], biggest_leak: null, decisions_graded: 50, decision_accuracy: 80, ev_lost_bb: 4,
    regime_stats: [], ...breakdowns(i), allin: { count: 1, expected_chips: 3000, actual_chips: 2800 }, difficulty: "Hard",
  },
});
const kCashOverflow = { sessions: 40, hands_played: 4000, decisions: 6000, ev_lost_bb: 300, net_bb: 120, acc_weighted: 480000, opt_weighted: 300000, ...over };
const kTourneyOverflow = {
  tournaments: 40, completed: 38, wins: 2, itm: 7, final_tables: 6, deep_runs: 5, dist_won: 2, dist_ft: 4, dist_itm: 1,
  dist_bust: 31, cash_buyins_sum: 40, finish_place_pct_sum: 1900, hands_played: 3600, pf_decisions: 800, pf_correct: 680,
  decisions_graded: 2000, acc_weighted: 160000, ev_lost_bb: 200, leaks: [], regime_stats: [], ...over,
};

// The two reads of a log page are held until the page asks for their release.
const kHoldingBridge = (answers) => {
  window.__held = [];
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name) {
      const a = answers[name];
      if (a === undefined) return Promise.resolve({ err: `Command ${name} not found` });
      if (!a.hold) return Promise.resolve(a);
      return new Promise((resolve) => window.__held.push(() => resolve({ ok: a.hold })));
    },
  };
};

const answers = {
  "app.version": { ok: '"0.1.5"' }, "updater.check": { ok: "null" },
  session_history: { hold: JSON.stringify(Array.from({ length: kRecords }, (_, i) => session(i))) },
  lifetime_overflow: { hold: JSON.stringify(kCashOverflow) },
  tournament_history: { hold: JSON.stringify(Array.from({ length: kRecords }, (_, i) => tournament(i))) },
  tournament_lifetime_overflow: { hold: JSON.stringify(kTourneyOverflow) },
};

// ---- Timing --------------------------------------------------------------------------------

const server = await serveDist();
const browser = await launch();
const times = { Cash: [], Tournaments: [] };
try {
  const { page } = await openHome(browser.context, server.url, [kHoldingBridge, answers]);
  await page.getByRole("tab", { name: "Stats & History" }).click();
  // The Cash page's reads, sent once the home tab's change has played out.
  await page.waitForFunction(() => window.__held.length === 2);
  for (let i = 0; i < runs; i++) {
    for (const sub of ["Tournaments", "Cash"]) {
      await page.evaluate(() => (window.__held = []));
      await page.getByRole("tab", { name: sub }).click();
      await page.waitForFunction(() => window.__held.length === 2);
      times[sub].push(
        await page.evaluate(async (n) => {
          const t0 = performance.now();
          for (const release of window.__held) release();
          await new Promise((done) => {
            const tick = () => (document.querySelectorAll('[data-testid="log-row"]').length === n ? done() : requestAnimationFrame(tick));
            tick();
          });
          // The next frame is the one that shows it.
          await new Promise((r) => requestAnimationFrame(r));
          return performance.now() - t0;
        }, kRecords),
      );
    }
  }
} finally {
  await browser.close();
  await server.close();
}
const line = (name, xs) => console.log(`${name}   median ${median(xs).toFixed(1)} ms  (runs ${xs.length}, max ${Math.max(...xs).toFixed(1)} ms; bar 100 ms)`);
line("BM_PageSessionLogRender   ", times.Cash);
line("BM_PageTournamentLogRender", times.Tournaments);
