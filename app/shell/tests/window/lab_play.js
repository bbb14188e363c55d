// A lab spot from the real backend: the builder's defaults played, one scripted opponent action
// round-trips, then "Done" returns to the Lab tab.
const line = () => document.querySelector('[data-testid="lab-line"]')?.textContent ?? null;
untilDetail = () => `lab line: ${line()}`;
const bar = () => document.querySelector('[data-testid="scripting-bar"]');

[...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === "Lab").click();
await until("lab builder", () => button("Play this spot →"));
button("Play this spot →").click();
const started = await until("lab screen", () => refusal() ?? line());
if (started === refusal()) throw new Error(`start refused: ${started}`);
check(started.startsWith("Preflop · "), `lab line ${started}`);

// The default spot opens with an opponent to act: script it to fold.
const scripted = await until("scripting bar", () => bar());
const who = scripted.querySelector("p").textContent;
button("Fold", scripted).click();
await until("answer to the scripted action", () => refusal() || !scripted.isConnected || bar()?.querySelector("p").textContent !== who);
check(!document.querySelector('[data-testid="lab-error"]'), `refused: ${refusal()}`);
const after = bar()?.querySelector("p").textContent ?? (document.querySelector('[data-testid="action-bar"]') ? "hero to act" : "other");

button("Done").click();
await until("Lab tab after Done", () => line() === null &&
  [...document.querySelectorAll('[role="tab"][aria-selected="true"]')].some((t) => t.textContent === "Lab"));
return { started, scripted: who, after };
