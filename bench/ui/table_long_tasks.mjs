// Page timing: 200 scripted cash hands at "Instant" speed (opponent step, hero call, opponent
// step, "Next hand →") under a long-task observer, with the coach column's range viewer open (three
// 169-cell ranges refetched on every view). Bar: no task over 50 ms.
// Run: node bench/ui/table_long_tasks.mjs [hands]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { join } from "node:path";
import { kBaseView, kFakeTableBridge } from "./fake_table.mjs";

process.env.VELDRIN_UI_DIST ??= join(import.meta.dirname, "../../build/ui/dist");
const { launch, openHome, serveDist } = await import("../../ui/tests/browser/harness.mjs");

const hands = Number(process.argv[2] ?? 200);
const server = await serveDist();
const browser = await launch();
let result;
try {
  const { page } = await openHome(browser.context, server.url, [kFakeTableBridge, kBaseView]);
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByRole("button", { name: "Instant" }).click();
  const coach = page.locator('[data-slot="coach"]');
  await coach.getByRole("button", { name: /^Ranges/ }).click();
  await coach.getByTestId("range-grid").waitFor();
  result = await page.evaluate(async (n) => {
    const tasks = [];
    new PerformanceObserver((list) => tasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: "longtask" });
    const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
    const until = (text) =>
      new Promise((done) => {
        const tick = () => (button(text) ? done(button(text)) : requestAnimationFrame(tick));
        tick();
      });
    const t0 = performance.now();
    for (let i = 0; i < n; i++) {
      (await until("Call 1")).click();
      (await until("Next hand →")).click();
    }
    await new Promise((r) => setTimeout(r, 100));
    return { ms: performance.now() - t0, tasks };
  }, hands);
} finally {
  await browser.close();
  await server.close();
}
const worst = Math.max(0, ...result.tasks);
console.log(
  `BM_PageTableLongTasks  ${hands} hands in ${(result.ms / 1000).toFixed(1)} s  long tasks ${result.tasks.length}  worst ${worst.toFixed(0)} ms  (bar: none over 50 ms)`,
);
