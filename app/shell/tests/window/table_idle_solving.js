// Run at 1100x720 (VELDRIN_SELF_TEST_SIZE). At a cash table from the real backend, waiting on the
// hero at a heads-up postflop decision while the coach's solve runs: for 5 s the page asks for no
// animation frame and runs no animation, and its one timer is the seconds line's, at most one a
// second. The line counts on meanwhile; below the coach column's fold its text is not rendered
// (a tick there would composite the whole window), and scrolled into view it is.
const kQuietMs = 5000;
const line = () => document.querySelector('[data-testid="table-line"]')?.textContent ?? null;
const refining = () => document.querySelector('[data-testid="refining-card"]');
const seconds = () => Number(/^Solver running · (\d+) s$/.exec(document.querySelector('[data-testid="solve-elapsed"]')?.textContent ?? "")?.[1] ?? NaN);
untilDetail = () => `table line: ${line()}, window ${innerWidth}x${innerHeight}`;
const wait = setTimeout.bind(window);
const sleep = (ms) => new Promise((r) => wait(r, ms));

await until("the resize", () => innerWidth === 1100 && innerHeight === 720);
button("Sit down →").click();
await until("cash table", () => refusal() ?? line());
if (refusal()) throw new Error(`start refused: ${refusal()}`);
button("Instant").click();

// Counts what the page asks for over kQuietMs: animation frames, timers, intervals, running
// animations. The wrapped functions are put back before it resolves.
const quiet = async () => {
  const counts = { frames: 0, timers: 0, intervals: 0 };
  const saved = { raf: window.requestAnimationFrame, timeout: window.setTimeout, interval: window.setInterval };
  window.requestAnimationFrame = (f) => { counts.frames += 1; return saved.raf.call(window, f); };
  window.setTimeout = (f, ms, ...a) => { counts.timers += 1; return saved.timeout.call(window, f, ms, ...a); };
  window.setInterval = (f, ms, ...a) => { counts.intervals += 1; return saved.interval.call(window, f, ms, ...a); };
  const running = new Set();
  const start = performance.now();
  try {
    while (performance.now() - start < kQuietMs) {
      await sleep(250);
      for (const a of document.getAnimations()) {
        if (a.playState === "running") running.add(String(a.animationName ?? a.id ?? a.constructor.name));
      }
    }
  } finally {
    Object.assign(window, { requestAnimationFrame: saved.raf, setTimeout: saved.timeout, setInterval: saved.interval });
  }
  return { ...counts, animations: [...running], ms: performance.now() - start };
};

// Check or call until a decision shows the refining card; a solve that answers before the count
// is done leaves nothing to count, and the next decision is tried.
for (let decisions = 0; ; ) {
  const step = await until("hero decision or finished hand", () => {
    const bar = document.querySelector('[data-testid="action-bar"]');
    const live = bar ? [...bar.querySelectorAll("button")].filter((b) => !b.disabled) : [];
    if (live.length > 0 && refining()) return "solving";
    return live.find((b) => b.textContent === "Check" || b.textContent.startsWith("Call ")) ?? button("Next hand →") ?? null;
  }, 60000);
  if (step !== "solving") {
    const reply = answer(step, document.querySelector('[data-testid="poker-table"]'));
    step.click();
    await until("answer to the hero's action", () => refusal() ?? reply.arrived());
    reply.stop();
    if (refusal()) throw new Error(`refusal: ${refusal()}`);
    continue;
  }
  decisions += 1;
  check(decisions <= 6, "no solve ran long enough to count 5 s of its idle");
  const card = refining();
  const text = document.querySelector('[data-testid="solve-elapsed"]');
  // The column opens at its top; at this size the card sits below its fold.
  let column = text.parentElement;
  while (column && getComputedStyle(column).overflowY === "visible") column = column.parentElement;
  check(column !== null, "the coach column does not scroll");
  const below = () => text.getBoundingClientRect().top >= column.getBoundingClientRect().bottom;
  check(below(), `the seconds line is not below the fold: ${JSON.stringify([text.getBoundingClientRect(), column.getBoundingClientRect()])}`);
  // Let the last cards' fade-in end.
  await sleep(1000);
  const first = seconds();
  const counts = await quiet();
  const last = seconds();
  const hidden = !text.checkVisibility({ contentVisibilityAuto: true });
  text.scrollIntoView({ block: "nearest" });
  await frame();
  const shown = text.checkVisibility({ contentVisibilityAuto: true });
  if (refining() !== card || !text.isConnected) continue; // the solve answered: try the next decision
  // The line's timer aims at each whole second of the solve: one timer per edge in the window.
  const edges = Math.floor(counts.ms / 1000) + 1;
  check(counts.frames === 0 && counts.intervals === 0 && counts.animations.length === 0 && counts.timers <= edges,
        `busy while idle: ${JSON.stringify(counts)}`);
  check(Number.isInteger(first) && last - first >= edges - 2 && last - first <= edges,
        `the seconds went from ${first} to ${last} in ${Math.round(counts.ms)} ms`);
  check(hidden, "the seconds line below the fold is still rendered");
  check(shown, "the seconds line scrolled into view is not rendered");
  return { ...counts, seconds: [first, last], line: line(), window: [innerWidth, innerHeight] };
}
