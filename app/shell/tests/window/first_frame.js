// No light window at launch: the window's first painted frame (read off the screen by the shell,
// before the page could draw) already shows the page's background, as the screen shows it now
// at the home screen's bottom-left corner, where nothing is drawn over it.
const onScreen = (x, y) => window.webkit.messageHandlers.veldrinScreen.postMessage({ x, y });
const first = await window.webkit.messageHandlers.veldrinFirstFrame.postMessage({});
// The page is on the screen once its primary-green button is: only then is the corner the page's.
const sit = button("Sit down →");
check(sit !== undefined, "no Sit down → button on the home screen");
const box = sit.getBoundingClientRect();
for (const end = Date.now() + 60000; ; await frame()) {
  const [, g] = await onScreen(Math.round(box.left + 6), Math.round(box.top + box.height / 2));
  if (g > 120) break;
  check(Date.now() < end, "the home screen never showed on the screen");
}
const page = await onScreen(4, window.innerHeight - 4);
check(Array.isArray(first) && first.length === 5, `first frame readings ${JSON.stringify(first)}`);
// A dark page: far from the theme's light grey (246, 245, 244) or white.
check(page.every((c) => c < 60), `the page's background ${JSON.stringify(page)}`);
for (const rgb of first)
  check(rgb.every((c, i) => Math.abs(c - page[i]) <= 3),
        `first frame ${JSON.stringify(rgb)}, the page's background ${JSON.stringify(page)}`);
return { first, page };
