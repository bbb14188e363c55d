// Run with VELDRIN_SELF_TEST_SIZE=800x600: the window cannot be made smaller than 1100x720, and
// at that size a cash table from the real backend has its action bar inside the window.
untilDetail = () => `window ${innerWidth}x${innerHeight}`;
await until("the resize", () => innerWidth !== 1440);
// Let the size settle: the same for 10 frames.
for (let same = 0, last = ""; same < 10; await frame()) {
  const now = `${innerWidth}x${innerHeight}`;
  same = now === last ? same + 1 : 0;
  last = now;
}
check(innerWidth === 1100 && innerHeight === 720, `window ${innerWidth}x${innerHeight}, not its 1100x720 minimum`);
button("Sit down →").click();
const bar = await until("an action bar", () => {
  const alert = document.querySelector('[role="alert"]');
  if (alert) throw new Error(`start refused: ${alert.textContent}`);
  const instant = button("Instant");
  if (instant && instant.getAttribute("aria-pressed") !== "true") instant.click();
  return document.querySelector('[data-testid="action-bar"]');
});
const inside = (e) => { const r = e.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth; };
check(inside(bar), `action bar at ${JSON.stringify(bar.getBoundingClientRect())}`);
check(inside(document.querySelector('[data-testid="poker-table"]')), "table outside the window");
return { window: [innerWidth, innerHeight] };
