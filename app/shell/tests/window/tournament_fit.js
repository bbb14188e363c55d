// Run with VELDRIN_SELF_TEST_SIZE at one window size: at a tournament table from the real backend,
// on the hero's turn, the table's column holds the table and the action bar with nothing to
// scroll, and the bar ends, bottom border and all, inside the column and the window.
const table = () => document.querySelector('[data-testid="poker-table"]');
const finish = () => document.querySelector('[data-slot="tournament-finish"]');
untilDetail = () => `window ${innerWidth}x${innerHeight}`;

button("Tournament").click();
await until("register button", () => button("Register →"));
button("Register →").click();
const started = await until("tournament table", () => refusal() ?? table());
check(started !== refusal(), `registration refused: ${started}`);
button("Instant").click();
// The hero's first decision; a hand that ends without one goes on to the next.
for (;;) {
  const next = await tableTurn("hero decision or finished hand", finish);
  check(next !== "finish", "the tournament ended before the hero's turn");
  if (next.textContent !== "Next hand →") break;
  next.click();
  await until("next hand dealt", () => !next.isConnected || finish());
}
// The same sizes for 10 frames: the window has its size and the cards have faded in.
const main = document.querySelector("main");
const bar = document.querySelector('[data-testid="action-bar"]');
const measure = () => {
  const b = bar.getBoundingClientRect();
  const m = main.getBoundingClientRect();
  return { window: [innerWidth, innerHeight], overflow: main.scrollHeight - main.clientHeight, bar: b.bottom, column: m.bottom };
};
let shown = measure();
for (let same = 0; same < 10; await frame()) {
  const now = measure();
  same = JSON.stringify(now) === JSON.stringify(shown) ? same + 1 : 0;
  shown = now;
}
check(bar.isConnected, "the action bar went away before it was measured");
check(shown.overflow === 0, `the table's column overflows by ${shown.overflow} px at ${shown.window.join("x")}`);
check(shown.bar <= shown.column && shown.column <= innerHeight, `the bar ends at ${shown.bar}, its column at ${shown.column}`);
return shown;
