// The built page in a plain browser: preview data, no shell.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, openHome, tabTexts } from "./harness.mjs";

const env = browserSuite();

// Throws while drawing the home tabs once the test raises the flag: a fault inside React's render.
const kFaultInjector = () => {
  const map = Array.prototype.map;
  Array.prototype.map = function (...a) {
    if (window.__breakTabs && this.length === 4 && this[3]?.label === "Stats & History")
      throw new Error("injected fault");
    return map.apply(this, a);
  };
};

describe("page on preview data", () => {
  it("shows the four tabs in order with Play active and no notices", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    assert.deepEqual(await tabTexts(page), ["Play", "Drill", "Lab", "Stats & History"]);
    assert.deepEqual(await activeTabs(page), ["Play"]);
    assert.equal(await page.getByTestId("version-badge").count(), 0);
    assert.equal(await page.getByTestId("update-banner").count(), 0);
    assert.equal(await page.evaluate(() => "__VELDRIN_SHELL__" in window || "__VELDRIN_INTERNALS__" in window), false);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("refuses a lab start with the lab text and stays home", async () => {
    const { page } = await openHome(env.browser.context, env.server.url);
    await page.getByRole("tab", { name: "Lab" }).click();
    await page.getByRole("button", { name: "Play this spot →" }).click();
    assert.equal(await page.getByRole("alert").textContent(), "The Situation Lab requires the desktop app.");
    assert.deepEqual(await activeTabs(page), ["Lab"]);
    await page.close();
  });

  it("exits a tournament to Stats & History with Tournaments", async () => {
    const { page } = await openHome(env.browser.context, env.server.url);
    await page.getByRole("button", { name: "Tournament", exact: true }).click();
    await page.getByRole("button", { name: "Register →" }).click();
    await page.getByRole("button", { name: "Exit" }).click();
    await page.getByRole("tab", { name: "Tournaments" }).waitFor();
    assert.deepEqual(await activeTabs(page), ["Stats & History", "Tournaments"]);
    await page.close();
  });

  it("replaces the window with the crash screen, and Reload brings home back", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, kFaultInjector);
    await page.evaluate(() => (window.__breakTabs = true));
    await page.getByRole("tab", { name: "Drill" }).click();
    const title = page.getByRole("heading", { name: "Something broke on this screen" });
    await title.waitFor();
    assert.equal(await title.textContent(), "Something broke on this screen");
    assert.equal(
      await page.locator("p").first().textContent(),
      "The table state is safe — the engine keeps running underneath. Reload the interface to continue where you left off.",
    );
    assert.match(await page.getByTestId("crash-detail").textContent(), /injected fault/);
    assert.equal(await page.getByRole("tab").count(), 0);
    assert.ok(
      errors.some((e) => e.startsWith("Render crash:")),
      errors.join("\n"),
    );
    await page.getByRole("button", { name: "Reload" }).click();
    await page.waitForSelector("[data-veldrin-ready]");
    assert.equal(await page.evaluate(() => window.__breakTabs), undefined);
    assert.deepEqual(await activeTabs(page), ["Play"]);
    await page.close();
  });
});
