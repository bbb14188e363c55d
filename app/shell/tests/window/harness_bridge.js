// Answers from another thread reach the page; a declined name and a dropped responder settle too.
const invoke = window.__VELDRIN_INTERNALS__.invoke;
const [late, early] = await Promise.all([
  invoke("drill_stats", { seats: 6, note: "héllo \u2014 ok" }),
  invoke("end_lab"),
]);
check(JSON.stringify(JSON.parse(late.ok)) === '{"echo":{"seats":6,"note":"héllo — ok"}}',
      "thread answer " + JSON.stringify(late));
check(early.ok === "null", "end_lab " + JSON.stringify(early));
const declined = await invoke("get_view");
check(declined.err === "Command get_view not found", "declined " + JSON.stringify(declined));
const dropped = await invoke("start_lab", {});
check(dropped.err === "command start_lab ended without an answer", "dropped " + JSON.stringify(dropped));
return { late: JSON.parse(late.ok), declined: declined.err };
