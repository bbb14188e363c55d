// Run with VELDRIN_SELF_TEST_SIZE=1100x720,1920x1080*50: the shell moves the window between the
// two every 100 ms, 50 times round, then back to its own 1440x900. At a cash table from the real
// backend the coach column is scrolled all along. A postflop decision is held with its solve
// running and the page silent for longer than WebKit keeps its JavaScript context (10 s), then
// played, so the solve answers after that context is gone. Once the rounds are done and such a
// decision was held, the program must still answer.
const kSilentMs = 11000;
const done = () => innerWidth === 1440 && innerHeight === 900;
const line = () => document.querySelector('[data-testid="table-line"]')?.textContent ?? null;
const refining = () => document.querySelector('[data-testid="refining-card"]');
const wait = setTimeout.bind(window);
const sleep = (ms) => new Promise((r) => wait(r, ms));
// The cycles the page itself saw: a loaded machine paints fewer frames than the shell makes sizes.
let cycles = 0;
let wide = innerWidth === 1920;
addEventListener("resize", () => {
  if (wide && innerWidth === 1100) cycles += 1;
  wide = innerWidth === 1920;
});
let scrolls = 0;
const scroll = () => {
  const column = document.querySelector('aside[data-slot="coach"]');
  if (column === null) return;
  column.scrollTop = scrolls % 2 === 0 ? column.scrollHeight : 0;
  scrolls += 1;
};
untilDetail = () => `table line: ${line()}, window ${innerWidth}x${innerHeight}, ${cycles} cycles`;
const live = () => {
  const bar = document.querySelector('[data-testid="action-bar"]');
  return bar ? [...bar.querySelectorAll("button")].filter((b) => !b.disabled) : [];
};
const play = async (step) => {
  const reply = answer(step, document.querySelector('[data-testid="poker-table"]'));
  step.click();
  await until("answer to the hero's action", () => refusal() ?? reply.arrived());
  reply.stop();
  if (refusal()) throw new Error(`refusal: ${refusal()}`);
};

// Six tight players fold to heads-up flops more often than the default nine.
const pick = (group, label) => {
  const choice = button(label, document.querySelector(`[role="group"][aria-label="${group}"]`) ?? undefined);
  check(choice !== undefined, `no choice ${label} for ${group}`);
  choice.click();
};
pick("Players", "6");
pick("Opponent skill", "Hard");
await frame();
button("Sit down →").click();
await until("cash table", () => refusal() ?? line());
if (refusal()) throw new Error(`start refused: ${refusal()}`);
button("Instant").click();

let held = 0;
let longest = 0;
const begun = performance.now();
while (held === 0) {
  check(performance.now() - begun < 45000, `after 45 s at the table no decision was held: ${cycles} cycles seen, window ${innerWidth}x${innerHeight}`);
  const step = await until("hero decision or finished hand", () => {
    scroll();
    if (live().length > 0 && refining()) return "solving";
    return live().find((b) => b.textContent === "Check" || b.textContent.startsWith("Call ")) ?? button("Next hand →") ?? null;
  }, 60000);
  if (step !== "solving") {
    await play(step);
    continue;
  }
  const start = performance.now();
  while (refining() && performance.now() - start < kSilentMs) {
    scroll();
    await sleep(50);
  }
  longest = Math.max(longest, performance.now() - start);
  if (refining()) held += 1;
  const act = live().find((b) => b.textContent === "Check" || b.textContent.startsWith("Call "));
  if (act) await play(act);
}
await until("the window's rounds to end", () => {
  scroll();
  return done();
}, 120000);
check(cycles > 0, "the page saw no size cycle");
// The stale solve answers at once.
await sleep(1000);
const invoke = window.__VELDRIN_INTERNALS__.invoke;
const version = await invoke("app.version");
check(version.ok === '"0.1.5"', `app.version answered ${JSON.stringify(version)}`);
const view = await invoke("get_view");
check(typeof JSON.parse(view.ok ?? "null")?.stage === "string", `get_view answered ${JSON.stringify(view).slice(0, 200)}`);
return { cycles, scrolls, held, longest: Math.round(longest), line: line() };
