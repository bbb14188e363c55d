// Names reach the application exactly; other names and the shell's own services answer here.
const invoke = window.__VELDRIN_INTERNALS__.invoke;
const cases = [
  ["end_lab", {}, { ok: "null" }],
  ["getView", {}, { err: "Command getView not found" }],
  ["get_view ", {}, { err: "Command get_view  not found" }],
  ["window.close", {}, { err: "Command window.close not found" }],
  ["updater.check", {}, { err: "this build has no update server configured" }],
];
const answers = {};
for (const [name, args, expected] of cases) {
  const reply = await invoke(name, args);
  answers[name] = reply;
  check(JSON.stringify(reply) === JSON.stringify(expected),
        name + " answered " + JSON.stringify(reply));
}
// Answers in flight together all arrive.
const many = await Promise.all(Array.from({ length: 20 }, () => invoke("app.version")));
check(many.every((r) => r.ok === '"0.1.5"'), "parallel answers");
return answers;
