// A session with a played hand, then the page waits; the test hangs up on the window, whose close
// must store it. The tournament history written empty tells the test the hand is played.
button("Sit down →").click();
await until("cash table", () => refusal() ?? document.querySelector('[data-testid="poker-table"]'));
button("Instant").click();
await playCashHand();
await window.__VELDRIN_INTERNALS__.invoke("clear_tournament_history", {});
window.pending = new Promise(() => {});
await window.pending;
