// The Session Log and the Tournament Log over the preview histories.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { browserSuite, kFakeBridge, openHome } from "./harness.mjs";

const env = browserSuite();
const texts = (page, id) => page.getByTestId(id).allTextContents();

async function openStats(page, sub) {
  await page.getByRole("tab", { name: "Stats & History" }).click();
  await page.getByRole("tab", { name: sub }).click();
  await page.getByTestId("log-row").first().waitFor();
}

describe("statistics pages", () => {
  it("Session Log: tiles, breakdowns, simulator, an open row, the profile name across a reload, Clear all", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await openStats(page, "Cash");
    assert.equal(await page.getByTestId("log-title").textContent(), "Session Log");
    assert.deepEqual(await texts(page, "log-tile"), [
      "Sessions3",
      "Hands193",
      "Lifetime win rate+93bb/100",
      "GTO accuracy90%",
    ]);
    assert.equal(
      await page.getByTestId("log-trend").textContent(),
      "↑ Improving over your last 3 sessions · +2% GTO accuracy",
    );
    assert.equal(await page.getByTestId("log-luck").textContent(), "EV-adjusted win rate +93.3 bb/100");
    assert.deepEqual(await page.getByTestId("combined-rows").locator("li").allTextContents(), [
      "vs Aggressive72d88%+13 bb/100",
      "vs Tight90d90%+50 bb/100",
    ]);
    assert.deepEqual(await page.getByTestId("breakdown-list").locator("h3").allTextContents(), [
      "Vs opponent style (lifetime)",
      "Vs skill tier (lifetime)",
    ]);
    assert.deepEqual(await page.getByTestId("breakdown-list").first().locator("li").allTextContents(), [
      "Station54d86%−25 bb/100",
      "Reg72d88%+13 bb/100",
      "TAG90d90%+50 bb/100",
    ]);
    assert.equal(await page.getByTitle("decisions graded").count(), 8);
    assert.equal(await page.getByTestId("variance-mean").textContent(), "Expected result: +46500 bb ± 2012 bb (1σ)");
    await page.getByLabel("Win rate (bb/100)").fill("5");
    assert.deepEqual(await texts(page, "variance-row"), [
      "P(net loss over these hands)10.7%",
      "P(finish ≥5 buy-ins below EV)40.2%",
      "P(finish ≥10 buy-ins below EV)31.0%",
    ]);
    assert.deepEqual(await texts(page, "row-title"), [
      "Evening grindMedium",
      "Medium · Nov 13",
      "Crushed the Hard tableMedium",
    ]);
    assert.deepEqual(await texts(page, "row-right"), ["64h92%+141 bb/100", "41h86%−73 bb/100", "88h90%+136 bb/100"]);

    await page.getByTestId("log-row").nth(1).locator("button").first().click();
    assert.deepEqual(await page.getByTestId("row-body").locator("> div").first().locator("> span").allTextContents(), [
      "Net −60",
      "Decisions 66",
      "EV lost 6.0 bb",
      "Optimal 66%",
    ]);
    assert.equal(await page.getByPlaceholder("What did you work on / notice this session?").count(), 1);
    assert.equal(await page.getByRole("button", { name: "Delete session" }).count(), 1);

    await page.getByPlaceholder("Add your name / profile (optional)").fill("Ann");
    assert.equal(await page.getByTestId("log-title").textContent(), "Ann's Session Log");
    await page.reload();
    await page.waitForSelector("[data-veldrin-ready]");
    await openStats(page, "Cash");
    assert.equal(await page.getByTestId("log-title").textContent(), "Ann's Session Log");
    await page.getByPlaceholder("Add your name / profile (optional)").fill("   ");
    assert.equal(await page.getByTestId("log-title").textContent(), "Session Log");
    assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), ["pokerProfileName"]);

    await page.getByRole("button", { name: "Clear all" }).click();
    assert.equal(await page.getByTestId("clear-confirm").textContent(), "Clear all sessions?Yes, clearCancel");
    await page.getByRole("button", { name: "Yes, clear" }).click();
    assert.equal(
      await page.getByTestId("log-empty").textContent(),
      "No sessions saved yet. Play a hand or two and your session is logged here automatically — win-rate, GTO accuracy, leaks, and whether you're improving over time.",
    );
    await page.getByRole("tab", { name: "Tournaments" }).click();
    await page.getByRole("tab", { name: "Cash" }).click();
    await page.getByTestId("log-row").first().waitFor();
    assert.equal(await page.getByTestId("log-row").count(), 3);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("Tournament Log: tiles, distribution, rows and an open row, Clear all", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await openStats(page, "Tournaments");
    assert.equal(await page.getByTestId("log-title").textContent(), "Tournament Log");
    assert.equal(await page.getByText("MTT results — finish, ITM, and ROI (in buy-ins)").count(), 1);
    assert.deepEqual(await texts(page, "log-tile"), [
      "Tournaments3206 hands",
      "ITM67%2 cashes",
      "ROI+460%small sample",
      "Net+13.8buy-ins",
      "Avg finish14%of field (lower better)",
      "Wins · final tables1 · 21 deep run",
      "P/F accuracy87%vs Nash+ICM",
      "Deep-run rate33%top 10% of field",
    ]);
    assert.equal(
      await page.getByTestId("finish-dist").textContent(),
      "Finish distribution1 win1 final table0 ITM1 out of money",
    );
    assert.deepEqual(await texts(page, "row-title"), ["Won it!MediumWON", "Medium · Nov 12OUT", "Deep runMediumITM"]);
    assert.deepEqual(await texts(page, "row-right"), ["1 / 4592h+1250%", "12 / 4544h−100%", "4 / 3070h+230%"]);
    assert.equal(await page.getByTitle("finish / field").count(), 3);
    await page.getByTestId("log-row").nth(2).locator("button").first().click();
    assert.deepEqual(await page.getByTestId("row-body").locator("> div").first().locator("> *").allTextContents(), [
      "Beat field 90%",
      "Cash 3.30 buy-ins",
      "Levels 6",
      "P/F acc 87%",
      "Stack journey (bb) start 150 → peak 145 → final 0",
    ]);
    assert.equal(await page.getByPlaceholder("e.g. Sunday Major").inputValue(), "Deep run");
    await page.getByRole("button", { name: "Clear all" }).click();
    assert.equal(await page.getByTestId("clear-confirm").textContent(), "Clear all tournaments?Yes, clearCancel");
    await page.getByRole("button", { name: "Cancel" }).click();
    assert.equal(await page.getByRole("button", { name: "Clear all" }).count(), 1);
    await page.getByRole("button", { name: "Clear all" }).click();
    await page.getByRole("button", { name: "Yes, clear" }).click();
    assert.match(
      await page.getByTestId("log-empty").textContent(),
      /^No tournaments saved yet\. Play one and hit Exit/,
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("Session Log over a list too large to read: its reason, then Clear all sets it aside", async () => {
    const reason =
      "cannot read /data/session_history.json: its 3.22 GB are more than the 1.40 GB of memory this machine can spare now";
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kFakeBridge,
      {
        "app.version": { ok: '"0.1.5"' },
        "updater.check": { ok: "null" },
        session_history: { err: reason },
        lifetime_overflow: { err: reason },
        clear_history: { ok: "[]" },
      },
    ]);
    await page.getByRole("tab", { name: "Stats & History" }).click();
    await page.getByRole("tab", { name: "Cash" }).click();
    const unreadable = page.getByTestId("log-unreadable");
    await unreadable.waitFor();
    assert.deepEqual(await unreadable.locator("p").allTextContents(), [
      "Your history could not be read, so none of it is shown.",
      reason,
    ]);
    await page.getByRole("button", { name: "Clear all" }).click();
    assert.equal(await page.getByTestId("clear-confirm").textContent(), "Clear all sessions?Yes, clearCancel");
    await page.getByRole("button", { name: "Yes, clear" }).click();
    await page.getByTestId("log-empty").waitFor();
    assert.equal(await unreadable.count(), 0);
    assert.equal(await page.getByRole("button", { name: "Clear all" }).count(), 0);
    assert.deepEqual(
      (await page.evaluate(() => window.__calls)).map(([name]) => name).filter((n) => n.includes("history")),
      ["session_history", "clear_history"],
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// The backend's stored tournament, served by a fake shell: one table of nine, two paid.
const kStoredTournament = JSON.parse(
  readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden/tournament_history.json"), "utf8"),
)[0];
const kFakeHistoryShell = ([historyText, overflowText = "null"]) => {
  const answer = {
    "app.version": '"0.1.5"',
    "updater.check": "null",
    tournament_history: historyText,
    tournament_lifetime_overflow: overflowText,
  };
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke: (name) => Promise.resolve(name in answer ? { ok: answer[name] } : { err: `Command ${name} not found` }),
  };
};

describe("Tournament Log of single-table tournaments", () => {
  it("files 9th of 9 as out of the money and 2nd of 9 in the money, not as final tables", async () => {
    const nine = (id, place, itm) => ({
      ...kStoredTournament,
      id,
      name: null,
      summary: {
        ...kStoredTournament.summary,
        field_size: 9,
        paid_places: 2,
        finish_place: place,
        completed: true,
        won: false,
        in_the_money: itm,
      },
    });
    const history = JSON.stringify([nine(2, 9, false), nine(1, 2, true)]);
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeHistoryShell, [history]]);
    await openStats(page, "Tournaments");
    const dist = page.getByTestId("finish-dist");
    assert.equal(await dist.textContent(), "Finish distribution0 wins0 final tables1 ITM1 out of money");
    const bars = dist.locator("div > div");
    assert.deepEqual(await bars.evaluateAll((els) => els.map((e) => [e.title, e.className, e.style.width])), [
      ["0 wins", "bg-caution", "0%"],
      ["0 final tables", "bg-emerald", "0%"],
      ["1 in the money", "bg-sky-400", "50%"],
      ["1 out of the money", "bg-bad/45", "50%"],
    ]);
    const tiles = await texts(page, "log-tile");
    assert.deepEqual([tiles[1], tiles[5]], ["ITM50%1 cash", "Wins · final tables0 · 00 deep runs"]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// The aggregate of a history with nothing folded into it yet: every count 0, every list empty.
const kEmptyAggregate = JSON.stringify(
  Object.fromEntries(
    Object.entries(
      JSON.parse(
        readFileSync(
          join(import.meta.dirname, "../../../app/records/tests/golden/tournament_lifetime_overflow.json"),
          "utf8",
        ),
      ),
    ).map(([k, v]) => [k, Array.isArray(v) ? [] : 0]),
  ),
);

describe("Tournament Log with no finished tournament", () => {
  it("after one that ended with the program at hand 8: rates of nothing read —, the row says what happened", async () => {
    // What the backend stores for a tournament left at its ninth hand, all 45 still in.
    const left = {
      ...kStoredTournament,
      id: 1,
      name: null,
      summary: {
        ...kStoredTournament.summary,
        field_size: 45,
        paid_places: 7,
        finish_place: 45,
        completed: false,
        won: false,
        in_the_money: false,
        prize_fraction: 0,
        cash_buyins: 0,
        roi_pct: 0,
        finish_pct: 0,
        hands_played: 8,
        levels_reached: 1,
        pf_decisions: 0,
        pf_accuracy: 0,
      },
    };
    const { page, errors } = await openHome(env.browser.context, env.server.url, [
      kFakeHistoryShell,
      [JSON.stringify([left]), kEmptyAggregate],
    ]);
    await openStats(page, "Tournaments");
    assert.deepEqual(await texts(page, "log-tile"), [
      "Tournaments08 hands",
      "ITM—0 cashes",
      "ROI—small sample",
      "Net0.0buy-ins",
      "Avg finish—of field (lower better)",
      "Wins · final tables0 · 00 deep runs",
      "P/F accuracy—vs Nash+ICM",
      "Deep-run rate—top 10% of field",
    ]);
    // Each "—" in the colour of the plain counts beside it, neither green nor red.
    const colours = await page
      .getByTestId("log-tile")
      .evaluateAll((els) => els.map((e) => [e.children[1].textContent, getComputedStyle(e.children[1]).color]));
    const plain = colours[0][1];
    for (const [value, colour] of colours.filter(([v]) => v === "—")) assert.equal(colour, plain, value);
    assert.equal(colours.filter(([v]) => v === "—").length, 5);
    assert.equal(await page.getByTestId("finish-dist").count(), 0);
    assert.deepEqual(await texts(page, "row-tag"), ["LEFT"]);
    assert.equal(await page.getByTestId("row-finish").textContent(), "left after 8 hands · 45 of 45 still in");
    assert.equal(await page.getByTestId("row-finish").getAttribute("title"), "players still in / field");
    assert.deepEqual(await texts(page, "row-right"), ["left after 8 hands · 45 of 45 still in"]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
