// A cash session played hand after hand until the test kills the program; each finished hand is
// kept on disk, which the test watches.
button("Sit down →").click();
await until("cash table", () => refusal() ?? document.querySelector('[data-testid="poker-table"]'));
button("Instant").click();
for (;;) await playCashHand();
