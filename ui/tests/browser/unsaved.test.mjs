// The history screens' notice when an ended game was not stored, in the built page with a fake
// shell that answers from the backend's own golden texts.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();
const golden = (name) => readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden", name), "utf8");

// Answers by command name: the JSON text to return, or { err }, or { err, times, then }: the
// error that many times, then `then`. `end_session: "fresh"` answers the stored list with this
// game's record at its head (stamped now, with the view's hands).
const kFakeShell = (answers) => {
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name) {
      let a = answers[name];
      if (a?.times !== undefined) a = a.times-- > 0 ? { err: a.err } : a.then;
      if (a === "fresh") {
        const list = JSON.parse(answers.session_history);
        list[0] = { ...list[0], ts_ms: Date.now() + 2, summary: { ...list[0].summary, hands_played: 7 } };
        a = JSON.stringify(list);
      }
      if (a === undefined) return Promise.resolve({ err: `Command ${name} not found` });
      return Promise.resolve(typeof a === "string" ? { ok: a } : a);
    },
  };
};

const kShell = {
  "app.version": '"0.1.5"',
  "updater.check": "null",
  start_session: golden("game_view_full.json"),
  get_view: golden("game_view_full.json"),
  solve_postflop: "null",
  solve_postflop_line: "null",
  session_history: golden("session_history.json"),
  lifetime_overflow: golden("lifetime_overflow.json"),
  start_tournament: golden("tournament_view_full.json"),
  tournament_view: golden("tournament_view_full.json"),
  tournament_history: golden("tournament_history.json"),
  tournament_lifetime_overflow: golden("tournament_lifetime_overflow.json"),
};

const noticeTexts = (page) => page.getByTestId("unsaved-notice").locator("p").allTextContents();

async function playCashThenExit(page) {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByTestId("poker-table").waitFor();
  await page.getByRole("button", { name: "Exit" }).click();
  await page.getByTestId("log-title").waitFor();
}

describe("notice of a game that was not saved", () => {
  it("a session missing from the stored list: the notice over the history, until dismissed", async () => {
    // The list answered holds only older records (the golden list's head is a year old).
    const answers = { ...kShell, end_session: golden("session_history.json") };
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
    await playCashThenExit(page);
    assert.deepEqual(await activeTabs(page), ["Stats & History", "Cash"]);
    const notice = page.getByTestId("unsaved-notice");
    assert.equal(await notice.getAttribute("role"), "alert");
    assert.deepEqual(await noticeTexts(page), ["This session could not be saved to your history."]);
    assert.equal(await notice.getByRole("button", { name: "Dismiss" }).textContent(), "×");
    assert.equal(await page.getByTestId("log-row").count(), 2); // the stored list is still shown
    await notice.getByRole("button", { name: "Dismiss" }).click();
    assert.equal(await notice.count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("a failed end stays at the table with its reason; Try again leaves once it is stored", async () => {
    const reason = "could not store the session: cannot lock /data/history.lock: it is a folder, not a regular file";
    const answers = { ...kShell, end_session: { err: reason, times: 2, then: "fresh" } };
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
    await page.getByRole("button", { name: "Sit down →" }).click();
    await page.getByTestId("poker-table").waitFor();
    await page.getByRole("button", { name: "Exit" }).click();
    const notice = page.getByTestId("kept-open-notice");
    await notice.waitFor();
    assert.equal(await notice.getAttribute("role"), "alert");
    assert.deepEqual(await notice.locator("p").allTextContents(), [
      "This session could not be saved. It stays open, so nothing is lost.",
      reason,
    ]);
    assert.equal(await page.getByTestId("poker-table").count(), 1); // still at the table
    // Exit again is the same try; the second fails too and the table stays.
    await page.getByRole("button", { name: "Exit" }).click();
    await notice.getByRole("button", { name: "Try again" }).waitFor();
    assert.equal(await page.getByTestId("poker-table").count(), 1);
    await notice.getByRole("button", { name: "Try again" }).click();
    await page.getByTestId("log-title").waitFor();
    assert.deepEqual(await activeTabs(page), ["Stats & History", "Cash"]);
    assert.equal(await page.getByTestId("unsaved-notice").count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("a tournament missing from the stored list: its twin on the Tournament Log", async () => {
    const answers = { ...kShell, end_tournament: golden("tournament_history.json") };
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
    await page.getByRole("button", { name: "Tournament", exact: true }).click();
    await page.getByRole("button", { name: "Register →" }).click();
    await page.getByTestId("poker-table").waitFor();
    await page.getByRole("button", { name: "Exit" }).click();
    await page.getByTestId("log-title").waitFor();
    assert.deepEqual(await activeTabs(page), ["Stats & History", "Tournaments"]);
    assert.deepEqual(await noticeTexts(page), ["This tournament could not be saved to your history."]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("a session stored at the head: no notice", async () => {
    const answers = { ...kShell, end_session: "fresh" };
    const { page } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
    await playCashThenExit(page);
    await page.getByTestId("log-row").first().waitFor();
    assert.equal(await page.getByTestId("unsaved-notice").count(), 0);
    await page.close();
  });

  it("a history too large to read says so on the Session Log", async () => {
    const reason =
      "cannot read /data/session_history.json: its 3.00 GB are more than the 1.40 GB of memory this machine can spare now";
    const answers = { ...kShell, session_history: { err: reason } };
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
    await page.getByRole("tab", { name: "Stats & History" }).click();
    const unreadable = page.getByTestId("log-unreadable");
    await unreadable.waitFor();
    assert.equal(await unreadable.getAttribute("role"), "alert");
    assert.deepEqual(await unreadable.locator("p").allTextContents(), [
      "Your history could not be read, so none of it is shown.",
      reason,
    ]);
    assert.equal(await page.getByTestId("log-empty").count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("the preview, which stores nothing, shows no notice", async () => {
    const { page } = await openHome(env.browser.context, env.server.url);
    await playCashThenExit(page);
    assert.equal(await page.getByTestId("unsaved-notice").count(), 0);
    await page.close();
  });
});
