// Tells the harness that the page runs, then waits until the window is closed from outside.
await window.__VELDRIN_INTERNALS__.invoke("end_lab");
// Held by the window: a pending promise nothing refers to is collected, which ends the
// self-test with "no longer reachable".
window.pending = new Promise(() => {});
await window.pending;
