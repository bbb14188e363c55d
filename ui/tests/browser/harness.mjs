// Serves the built page on loopback and drives the machine's Chromium against it.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

const kMime = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

export const distDir = resolve(process.env.VELDRIN_UI_DIST ?? join(import.meta.dirname, "../../dist"));
export const chromiumPath = process.env.VELDRIN_CHROMIUM ?? "/usr/bin/chromium";

export function serveDist() {
  if (!statSync(join(distDir, "index.html"), { throwIfNoEntry: false })) {
    throw new Error(`no built page in ${distDir}: build the veldrin-ui target or set VELDRIN_UI_DIST`);
  }
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? "/", "http://127.0.0.1").pathname;
    const file = normalize(join(distDir, path === "/" ? "index.html" : path));
    if (!file.startsWith(distDir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": kMime[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  return new Promise((ok) =>
    server.listen(0, "127.0.0.1", () =>
      ok({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      }),
    ),
  );
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "veldrin-ui-browser-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1440, height: 900 },
    // Amounts and dates follow the user's locale: the tests fix one.
    locale: "en-US",
    timezoneId: "UTC",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Opens the page and waits for the home tabs to be clickable; collects console errors. */
export async function openHome(context, url, initScript) {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  // An init script is a function, or [function, argument].
  if (Array.isArray(initScript)) await page.addInitScript(initScript[0], initScript[1]);
  else if (initScript) await page.addInitScript(initScript);
  await page.goto(url);
  await page.waitForSelector("[data-veldrin-ready]", { timeout: 30_000 });
  return { page, errors };
}

export const tabTexts = (page, nth = 0) =>
  page.locator('[role="tablist"]').nth(nth).locator('[role="tab"]').allTextContents();

export const activeTabs = (page) => page.locator('[role="tab"][aria-selected="true"]').allTextContents();

/** One server and one browser for a test file; `env.server.url`, `env.browser.context`. */
export function browserSuite() {
  const env = {};
  before(async () => {
    env.server = await serveDist();
    env.browser = await launch();
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.close();
  });
  return env;
}

/** A fake shell (an init script) answering each command from a script: a command's entry is an
 *  answer, or a queue of answers whose last one repeats. `window.__calls` records the requests. */
export const kFakeBridge = (script) => {
  window.__calls = [];
  window.__script = script;
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name, args) {
      window.__calls.push([name, JSON.stringify(args)]);
      const queue = window.__script[name];
      if (queue === undefined) return Promise.resolve({ err: `Command ${name} not found` });
      const next = Array.isArray(queue) ? (queue.length > 1 ? queue.shift() : queue[0]) : queue;
      return Promise.resolve(next);
    },
  };
};

/** A session's statistics before any hand. */
export const kZeroStats = {
  hands_played: 0,
  decisions: 0,
  optimal: 0,
  in_range: 0,
  mistakes: 0,
  accuracy_pct: 0,
  optimal_pct: 0,
  ev_lost_bb: 0,
  net_result_chips: 0,
  bb_per_100: 0,
  winrate: {
    bb_per_100: 0,
    std_dev_per_100: 0,
    std_error: null,
    ci_low: 0,
    ci_high: 0,
    ci_level: 0.95,
    hands: 0,
    is_significant_winner: false,
    is_significant_loser: false,
  },
  recent: [],
  by_villain: [],
  by_position: [],
  by_skill: [],
  leaks: [],
  freq_discipline: [],
  mdf_discipline: [],
  allin: { count: 0, expected_chips: 0, actual_chips: 0 },
  ev_bb_per_100: null,
};

/** Reads until three readings 100 ms apart agree: what was animating or giving way has settled
 *  (on a busy machine two frames of a fade can match). */
export async function settle(page, read) {
  for (let last = await read(), same = 0; ;) {
    await page.waitForTimeout(100);
    const now = await read();
    same = JSON.stringify(now) === JSON.stringify(last) ? same + 1 : 0;
    if (same === 2) return now;
    last = now;
  }
}
