// The home screen's notice of games a start stored after the program had ended under them, in
// the built page with a fake shell that answers the backend's once-only list.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { browserSuite, kFakeBridge, openHome } from "./harness.mjs";

const env = browserSuite();
const golden = (name) => readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden", name), "utf8");

const kShell = (recovered) => ({
  "app.version": { ok: '"0.1.5"' },
  "updater.check": { ok: "null" },
  // The backend hands the list out once; later asks answer [].
  recovered_games: [{ ok: recovered }, { ok: "[]" }],
  start_session: { ok: golden("game_view_full.json") },
  get_view: { ok: golden("game_view_full.json") },
  solve_postflop: { ok: "null" },
  solve_postflop_line: { ok: "null" },
  end_session: { ok: golden("session_history.json") },
  session_history: { ok: golden("session_history.json") },
  lifetime_overflow: { ok: golden("lifetime_overflow.json") },
});

const asked = (page) => page.evaluate(() => window.__calls.filter(([n]) => n === "recovered_games").length);

describe("notice of games left open when the program stopped", () => {
  it("both texts exactly, once, until ×", async () => {
    const recovered = '[{"game":"session","hands":3008},{"game":"tournament","hands":41}]';
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, kShell(recovered)]);
    const notice = page.getByTestId("recovered-notice");
    await notice.waitFor();
    assert.equal(await notice.getAttribute("role"), "status");
    assert.deepEqual(await notice.locator("p").allTextContents(), [
      "Your last session was still open when the program stopped. Its 3,008 hands are kept in the Session Log.",
      "Your last tournament was still open when the program stopped. Its 41 hands are kept in the Tournament Log.",
    ]);
    assert.equal(await notice.getByRole("button", { name: "Dismiss" }).textContent(), "×");
    await page.getByRole("tab", { name: "Stats & History" }).click();
    await page.getByTestId("log-title").waitFor();
    assert.equal(await notice.count(), 1);
    await notice.getByRole("button", { name: "Dismiss" }).click();
    assert.equal(await notice.count(), 0);
    // A table and back: not shown again, not asked again.
    await page.getByRole("tab", { name: "Play" }).click();
    await page.getByRole("button", { name: "Sit down →" }).click();
    await page.getByTestId("poker-table").waitFor();
    await page.getByRole("button", { name: "Exit" }).click();
    await page.getByTestId("log-title").waitFor();
    assert.equal(await notice.count(), 0);
    assert.equal(await asked(page), 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("nothing recovered: no notice", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, kShell("[]")]);
    await page.waitForFunction(() => window.__calls.some(([n]) => n === "recovered_games"));
    await page.getByRole("tab", { name: "Stats & History" }).click();
    await page.getByTestId("log-title").waitFor();
    assert.equal(await page.getByTestId("recovered-notice").count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
