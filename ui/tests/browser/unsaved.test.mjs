// The history screens' notice when an ended game was not stored, in the built page with a fake
// shell that answers from the backend's own golden texts.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, openHome, settle } from "./harness.mjs";

const env = browserSuite();
const golden = (name) => readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden", name), "utf8");

// Answers by command name: the JSON text to return, or { err }, or { err, times, then }: the
// error that many times, then `then`. `end_session: "fresh"` answers the stored list with this
// game's record at its head (stamped now, with the view's hands).
const kFakeShell = (answers) => {
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name) {
      window.__asked = { ...window.__asked, [name]: (window.__asked?.[name] ?? 0) + 1 };
      let a = answers[name];
      // A list: its answers in turn, the last one kept.
      if (Array.isArray(a)) a = a.length > 1 ? a.shift() : a[0];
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

// Every box of what the player plays by, and the notice's.
const playBoxes = (page, noticeId = "kept-open-notice") =>
  page.evaluate((noticeId) => {
    const box = (e, kind) => {
      const r = e.getBoundingClientRect();
      return { kind, x: r.left, y: r.top, r: r.right, b: r.bottom };
    };
    const all = (sel, kind) => [...document.querySelectorAll(sel)].map((e) => box(e, kind));
    const main = document.querySelector("main");
    return {
      notice: all(`[data-testid=${noticeId}]`, "notice")[0] ?? null,
      overflow: main.scrollHeight - main.clientHeight,
      list: [
        ...all("[data-plate]", "seat plate"),
        ...all("[data-seat] [data-card]", "hole card"),
        ...all("[data-testid=seat-stack]", "stack"),
        ...all("[data-testid=board]", "board"),
        ...all("[data-testid=pot]", "pot"),
        ...all("[data-testid=coach-tiles]", "coach tiles"),
        ...all("[data-testid=action-bar] button", "action button"),
        ...all("[data-slot=tournament-status]", "tournament strip"),
        ...all("[data-testid=poker-table]", "table"),
      ],
    };
  }, noticeId);
// The boxes once the table has given way to the band, or taken its room back.
const settledBoxes = (page, noticeId) => settle(page, () => playBoxes(page, noticeId));
const covers = (a, b) => Math.min(a.r, b.r) - Math.max(a.x, b.x) > 0.5 && Math.min(a.b, b.b) - Math.max(a.y, b.y) > 0.5;

describe("the kept-open notice covers nothing the player plays by", () => {
  const reason = "could not store the session: cannot lock /data/history.lock: it is a folder, not a regular file";
  for (const [w, h] of [
    [1100, 720],
    [1366, 768],
    [1440, 900],
  ]) {
    for (const game of ["session", "tournament"]) {
      it(`${game} at ${w}x${h}: plates, cards, stacks, the coach's tiles, the bar and the strip stay clear`, async () => {
        const answers = { ...kShell, end_session: { err: reason }, end_tournament: { err: reason } };
        const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
        await page.setViewportSize({ width: w, height: h });
        if (game === "session") await page.getByRole("button", { name: "Sit down →" }).click();
        else {
          await page.getByRole("button", { name: "Tournament", exact: true }).click();
          await page.getByRole("button", { name: "Register →" }).click();
        }
        await page.getByTestId("poker-table").waitFor();
        const before = await playBoxes(page);
        await page.getByRole("button", { name: "Exit" }).click();
        await page.getByTestId("kept-open-notice").waitFor();
        const { notice, overflow, list } = await settledBoxes(page);
        assert.ok(list.some((p) => p.kind === "coach tiles") || game === "tournament", "no coach tiles");
        assert.ok(list.filter((p) => p.kind === "seat plate").length >= 2, "no seats");
        for (const p of list)
          assert.ok(
            !covers(notice, p),
            `the notice ${JSON.stringify(notice)} covers the ${p.kind} ${JSON.stringify(p)}`,
          );
        for (const p of list)
          assert.ok(
            p.y >= 0 && p.b <= h + 0.5 && p.x >= 0 && p.r <= w + 0.5,
            `the ${p.kind} ${JSON.stringify(p)} off ${w}x${h}`,
          );
        // The table's column scrolls no further than before: the table gave the band its height.
        assert.ok(
          overflow <= before.overflow + 1,
          `the table's column overflows by ${overflow} px, ${before.overflow} before`,
        );
        assert.equal(list.length, before.list.length);
        // Dismissed, the table takes its room back.
        await page.getByTestId("kept-open-notice").getByRole("button", { name: "Dismiss" }).click();
        await page.getByTestId("kept-open-notice").waitFor({ state: "detached" });
        const after = await settledBoxes(page);
        const table = (l) => l.find((p) => p.kind === "table");
        assert.deepEqual(table(after.list), table(before.list));
        assert.deepEqual(errors, []);
        await page.close();
      });
    }
  }
});

// A view that tells the game's last keep on disk failed, from the golden one.
const notKept = (name, reason) => JSON.stringify({ ...JSON.parse(golden(name)), keep_failed: reason });

describe("the band of hands that cannot be kept on disk", () => {
  const reason =
    "cannot write /data/com.brenhold.veldrin/kept-session-4242-777-0123456789abcdef.json.tmp-Ab12Cd: No space left on device";
  const kText = {
    session:
      "This session's last hand could not be kept on disk. If the program stops before a hand is kept again, the hands since are lost.",
    tournament:
      "This tournament's last hand could not be kept on disk. If the program stops before a hand is kept again, the hands since are lost.",
  };

  it("told once with the reason; hidden by × until a keep works, then told anew, and gone when keeps work", async () => {
    const failing = notKept("game_view_full.json", reason);
    const working = golden("game_view_full.json");
    const answers = { ...kShell, start_session: failing, hero_action: [failing, working, failing, working] };
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
    await page.getByRole("button", { name: "Sit down →" }).click();
    await page.getByTestId("poker-table").waitFor();
    const band = page.getByTestId("keep-failed-notice");
    await band.waitFor();
    assert.equal(await band.getAttribute("role"), "alert");
    assert.deepEqual(await band.locator("p").allTextContents(), [kText.session, reason]);
    assert.equal(await band.getByRole("button").count(), 1); // × only: play goes on
    await band.getByRole("button", { name: "Dismiss" }).click();
    assert.equal(await band.count(), 0);
    // One action and its answer taken in.
    let acted = 0;
    const act = async () => {
      await page.getByRole("button", { name: "Fold" }).click();
      acted += 1;
      await page.waitForFunction((n) => window.__asked?.hero_action === n, acted);
      await settle(page, () => page.getByTestId("keep-failed-notice").count());
    };
    await act(); // still failing: stays hidden
    assert.equal(await band.count(), 0);
    await act(); // a keep worked
    assert.equal(await band.count(), 0);
    await act(); // failing again: told again
    await band.waitFor();
    assert.deepEqual(await band.locator("p").allTextContents(), [kText.session, reason]);
    await act(); // works again: gone
    await band.waitFor({ state: "detached" });
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const [w, h] of [
    [1100, 720],
    [1440, 900],
  ]) {
    it(`the tournament's at ${w}x${h}: its text, and it covers nothing the player plays by`, async () => {
      const answers = {
        ...kShell,
        start_tournament: notKept("tournament_view_full.json", reason.replace("session", "tournament")),
      };
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeShell, answers]);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("button", { name: "Tournament", exact: true }).click();
      await page.getByRole("button", { name: "Register →" }).click();
      const band = page.getByTestId("keep-failed-notice");
      await band.waitFor();
      assert.deepEqual(await band.locator("p").allTextContents(), [
        kText.tournament,
        reason.replace("session", "tournament"),
      ]);
      const { notice, list } = await settledBoxes(page, "keep-failed-notice");
      assert.ok(list.filter((p) => p.kind === "seat plate").length >= 2, "no seats");
      for (const p of list) {
        assert.ok(!covers(notice, p), `the band ${JSON.stringify(notice)} covers the ${p.kind} ${JSON.stringify(p)}`);
        assert.ok(
          p.y >= 0 && p.b <= h + 0.5 && p.x >= 0 && p.r <= w + 0.5,
          `the ${p.kind} ${JSON.stringify(p)} off ${w}x${h}`,
        );
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
