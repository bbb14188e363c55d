// The history lock is refused (a folder in its place): Exit keeps the table with the reason and
// a way to try again, and the session stays live; the window's close then waits (the test closes
// it without saving).
button("Sit down →").click();
await until("cash table", () => refusal() ?? document.querySelector('[data-testid="poker-table"]'));
button("Instant").click();
await playCashHand();
button("Exit").click();
const notice = await until("the kept-open notice", () => document.querySelector('[data-testid="kept-open-notice"]'));
const texts = () => [...notice.querySelectorAll("p")].map((p) => p.textContent);
const [text, reason] = texts();
check(text === "This session could not be saved. It stays open, so nothing is lost.", `text: ${text}`);
check(/^could not store the session: cannot lock \/.*\/com\.brenhold\.veldrin\/history\.lock: it is a folder, not a regular file$/.test(reason), `reason: ${reason}`);
button("Try again", notice).click();
await until("the try's answer", () => button("Try again", notice));
check(notice.isConnected && texts()[1] === reason, `after Try again: ${texts()}`);
check(document.querySelector('[data-testid="poker-table"]') !== null, "left the table");
const view = await window.__VELDRIN_INTERNALS__.invoke("get_view", {});
check(view.ok && JSON.parse(view.ok).stats.hands_played >= 1, `the session is not live: ${JSON.stringify(view)}`);
return { reason };
