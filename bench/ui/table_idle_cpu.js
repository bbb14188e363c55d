// Window self-test for BM_TableIdleCpu: sits at a real cash table until the hero is to act
// (kDecision, set by the benchmark: "preflop", or "postflop" with the coach's solve running; the
// hero checks or calls until a heads-up postflop decision comes), lets the last drawing settle,
// then stays idle for 10 s and answers that window's start and end (milliseconds since the Unix
// epoch); the benchmark reads the page process's CPU time over it.
const kIdleMs = 10000;
const solving = () => document.querySelector('[data-testid="refining-card"]') !== null;
// Set on a hero action, cleared by the page's answer (any change to it).
let waiting = false;
new MutationObserver(() => { waiting = false; }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
button("Sit down →").click();
for (const end = Date.now() + 60000; ; await frame()) {
  if (refusal()) throw new Error(`start refused: ${refusal()}`);
  if (Date.now() > end) throw new Error(`no ${kDecision} decision within 60 s`);
  const instant = button("Instant");
  if (instant && instant.getAttribute("aria-pressed") !== "true") instant.click();
  button("Next hand →")?.click();
  const bar = document.querySelector('[data-testid="action-bar"]');
  const live = bar ? [...bar.querySelectorAll("button")].filter((b) => !b.disabled) : [];
  if (live.length === 0 || waiting) continue;
  if (kDecision === "preflop" || solving()) break;
  // Not there yet: check or call and wait for the answer.
  const act = live.find((b) => b.textContent === "Check" || b.textContent.startsWith("Call "));
  if (act) { waiting = true; act.click(); }
}
await new Promise((r) => setTimeout(r, 1000));
const now = () => performance.timeOrigin + performance.now();
const from = now();
await new Promise((r) => setTimeout(r, kIdleMs));
return { from, to: now(), solving: solving() };
