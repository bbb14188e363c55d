// A tournament from the real backend: "Register →", the hero moves all-in at every decision so
// the field thins quickly, finished hands go on to the next, and the tournament ends either at
// its finish ("Back to setup →") or, if it is still running after the time budget, by "Exit".
const enabled = (root = document) => [...root.querySelectorAll("button")].filter((b) => !b.disabled);
const table = () => document.querySelector('[data-testid="poker-table"]');
const finish = () => document.querySelector('[data-slot="tournament-finish"]');

button("Tournament").click();
await until("register button", () => button("Register →"));
button("Register →").click();
const started = await until("tournament table", () => refusal() ?? table());
if (started === refusal()) {
  throw new Error(`registration refused: ${started}`);
}
button("Instant").click();
check(!button("New hand") && !document.querySelector('[data-testid="table-line"]'), "cash controls on the tournament table");

let hands = 0;
let shoves = 0;
// Past the time budget the play goes on until a hand has finished, however slow the machine.
const budget = Date.now() + 35000;
while (Date.now() < budget || hands === 0) {
  const next = await tableTurn("hero decision, finished hand or finish", finish);
  if (next === "finish") break;
  if (next.textContent === "Next hand →") {
    hands += 1;
    next.click();
    await until("next hand dealt", () => !next.isConnected || finish());
    continue;
  }
  const allIn = button("All-in", next);
  if (allIn) {
    allIn.click();
    await frame();
  }
  const act = enabled(next).find((b) => /^(Raise|Bet) /.test(b.textContent)) ??
    enabled(next).find((b) => b.textContent.startsWith("Call ") || b.textContent === "Check");
  check(act, `no action to take: ${next.textContent}`);
  if (allIn) shoves += 1;
  const reply = answer(act, table());
  act.click();
  await until("answer to the hero's action", () => reply.arrived() || finish());
  reply.stop();
}
check(refusal() === null, `refusal: ${refusal()}`);
check(hands >= 1 || finish(), "no tournament hand finished");

const over = finish() !== null;
button(over ? "Back to setup →" : "Exit").click();
await until("the home screen after leaving", () => table() === null && document.querySelector('[role="tab"]'));
check(refusal() === null, `refusal after leaving: ${refusal()}`);
return { hands, shoves, over };
