// The page comes from our scheme, with its style sheet and script, and no content-security policy.
check(location.href.startsWith("veldrin://app/"), "page address " + location.href);
check(window.__VELDRIN_SHELL__ === true, "in-shell flag");
check(typeof window.__VELDRIN_INTERNALS__?.invoke === "function", "bridge marker");
check(document.styleSheets.length > 0 && document.styleSheets[0].cssRules.length > 0, "style sheet");
const page = await fetch("/index.html");
check(page.status === 200, "index status " + page.status);
check(page.headers.get("content-type")?.startsWith("text/html"), "index type");
check(page.headers.get("content-security-policy") === null, "no CSP header");
const missing = await fetch("/assets/missing.js");
check(missing.status === 404, "missing file status " + missing.status);
const version = await window.__VELDRIN_INTERNALS__.invoke("app.version");
check(JSON.parse(version.ok) === "0.1.5", "version " + JSON.stringify(version));
check(window.innerWidth === 1440 && window.innerHeight === 900,
      "window size " + window.innerWidth + "x" + window.innerHeight);
return { page: location.href, version: JSON.parse(version.ok) };
