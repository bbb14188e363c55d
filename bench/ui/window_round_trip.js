// Window self-test for BM_WindowHeroRoundTrip: at a real cash table, a preflop hero action from
// its click to the first frame without the action bar (the answered view has handed the turn
// on). Folds each hand so the next comes quickly; resolves with the median in milliseconds.
const kSamples = 20;
// A player's click comes a while after the decision is drawn; clicking in the very frame the
// bar appears would time the tail of the previous view's arrival instead of the action.
const kThinkMs = 300;
const line = () => document.querySelector('[data-testid="table-line"]')?.textContent ?? "";

button("Sit down →").click();
await until("cash table", () => refusal() ?? document.querySelector('[data-testid="table-line"]'));
if (refusal()) throw new Error(`start refused: ${refusal()}`);
button("Instant").click();
const times = [];
while (times.length < kSamples) {
  const step = await until("hero decision or finished hand", () => {
    const bar = document.querySelector('[data-testid="action-bar"]');
    const fold = bar && [...bar.querySelectorAll("button")].find((b) => !b.disabled && (b.textContent === "Fold" || b.textContent === "Check"));
    return fold ?? button("Next hand →") ?? null;
  });
  if (step.textContent === "Next hand →" || !line().includes(" · Preflop")) {
    // Not a preflop decision (a checked big blind saw a flop): take it and move on.
    step.click();
    await until("the table moving on", () => !step.isConnected);
    continue;
  }
  await new Promise((r) => setTimeout(r, kThinkMs));
  const t0 = performance.now();
  step.click();
  while (step.isConnected) await frame();
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
return times[Math.floor(times.length / 2)];
