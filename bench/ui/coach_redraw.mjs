// Page timing: a hero call answered by a new flop view (facing a bet, with reads on two opponents)
// until the coach column holds all of it: the new pot tile, the defence card, the solver card and the
// refetched 169-cell range grid, laid out. The fake shell answers at once, so this is the page's own
// share. Timed from the click to the mutation that completes the column, plus a forced layout.
// Bar: median ≤ 8 ms, p95 ≤ 16 ms.
// Run: node bench/ui/coach_redraw.mjs [runs]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { initScripts, kBaseView, kFakeTableBridge, kUntilDrawn, median, percentile, withPage } from "./fake_table.mjs";

const card = (rank, suit) => ({ rank, suit });
const read = (s, style) => ({
  ...s, read_level: "Full", read_correct: true, style,
  exploit: { style, bluffcatch_mult: 0.8, bluff_mult: 1.2, thin_value_mult: 1, steal_mult: 1.1, headline: `${style} read`, tips: ["Value bet thinner"] },
});
const heroLegal = { seat: 0, can_fold: true, can_check: false, can_call: true, call_amount: 4, can_raise: true, min_raise_to: 12, max_raise_to: 190 };
const kFlopView = {
  ...kBaseView,
  seats: kBaseView.seats.map((s, i) => (i === 1 ? read(s, "TAG") : i === 2 ? read(s, "Station") : s)),
  board: [card("Queen", "Spades"), card("Jack", "Spades"), card("Two", "Hearts")], stage: "Flop",
  current_bet: 4, total_pot: 16, to_act: 0, hero_to_act: true, legal: heroLegal,
  defence: {
    bet_frac: 0.5, mdf: 0.67, pot_odds: 0.25, alpha: 0.33, hero_equity: 0.38, should_continue: true, equity_margin: 0.13,
    raise_for_value: false, value_raise_to_x_bet: 3, semi_bluff_raise: true, draw_outs: 9, flush_outs: 9, tainted_outs: 0,
    implied_break_even: 12,
  },
  defence_exploit: { style: "TAG", bluffcatch_mult: 0.8, adjusted_pot_odds: 0.3, should_continue: true, note: "TAGs bluff enough here" },
  postflop_opponents: 1, hero_hand: "Flush draw",
};
const kSolve = JSON.stringify({
  actions: [{ label: "Fold", freq: 0.1, ev: 0 }, { label: "Call", freq: 0.6, ev: 1.3 }, { label: "Raise 12", freq: 0.3, ev: 1.1 }],
  hero_equity: 0.38, exploitability: 0.01, facing_bet: 4, starting_pot: 12,
});

// Each hero call answers the next flop view, with a new pot, and the solver's answer for it.
const kRedrawShell = ([base, solve]) => {
  window.__roundTrip = true;
  const invoke = window.__VELDRIN_INTERNALS__.invoke;
  let pot = base.total_pot;
  window.__VELDRIN_INTERNALS__.invoke = (name, args) => {
    if (name === "hero_action") return Promise.resolve({ ok: JSON.stringify({ ...base, hand_number: Date.now() % 1e6, total_pot: (pot += 2) }) });
    if (name === "start_session") return Promise.resolve({ ok: JSON.stringify(base) });
    if (name === "solve_postflop") return Promise.resolve({ ok: solve });
    return invoke(name, args);
  };
};

const runs = Number(process.argv[2] ?? 200);
const times = await withPage(initScripts([kFakeTableBridge, kBaseView], [kRedrawShell, [kFlopView, kSolve]]), async (page) => {
  await page.getByRole("button", { name: "Sit down →" }).click();
  const coach = page.locator('[data-slot="coach"]');
  await coach.getByTestId("solver-panel").waitFor();
  await coach.getByRole("button", { name: /^Ranges/ }).click();
  await coach.getByTestId("range-grid").waitFor();
  return page.evaluate(async ([n, untilText]) => {
    const untilDrawn = (0, eval)(untilText);
    const col = document.querySelector('[data-slot="coach"]');
    const potTile = () => col.querySelector('[data-testid="coach-tiles"] > div:nth-child(3) > div:last-child')?.textContent;
    const firstCell = () => col.querySelector('[data-testid="range-grid"] > div')?.getAttribute("style");
    const out = [];
    for (let i = 0; i < n; i++) {
      const pot = potTile(), cell = firstCell();
      const call = [...document.querySelectorAll("button")].find((b) => b.textContent === "Call 4");
      const done = untilDrawn(col, () =>
        potTile() !== pot && firstCell() !== cell &&
        col.querySelector('[data-testid="solver-panel"]') && col.querySelector('[data-testid="defence-card"]') &&
        col.querySelectorAll('[data-testid="range-grid"] > div').length === 169);
      const t0 = performance.now();
      call.click();
      out.push((await done) - t0);
      await new Promise((r) => setTimeout(r, 10));
    }
    return out;
  }, [runs, kUntilDrawn]);
});
console.log(
  `BM_PageCoachRedraw  median ${median(times).toFixed(1)} ms  p95 ${percentile(times, 0.95).toFixed(1)} ms  (runs ${times.length}; bar 8 / 16 ms)`,
);
