// First run: ask for a restart, which must come back through the close path to a new process.
// Second run (the restarted program): report, with what the first run's request was answered.
if (localStorage.getItem("veldrinRestartTest") === null) {
  localStorage.setItem("veldrinRestartTest", "1");
  const reply = await window.__VELDRIN_INTERNALS__.invoke("process.restart");
  // A restart under way answers, so the page never reads its drop as a failure.
  localStorage.setItem("veldrinRestartReply", JSON.stringify(reply));
  // Held by the window: a pending promise nothing refers to is collected, which ends the
  // self-test with "no longer reachable".
  window.pending = new Promise(() => {});
  await window.pending;
}
const reply = JSON.parse(localStorage.getItem("veldrinRestartReply") ?? "null");
localStorage.removeItem("veldrinRestartTest");
localStorage.removeItem("veldrinRestartReply");
return { restarted: true, reply };
