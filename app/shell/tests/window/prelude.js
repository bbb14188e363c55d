// The helpers every window self-test shares; the build writes this before each script.
const check = (ok, what) => { if (!ok) throw new Error(what); };
const frame = () => new Promise((r) => requestAnimationFrame(r));
const button = (text, root = document) => [...root.querySelectorAll("button")].find((b) => b.textContent === text && !b.disabled);
const refusal = () => document.querySelector('[role="alert"]')?.textContent ?? null;
// What a script adds to a time-out's message (the table line, the window's size).
let untilDetail = () => null;
// Waits, a frame at a time, for `test` to answer something; a crashed page or the time-out fails.
// The time-out only catches a hang: a busy machine takes seconds for what a quiet one does at once.
const until = async (what, test, ms = 60000) => {
  for (const end = Date.now() + ms; ; await frame()) {
    const crash = document.querySelector('[data-testid="crash-detail"]');
    if (crash) throw new Error(`the page crashed: ${crash.textContent}`);
    const value = test();
    if (value) return value;
    if (Date.now() > end) {
      const detail = untilDetail();
      throw new Error(`no ${what} within ${ms} ms${detail ? ` (${detail})` : ""}`);
    }
  }
};
// The view that answered a hero action has arrived once the action bar is gone or, when the hero
// acts again at once, once the table itself shows a change (pot, stacks, board, the seat to act).
const answer = (step, table) => {
  let changed = false;
  const watch = new MutationObserver(() => { changed = true; });
  watch.observe(table, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ["class"] });
  return { arrived: () => changed || !step.isConnected, stop: () => watch.disconnect() };
};
// A table's next turn: "finish" once `finish()` finds the end, the action bar once it has a
// button to press, or the "Next hand →" button.
const tableTurn = (what, finish) => until(what, () => {
  if (finish()) return "finish";
  const bar = document.querySelector('[data-testid="action-bar"]');
  if (bar && [...bar.querySelectorAll("button")].some((b) => !b.disabled)) return bar;
  return button("Next hand →") ?? null;
});
// Plays the cash table's hand to its end (checking or calling) until the next one is dealt, so
// the session has a recorded hand.
const playCashHand = async () => {
  const hand = () => Number(/^Hand #(\d+) · /.exec(document.querySelector('[data-testid="table-line"]')?.textContent ?? "")?.[1] ?? NaN);
  const first = hand();
  for (;;) {
    const step = await until("hero decision or finished hand", () => {
      if (hand() !== first) return "dealt";
      const bar = document.querySelector('[data-testid="action-bar"]');
      const act = bar && [...bar.querySelectorAll("button")].find((b) => !b.disabled && (b.textContent === "Check" || b.textContent.startsWith("Call ")));
      return act ?? button("Next hand →") ?? null;
    });
    if (step === "dealt") return;
    const next = step.textContent === "Next hand →";
    const reply = answer(step, document.querySelector('[data-testid="poker-table"]'));
    step.click();
    await until(next ? "next hand" : "answer to the hero's action", () => (next ? hand() !== first : reply.arrived()));
    reply.stop();
  }
};
