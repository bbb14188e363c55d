// Stand-in page for builds without the front end: four tabs and the version from the shell.
const root = document.getElementById("root");
const bar = document.createElement("nav");
for (const name of ["Play", "Drill", "Lab", "Stats & History"]) {
  const tab = document.createElement("button");
  tab.textContent = name;
  if (name === "Play") tab.className = "active";
  bar.append(tab);
}
const badge = document.createElement("span");
badge.className = "badge";
bar.append(badge);
const note = document.createElement("p");
note.textContent = "The interface is not built into this program yet.";
root.append(bar, note);
bar.dataset.veldrinReady = "";
const bridge = window.__VELDRIN_INTERNALS__;
if (bridge) {
  bridge.invoke("app.version").then((reply) => {
    if ("ok" in reply) badge.textContent = "v" + JSON.parse(reply.ok);
  });
}
