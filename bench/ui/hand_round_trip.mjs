// Page timing: a click on "Call" until the next frame shows the new view (fake shell answering
// at once, so this is the page's own share of a hero action).
// Run: node bench/ui/hand_round_trip.mjs [runs]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { join } from "node:path";
import { kBaseView, kFakeTableBridge, median, percentile } from "./fake_table.mjs";

process.env.VELDRIN_UI_DIST ??= join(import.meta.dirname, "../../build/ui/dist");
const { launch, openHome, serveDist } = await import("../../ui/tests/browser/harness.mjs");

const runs = Number(process.argv[2] ?? 200);
const server = await serveDist();
const browser = await launch();
let times = [];
try {
  const { page } = await openHome(browser.context, server.url, [kFakeTableBridge, kBaseView]);
  await page.evaluate(() => (window.__roundTrip = true));
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByRole("button", { name: "Call 1", exact: true }).waitFor();
  times = await page.evaluate(async (n) => {
    const line = () => document.querySelector('[data-testid="table-line"]').textContent;
    const out = [];
    for (let i = 0; i < n; i++) {
      const before = line();
      const call = [...document.querySelectorAll("button")].find((b) => b.textContent === "Call 1");
      const t0 = performance.now();
      call.click();
      // The first frame whose DOM shows the new hand number.
      await new Promise((done) => {
        const tick = () => (line() !== before ? done() : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      });
      out.push(performance.now() - t0);
      await new Promise((r) => setTimeout(r, 5));
    }
    return out;
  }, runs);
} finally {
  await browser.close();
  await server.close();
}
console.log(
  `BM_PageHandRoundTrip  median ${median(times).toFixed(1)} ms  p95 ${percentile(times, 0.95).toFixed(1)} ms  (runs ${times.length}; bar 16 / 33 ms)`,
);
