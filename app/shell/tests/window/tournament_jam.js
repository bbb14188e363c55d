// A tournament from the real backend with Auto: Off at Instant pace: the hero moves all-in at
// every decision. Each jam's hand must end on "Next hand →" within a few seconds; a jam everyone
// folds to must end settled (the jam back on the hero's plate, not all in, a pot that is only
// what was won), with "Next hand →" drawn on the screen, not only in the page, and waiting there.
const enabled = (root = document) => [...root.querySelectorAll("button")].filter((b) => !b.disabled);
const table = () => document.querySelector('[data-testid="poker-table"]');
const finish = () => document.querySelector('[data-slot="tournament-finish"]');
const chips = (text) => Number(text.replace(/[^0-9]/g, ""));
const hero = () => table().querySelector('[data-seat="0"]');
const boardCards = () => table().querySelectorAll('[data-testid="board"] [data-card]').length;
// What the display shows at a point of the page (the self-test's own handler): a stale frame has
// a right document and a wrong picture.
const onScreen = (x, y) => window.webkit.messageHandlers.veldrinScreen.postMessage({ x, y });
const shown = async (b) => {
  const box = b.getBoundingClientRect();
  const y = Math.round(box.top + box.height / 2);
  const [inside, outside] = [await onScreen(Math.round(box.left + 6), y), await onScreen(Math.round(box.left - 24), y)];
  return Math.abs(inside[1] - outside[1]) + Math.abs(inside[0] - outside[0]) > 60;
};
untilDetail = () => document.querySelector('[data-testid="play-area"]')?.textContent ?? null;

button("Tournament").click();
await until("register button", () => button("Register →"));
button("Register →").click();
await until("tournament table", () => refusal() ?? table());
check(refusal() === null, `registration refused: ${refusal()}`);
button("Instant").click();
button("Auto: On").click();
await until("Auto: Off", () => button("Auto: Off"));

let jams = 0;
let foldedTo = 0;
// Past the time budget the jams go on until one is folded to (or the tournament ends), however
// slow the machine.
const budget = Date.now() + 30000;
while ((Date.now() < budget || foldedTo === 0) && foldedTo < 8) {
  const next = await tableTurn("hero decision, finished hand or finish", finish);
  if (next === "finish") break;
  if (next.textContent === "Next hand →") {
    next.click();
    await until("next hand dealt", () => !next.isConnected || finish());
    continue;
  }
  const allIn = button("All-in", next);
  if (!allIn) {
    const act = enabled(next).find((b) => b.textContent.startsWith("Call ") || b.textContent === "Check");
    check(act, `no action to take: ${next.textContent}`);
    act.click();
    await until("answer to the hero's action", () => !act.isConnected || finish());
    continue;
  }
  allIn.click();
  // A player's moment between choosing the size and pressing the jam, as in the play that stalled.
  await new Promise((r) => setTimeout(r, 800));
  const jam = enabled(next).find((b) => /^(Raise|Bet) /.test(b.textContent));
  check(jam, `no jam to make: ${next.textContent}`);
  const preflop = boardCards() === 0;
  const before = chips(hero().querySelector('[data-testid="seat-stack"]').textContent);
  jam.click();
  jams += 1;
  // Instant pace: eight folds take about half a second; a stalled table never gets there.
  const end = await until("the jam's hand to end", () => finish() ?? button("Next hand →"));
  if (end === finish()) break;
  if (!preflop || boardCards() !== 0) continue;
  // Nobody called: the hand ended before the flop.
  foldedTo += 1;
  const stack = chips(hero().querySelector('[data-testid="seat-stack"]').textContent);
  const pot = chips(document.querySelector('[data-testid="pot"]').textContent);
  check(stack > before, `the hero's plate after a jam folded to: ${stack} (was ${before})`);
  check(!hero().textContent.includes("All-in"), "the hero still drawn all in after the jam was folded to");
  check(pot < stack, `the pot ${pot} still holds the jam (hero ${stack})`);
  // On the screen too, not only in the document: the button is drawn where it is. A busy machine
  // paints late; a stale frame never changes by itself.
  const nextHand = button("Next hand →");
  let drawn = false;
  for (const end = Date.now() + 60000; !drawn && Date.now() < end; await frame()) drawn = await shown(nextHand);
  check(drawn, `"Next hand →" in the page but not on the screen (pot ${pot}, hero ${stack})`);
  // Auto: Off: the finished hand waits for the button.
  await new Promise((r) => setTimeout(r, 2500));
  check(nextHand.isConnected && button("Next hand →") === nextHand, "the finished hand moved on with Auto: Off");
}
check(refusal() === null, `refusal: ${refusal()}`);
check(foldedTo >= 1 || finish(), `no jam was folded to in ${jams} jams`);
button(finish() ? "Back to setup →" : "Exit").click();
await until("the home screen after leaving", () => table() === null && document.querySelector('[role="tab"]'));
return { jams, foldedTo };
