// One drill answer from the real backend: "Start drilling →", the first offered action by its
// key, the graded banner.

[...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === "Drill").click();
(await until("drill intro", () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Start drilling →"))).click();
const spot = await until("drill spot", () => document.querySelector('[data-testid="drill-spot"]') ?? document.querySelector('[role="alert"]'));
if (spot.getAttribute("role") === "alert") throw new Error(`drill refused: ${spot.textContent}`);
const hand = document.querySelector('[data-testid="drill-hand"]')?.textContent ?? "";
// Answer keys differ by spot: press the usual ones until one is taken (a graded spot ignores the rest).
let banner = null;
for (const key of ["f", "c", "r", "k", "a", "b", "s", "3", "4"]) {
  window.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  for (let i = 0; i < 30 && !banner; i++) {
    await frame();
    banner = document.querySelector('[data-testid="drill-banner"]');
  }
  if (banner) break;
}
if (!banner) throw new Error("no key answered the spot");
return { hand, verdict: document.querySelector('[data-testid="drill-verdict"]')?.textContent, banner: banner.textContent };
