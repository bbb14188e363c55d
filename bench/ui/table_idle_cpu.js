// Window self-test for BM_TableIdleCpu: sits at a real cash table until the hero is to act, lets
// the last drawing settle, then stays idle for 10 s and answers that window's start and end
// (milliseconds since the Unix epoch); the benchmark reads the page process's CPU time over it.
const kIdleMs = 10000;
const frame = () => new Promise((r) => requestAnimationFrame(r));
const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent === text && !b.disabled);
const refusal = () => document.querySelector('[role="alert"]')?.textContent ?? null;
button("Sit down →").click();
for (const end = Date.now() + 30000; ; await frame()) {
  if (refusal()) throw new Error(`start refused: ${refusal()}`);
  const instant = button("Instant");
  if (instant && instant.getAttribute("aria-pressed") !== "true") instant.click();
  const bar = document.querySelector('[data-testid="action-bar"]');
  if (bar && [...bar.querySelectorAll("button")].some((b) => !b.disabled)) break;
  if (Date.now() > end) throw new Error("no hero decision within 30 s");
}
await new Promise((r) => setTimeout(r, 1000));
const now = () => performance.timeOrigin + performance.now();
const from = now();
await new Promise((r) => setTimeout(r, kIdleMs));
return { from, to: now() };
