// Tells the harness that the page runs, then waits until the window is closed from outside.
await window.__VELDRIN_INTERNALS__.invoke("end_lab");
await new Promise(() => {});
