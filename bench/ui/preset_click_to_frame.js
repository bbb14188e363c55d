// Window self-test for BM_WindowPresetClickToFrame: at a real cash table waiting on the hero, a
// size preset's click to the next painted frame (the frame callback after the click, then the
// task after that frame, which runs once it is drawn). Alternates two presets so every click
// changes the bar; resolves with the median of 21 clicks in milliseconds.
const kSamples = 21;
const kThinkMs = 120;
const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));

button("Sit down →").click();
await until("cash table", () => refusal() ?? document.querySelector('[data-testid="poker-table"]'), 30000);
if (refusal()) throw new Error(`start refused: ${refusal()}`);
button("Instant").click();
// A decision with a size chooser: fold the hands that offer none.
const bar = await until("hero decision with presets", () => {
  const b = document.querySelector('[data-testid="action-bar"]');
  if (b && button("All-in", b)) {
    const presets = [...b.querySelectorAll("button")].filter((x) => !x.disabled && x.parentElement === button("All-in", b).parentElement);
    if (presets.length >= 3) return b;
  }
  const skip = (b && (button("Fold", b) ?? button("Check", b))) ?? button("Next hand →");
  if (skip) skip.click();
  return null;
}, 30000);
const row = button("All-in", bar).parentElement;
const presets = [...row.querySelectorAll("button")].filter((b) => !b.disabled).slice(0, 2);
await new Promise((r) => setTimeout(r, 500));
const times = [];
for (let i = 0; i < kSamples; i++) {
  await new Promise((r) => setTimeout(r, kThinkMs));
  const t0 = performance.now();
  presets[i % 2].click();
  await painted();
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
return times[Math.floor(times.length / 2)];
