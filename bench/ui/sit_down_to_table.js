// Window self-test for BM_WindowOpenToTable: clicks "Sit down →" as soon as the home screen is
// ready and resolves once the cash table's action bar can be clicked. The table is switched to
// "Instant" as soon as it shows, so the bots ahead of the hero do not add their "Fast" delays
// (seconds at a full ring) to the window's own time; a bot timer already armed keeps its delay.
// Answers {"table": ms, "ready": ms} on the page's clock: the first view's arrival (the table
// drawn) and the clickable action bar; between them the page waits on the bots' pacing.
// A refused start (or no table within 30 s) rejects, so the benchmark reports the failure
// instead of a time.
button("Sit down →").click();
let table = null;
for (let i = 0; i < 3000; i++) {
  const refusal = document.querySelector('[role="alert"]');
  if (refusal) throw new Error(`start refused: ${refusal.textContent}`);
  if (table === null && document.querySelector('[data-testid="poker-table"]')) table = performance.now();
  const instant = button("Instant");
  if (instant && instant.getAttribute("aria-pressed") !== "true") instant.click();
  const bar = document.querySelector('[data-testid="action-bar"]');
  if (bar && [...bar.querySelectorAll("button")].some((b) => !b.disabled)) {
    const ready = performance.now();
    return { table: table ?? ready, ready };
  }
  await new Promise((r) => requestAnimationFrame(r));
}
throw new Error("no cash table with an action bar within the deadline");
