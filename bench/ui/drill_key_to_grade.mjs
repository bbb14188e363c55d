// Page timing: a drill answer key until the frame that shows the graded card, its banner and the
// mix (preview data, which answers at once, so this is the page's own share).
// Run: node bench/ui/drill_key_to_grade.mjs [runs]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { join } from "node:path";
import { median, percentile } from "./fake_table.mjs";

process.env.VELDRIN_UI_DIST ??= join(import.meta.dirname, "../../build/ui/dist");
const { launch, openHome, serveDist } = await import("../../ui/tests/browser/harness.mjs");

const runs = Number(process.argv[2] ?? 100);
const server = await serveDist();
const browser = await launch();
let times = [], dom = [];
try {
  const { page } = await openHome(browser.context, server.url);
  await page.getByRole("tab", { name: "Drill" }).click();
  await page.getByRole("button", { name: "Start drilling →" }).click();
  await page.getByTestId("drill-spot").waitFor();
  [times, dom] = await page.evaluate(async (n) => {
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const until = async (test) => {
      while (!test()) await frame();
    };
    const key = (k) => window.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true }));
    const graded = () => document.querySelector('[data-testid="drill-banner"]') && document.querySelector('[data-testid="gto-mix"]') && document.querySelector('[data-testid="drill-verdict"]');
    // Polled after every task too, so the DOM's own time is seen apart from the frame it waits for.
    const task = () => new Promise((r) => setTimeout(r, 0));
    const out = [], dom = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      key("F");
      while (!graded()) await task();
      dom.push(performance.now() - t0);
      // The first frame whose DOM shows all three.
      await frame();
      out.push(performance.now() - t0);
      key("n");
      await until(() => !document.querySelector('[data-testid="drill-verdict"]'));
      // Let the banner's exit play out before the next answer.
      await until(() => !document.querySelector('[data-testid="drill-banner"]'));
    }
    return [out, dom];
  }, runs);
} finally {
  await browser.close();
  await server.close();
}
console.log(`BM_PageDrillKeyToGradeDom  median ${median(dom).toFixed(1)} ms  (key press until the DOM holds the graded card)`);
console.log(`BM_PageDrillKeyToGrade   median ${median(times).toFixed(1)} ms  p95 ${percentile(times, 0.95).toFixed(1)} ms  (runs ${times.length}; bar median 16 ms)`);
