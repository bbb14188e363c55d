// Only our page loads: other addresses, frames, new windows and window changes are refused.
const settle = () => new Promise((resolve) => setTimeout(resolve, 400));
const width = window.outerWidth, height = window.outerHeight;
check(window.open("http://127.0.0.1:9/") === null, "new window opened");
for (const src of ["http://127.0.0.1:9/", "file:///etc/hostname", "veldrin://other/index.html"]) {
  const frame = document.createElement("iframe");
  frame.src = src;
  document.body.append(frame);
  await settle();
  // A refused frame keeps no document or the empty one; a loaded one would be cross-origin.
  let inside = "(none)";
  try { if (frame.contentWindow) inside = frame.contentWindow.location.href; } catch { inside = "(cross-origin)"; }
  check(inside === "(none)" || inside === "about:blank", "frame loaded " + src + " as " + inside);
  frame.remove();
}
window.resizeTo(800, 600);
window.moveTo(0, 0);
window.close();
await settle();
check(window.outerWidth === width && window.outerHeight === height, "window resized from the page");
location.href = "http://127.0.0.1:9/";
await settle();
check(location.href.startsWith("veldrin://app/"), "navigated to " + location.href);
return { page: location.href };
