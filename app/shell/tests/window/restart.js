// First run: ask for a restart, which must come back through the close path to a new process.
// The window goes only once the page has read the answer, so this run's result carries it.
// Second run (the restarted program): report that it ran.
if (localStorage.getItem("veldrinRestartTest") === null) {
  localStorage.setItem("veldrinRestartTest", "1");
  // A restart under way answers, so the page never reads its drop as a failure.
  return { restarting: true, reply: await window.__VELDRIN_INTERNALS__.invoke("process.restart") };
}
localStorage.removeItem("veldrinRestartTest");
return { restarted: true };
