// Page timings in headless Chromium against the built page (preview data, no shell):
// navigation start to clickable home tabs, and the home → Stats & History tab switch.
// Run: node bench/ui/home_ready.mjs [runs]   (VELDRIN_UI_DIST defaults to build/ui/dist)
import { join } from "node:path";

process.env.VELDRIN_UI_DIST ??= join(import.meta.dirname, "../../build/ui/dist");
const { launch, serveDist } = await import("../../ui/tests/browser/harness.mjs");

const runs = Number(process.argv[2] ?? 25);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serveDist();
const browser = await launch();
const ready = [];
const tabSwitch = [];
try {
  for (let i = 0; i < runs; i++) {
    const page = await browser.context.newPage();
    // Stamp the moment the mark appears, inside the page, so polling adds nothing.
    await page.addInitScript(() => {
      new MutationObserver((_, obs) => {
        if (document.querySelector("[data-veldrin-ready]")) {
          window.__readyAt = performance.now();
          obs.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(server.url, { waitUntil: "commit" });
    await page.waitForFunction(() => window.__readyAt !== undefined);
    ready.push(await page.evaluate(() => window.__readyAt));
    tabSwitch.push(
      await page.evaluate(async () => {
        const t0 = performance.now();
        [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === "Stats & History").click();
        while (!document.querySelector('[role="tab"][aria-selected="true"]')?.textContent?.startsWith("Stats")) {
          await new Promise((r) => requestAnimationFrame(r));
        }
        return performance.now() - t0;
      }),
    );
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
console.log(`BM_PageHomeReady   median ${median(ready).toFixed(1)} ms  (runs ${runs}, min ${Math.min(...ready).toFixed(1)} ms)`);
console.log(`BM_PageTabSwitch   median ${median(tabSwitch).toFixed(1)} ms  (runs ${runs})`);
