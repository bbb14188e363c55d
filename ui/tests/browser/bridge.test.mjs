// The built page with a fake shell bridge: update notices, version badge and command traffic.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

// What the shell's document-start script provides, answering from a table the test fills in.
// `window.__calls` records every request as [name, JSON text of the arguments].
const kFakeBridge = (answers) => {
  window.__calls = [];
  window.__answers = answers;
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name, args) {
      window.__calls.push([name, JSON.stringify(args)]);
      const a = window.__answers[name];
      if (a === undefined) return Promise.resolve({ err: `Command ${name} not found` });
      if (a.hold) return new Promise((resolve) => (window.__release = () => resolve(a.hold)));
      return Promise.resolve(a);
    },
  };
};

const kLatest = { "app.version": { ok: '"0.1.5"' }, "updater.check": { ok: "null" } };
const kUpdate = {
  "app.version": { ok: '"0.1.5"' },
  "updater.check": { ok: '{"version":"0.2.0","notes":"Faster solver","pub_date":"2026-12-01T00:00:00Z"}' },
};
const calls = (page, name) => page.evaluate((n) => window.__calls.filter((c) => c[0] === n), name);

describe("page inside a fake shell", () => {
  it("shows the grey badge with “· latest” and no banner when up to date", async () => {
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, kLatest]);
    const badge = page.getByTestId("version-badge");
    await page.getByText("· latest").waitFor();
    assert.equal(await badge.textContent(), "v0.1.5· latest");
    // The page draws the tooltip: the window would leave a native one blank after a click.
    assert.equal(await badge.getAttribute("title"), null);
    await badge.hover();
    assert.equal(await page.getByRole("tooltip").textContent(), "You're running the newest version");
    await badge.click();
    await page.mouse.move(700, 450);
    assert.equal(await page.getByRole("tooltip").textContent(), "You're running the newest version");
    assert.equal(await page.getByTestId("update-banner").count(), 0);
    assert.equal((await calls(page, "updater.check")).length, 2);
    await page.close();
  });

  it("offers an update in the banner and the amber pill; a failed install shows its text", async () => {
    const reason = "the update's signature is for version 0.1.4, not the offered 0.2.0";
    const answers = { ...kUpdate, "updater.download_and_install": { hold: { err: reason } } };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, answers]);
    const banner = page.getByTestId("update-banner");
    await banner.waitFor();
    assert.equal(await banner.textContent(), "Veldrin v0.2.0 is readyUpdate & restart");
    assert.equal(await banner.locator(".font-semibold").textContent(), "v0.2.0");
    const pill = page.getByRole("button", { name: "v0.1.5 → v0.2.0 available" });
    assert.equal(await pill.getAttribute("title"), "You're on v0.1.5 — click to update to v0.2.0 and restart");
    await banner.getByRole("button", { name: "Update & restart" }).click();
    assert.equal(await banner.getByRole("button").textContent(), "Updating…");
    assert.equal(await banner.getByRole("button").isDisabled(), true);
    await page.evaluate(() => window.__release());
    await page.getByText("Update failed").waitFor();
    assert.equal(await banner.textContent(), `Update failed — download the latest from veldrin.brenhold.com${reason}`);
    assert.equal(await banner.getByTestId("update-failure-reason").textContent(), reason);
    // The reason is a line of its own under the failure text.
    const [text, why] = await Promise.all([
      banner.getByText("Update failed — download the latest from veldrin.brenhold.com").boundingBox(),
      banner.getByTestId("update-failure-reason").boundingBox(),
    ]);
    assert.ok(why.y >= text.y + text.height - 1, "the reason is below the failure text");
    assert.equal((await calls(page, "process.restart")).length, 0);
    await page.close();
  });

  it("sends a copy the package manager owns there, with nothing to install", async () => {
    const managed = {
      "app.version": { ok: '"0.1.5"' },
      "updater.check": { ok: '{"version":"0.2.0","notes":null,"pub_date":null,"package_manager":true}' },
    };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, managed]);
    const banner = page.getByTestId("update-banner");
    await banner.waitFor();
    assert.equal(await banner.textContent(), "Veldrin v0.2.0 is out — update it with your system's package manager");
    assert.equal(await banner.getByRole("button").count(), 0);
    const pill = page.getByTestId("version-badge");
    assert.equal(await pill.textContent(), "v0.1.5 → v0.2.0 available");
    await pill.click();
    assert.equal(
      await page.getByRole("tooltip").textContent(),
      "You're on v0.1.5 — update to v0.2.0 with your system's package manager",
    );
    assert.equal((await calls(page, "updater.download_and_install")).length, 0);
    await page.close();
  });

  it("tells a copy in a read-only folder what to do; a click on its pill keeps the tooltip drawn", async () => {
    const readOnly = {
      "app.version": { ok: '"0.1.5"' },
      "updater.check": {
        ok: '{"version":"0.2.0","notes":null,"pub_date":null,"read_only_folder":"/usr/local/libexec/veldrin"}',
      },
    };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, readOnly]);
    const banner = page.getByTestId("update-banner");
    await banner.waitFor();
    assert.equal(
      await banner.textContent(),
      "Veldrin v0.2.0 is out — this copy's folder is read-only: install the new version the way you installed this one",
    );
    assert.equal(await banner.getByRole("button").count(), 0);
    const pill = page.getByTestId("version-badge");
    assert.equal(await pill.textContent(), "v0.1.5 → v0.2.0 available");
    assert.equal(await pill.getAttribute("title"), null);
    await pill.hover();
    const tip = page.getByRole("tooltip");
    const text =
      "You're on v0.1.5 — v0.2.0 is out, but /usr/local/libexec/veldrin is read-only: install it the way you installed this copy";
    assert.equal(await tip.textContent(), text);
    await pill.click();
    await page.mouse.move(700, 450);
    assert.equal(await tip.textContent(), text);
    // Drawn in full below the pill, inside the window, over the page.
    const [box, under] = await Promise.all([tip.boundingBox(), pill.boundingBox()]);
    assert.ok(box.y >= under.y + under.height, "the tooltip is below the pill");
    assert.ok(box.x >= 0 && box.x + box.width <= 1440, "the tooltip is inside the window");
    const color = await tip.evaluate((el) => getComputedStyle(el).backgroundColor);
    assert.notEqual(color, "rgba(0, 0, 0, 0)");
    // Clicking elsewhere puts it away.
    await page.mouse.click(700, 450);
    assert.equal(await tip.count(), 0);
    assert.equal((await calls(page, "updater.download_and_install")).length, 0);
    await page.close();
  });

  it("installs from the pill, then restarts; a failed pill install returns to its text", async () => {
    const ok = { ...kUpdate, "updater.download_and_install": { ok: "null" }, "process.restart": { ok: "null" } };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, ok]);
    await page.getByRole("button", { name: "v0.1.5 → v0.2.0 available" }).click();
    await page.waitForFunction(() => window.__calls.some((c) => c[0] === "process.restart"));
    assert.deepEqual((await page.evaluate(() => window.__calls.map((c) => c[0]))).slice(-2), [
      "updater.download_and_install",
      "process.restart",
    ]);
    await page.close();

    const failing = { ...kUpdate, "updater.download_and_install": { hold: { err: "disk full" } } };
    const second = await openHome(env.browser.context, env.server.url, [kFakeBridge, failing]);
    const pill = second.page.getByRole("button", { name: "v0.1.5 → v0.2.0 available" });
    await pill.click();
    assert.equal(await second.page.getByTestId("version-badge").textContent(), "Updating…");
    await second.page.evaluate(() => window.__release());
    await pill.waitFor();
    assert.equal(await second.page.getByTestId("version-badge").textContent(), "v0.1.5 → v0.2.0 available");
    await second.page.close();
  });

  it("checks twice on every return to the home screen", async () => {
    const question = {
      hand: "JJ",
      cards: [],
      position: "CO",
      situation: "Facing a raise",
      scenario: "CO · 100bb",
      num_seats: 9,
      stack_bb: 100,
      actions: [],
      seats: [],
      bubble_factor: 1,
      icm_context: "",
    };
    const stats = {
      total: 0,
      optimal: 0,
      in_range: 0,
      mistakes: 0,
      accuracy_pct: 0,
      optimal_pct: 0,
      streak: 0,
      best_streak: 0,
      per_situation: [],
    };
    const answers = {
      ...kLatest,
      drill_next: { ok: JSON.stringify(question) },
      drill_stats: { ok: JSON.stringify(stats) },
    };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, answers]);
    await page.getByText("· latest").waitFor();
    assert.equal((await calls(page, "updater.check")).length, 2);
    await page.getByRole("tab", { name: "Drill" }).click();
    await page.getByRole("button", { name: "Start drilling →" }).click();
    await page.getByTestId("drill-spot").waitFor();
    await page.getByRole("button", { name: "Exit" }).click();
    await page.getByText("· latest").waitFor();
    assert.deepEqual(await activeTabs(page), ["Drill"]);
    assert.equal((await calls(page, "updater.check")).length, 4);
    assert.equal((await calls(page, "app.version")).length, 2);
    assert.deepEqual(await calls(page, "drill_next"), [["drill_next", '{"bias":[],"format":"Cash","seats":null}']]);
    await page.close();
  });

  it("sends a cash start through the bridge and shows its refusal under the button", async () => {
    const answers = {
      ...kLatest,
      start_session: { err: "invalid args `config` for command `start_session`: missing field `ante`" },
    };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeBridge, answers]);
    await page.getByRole("button", { name: "Sit down →" }).click();
    const alert = page.getByRole("alert");
    await alert.waitFor();
    assert.equal(await alert.textContent(), "invalid args `config` for command `start_session`: missing field `ante`");
    assert.deepEqual(await activeTabs(page), ["Play"]);
    assert.deepEqual(await calls(page, "start_session"), [
      [
        "start_session",
        '{"config":{"num_seats":9,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200,"rake_bps":0,"rake_cap":0,"straddle":false},"heroSeat":0,"difficulty":"Medium"}',
      ],
    ]);
    await page.close();
  });

  it("shows the loading lines until the first views arrive", async () => {
    const view = { hold: { err: "no active session" } };
    const { page } = await openHome(env.browser.context, env.server.url, [
      kFakeBridge,
      { ...kLatest, start_session: view },
    ]);
    await page.getByRole("button", { name: "Sit down →" }).click();
    const line = page.locator("p", { hasText: "Dealing in" });
    assert.equal(await line.textContent(), "Dealing in…");
    await page.evaluate(() => window.__release());
    await page.getByRole("alert").waitFor();
    assert.equal(await page.getByRole("alert").textContent(), "no active session");
    await page.close();
  });
});
