// First run: ask for a restart, which must come back through the close path to a new process.
// Second run (the restarted program): report.
if (localStorage.getItem("veldrinRestartTest") === null) {
  localStorage.setItem("veldrinRestartTest", "1");
  await window.__VELDRIN_INTERNALS__.invoke("process.restart");
  // Held by the window: a pending promise nothing refers to is collected, which ends the
  // self-test with "no longer reachable".
  window.pending = new Promise(() => {});
  await window.pending;
}
localStorage.removeItem("veldrinRestartTest");
return { restarted: true };
