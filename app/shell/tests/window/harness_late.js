// An answer 11 s after its request, with the page silent meanwhile (WebKit has let the context of
// the request's message go by then), still settles the page's promise; the bridge answers on.
const invoke = window.__VELDRIN_INTERNALS__.invoke;
const start = performance.now();
const late = await invoke("solve_postflop");
const ms = performance.now() - start;
check(late.ok === '{"late":true}', `late answer ${JSON.stringify(late)}`);
check(ms >= 10500, `answered after ${Math.round(ms)} ms`);
const after = await Promise.all([invoke("end_lab"), invoke("app.version")]);
check(after[0].ok === "null" && after[1].ok === '"0.1.5"', `then ${JSON.stringify(after)}`);
return { late: JSON.parse(late.ok), seconds: Math.floor(ms / 1000) };
