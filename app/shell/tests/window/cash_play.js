// A cash session from the real backend: "Sit down →", hero actions until the hand completes,
// "Next hand →" deals the next one, "Exit" ends the session on Stats & History.
const starting = (prefix) => [...document.querySelectorAll("button")].find((b) => b.textContent.startsWith(prefix) && !b.disabled);
const line = () => document.querySelector('[data-testid="table-line"]')?.textContent ?? null;
untilDetail = () => `table line: ${line()}`;

button("Sit down →").click();
const started = await until("cash table", () => refusal() ?? line());
if (started === refusal()) {
  throw new Error(`start refused: ${started}`);
}
button("Instant").click();
const hand = (text) => Number(/^Hand #(\d+) · /.exec(text ?? "")?.[1] ?? NaN);
const first = hand(line());
check(Number.isInteger(first), `table line ${line()}`);
check(/^Pot/.test(document.querySelector('[data-testid="pot"]')?.textContent ?? ""), "pot shown");

// Check or call every decision, so the hand runs to its end (often a showdown).
let actions = 0;
const streets = new Set();
for (;;) {
  const step = await until("hero decision or finished hand", () => {
    const bar = document.querySelector('[data-testid="action-bar"]');
    const act = bar && [...bar.querySelectorAll("button")].find((b) => !b.disabled && (b.textContent === "Check" || b.textContent.startsWith("Call ")));
    return act ?? button("Next hand →") ?? null;
  });
  if (step.textContent === "Next hand →") break;
  streets.add(line().split(" · ")[1]);
  const reply = answer(step, document.querySelector('[data-testid="poker-table"]'));
  step.click();
  actions += 1;
  await until("answer to the hero's action", reply.arrived);
  reply.stop();
}
check(refusal() === null, `refusal: ${refusal()}`);
const finished = line();
button("Next hand →")?.click();
await until("next hand", () => hand(line()) === first + 1);
check(!button("Next hand →"), "next hand still offered");

// Exit ends the session and lands on the history tab.
button("Exit").click();
await until("Stats & History after Exit", () => line() === null &&
  [...document.querySelectorAll('[role="tab"][aria-selected="true"]')].some((t) => t.textContent === "Stats & History"));
check(refusal() === null, `refusal after exit: ${refusal()}`);
return { first, finished, next: first + 1, actions, streets: [...streets] };
