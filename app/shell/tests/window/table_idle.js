// At a cash table from the real backend, waiting on the hero: for 5 s the page asks for no
// animation frame, schedules no timer and runs no animation, so the window has nothing to redraw.
const kQuietMs = 5000;

button("Sit down →").click();
await until("cash table", () => refusal() ?? document.querySelector('[data-testid="poker-table"]'));
if (refusal()) throw new Error(`start refused: ${refusal()}`);
button("Instant").click();
await until("hero decision", () => {
  const bar = document.querySelector('[data-testid="action-bar"]');
  return bar && [...bar.querySelectorAll("button")].some((b) => !b.disabled);
});
// Let the last cards' fade-in end.
const wait = setTimeout.bind(window);
await new Promise((r) => wait(r, 1000));

const counts = { frames: 0, timers: 0, intervals: 0 };
const saved = { raf: window.requestAnimationFrame, timeout: window.setTimeout, interval: window.setInterval };
window.requestAnimationFrame = (f) => { counts.frames += 1; return saved.raf.call(window, f); };
window.setTimeout = (f, ms, ...a) => { counts.timers += 1; return saved.timeout.call(window, f, ms, ...a); };
window.setInterval = (f, ms, ...a) => { counts.intervals += 1; return saved.interval.call(window, f, ms, ...a); };
const running = [];
const start = performance.now();
while (performance.now() - start < kQuietMs) {
  await new Promise((r) => wait(r, 250));
  for (const a of document.getAnimations()) {
    if (a.playState === "running") running.push(String(a.animationName ?? a.id ?? a.constructor.name));
  }
}
Object.assign(window, { requestAnimationFrame: saved.raf, setTimeout: saved.timeout, setInterval: saved.interval });
const quiet = counts.frames === 0 && counts.timers === 0 && counts.intervals === 0 && running.length === 0;
if (!quiet) throw new Error(`busy while idle: ${JSON.stringify({ ...counts, animations: [...new Set(running)] })}`);
return { ...counts, animations: 0, window: [window.innerWidth, window.innerHeight] };
