// The lab screen inside a fake shell: the hero's action, a scripted seat, a refusal, the result.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { kBaseView } from "../../../bench/ui/fake_table.mjs";
import { activeTabs, browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

// start_lab answers the first view; each lab_action takes the next answer of the queue.
const kLabBridge = ([first, queue]) => {
  window.__calls = [];
  window.__queue = queue;
  const fixed = {
    "app.version": { ok: '"0.1.5"' },
    "updater.check": { ok: "null" },
    start_lab: { ok: first },
    solve_lab_postflop: { ok: "null" },
    lab_range_snapshot: { ok: "[]" },
    end_lab: { ok: "null" },
  };
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name, args) {
      window.__calls.push([name, JSON.stringify(args)]);
      if (name === "lab_action") return Promise.resolve(window.__queue.shift());
      return Promise.resolve(fixed[name] ?? { err: `Command ${name} not found` });
    },
  };
};

const heroLegal = {
  seat: 0,
  can_fold: true,
  can_check: false,
  can_call: true,
  call_amount: 1,
  can_raise: true,
  min_raise_to: 4,
  max_raise_to: 200,
};
const view = (over) => JSON.stringify({ ...kBaseView, ...over });
const kHero = view({ to_act: 0, hero_to_act: true, legal: heroLegal });
const kQueue = [
  { ok: view({ to_act: 2, current_bet: 2 }) },
  { err: "a raise to 3 is too small: the smallest raise is to 4" },
  {
    ok: view({
      to_act: null,
      hand_complete: true,
      stage: "Complete",
      // 5 chips split over two layers, then a pot the hero wins alone: one entry a seat, the
      // odd chip to the hero, the first seat left of the button (seat 6).
      pots: [
        { amount: 3, eligible: [0, 4], winners: [0, 4] },
        { amount: 2, eligible: [0, 4], winners: [0, 4] },
        { amount: 20, eligible: [0, 2], winners: [0] },
      ],
    }),
  },
];
const labCalls = (page) => page.evaluate(() => window.__calls.filter((c) => c[0] === "lab_action").map((c) => c[1]));

describe("lab screen", () => {
  it("plays the hero, scripts a seat, shows a refusal, the result, then Edit spot", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kLabBridge, [kHero, kQueue]]);
    await page.getByRole("tab", { name: "Lab" }).click();
    await page.getByRole("button", { name: "Play this spot →" }).click();
    await page.getByTestId("lab-line").waitFor();
    assert.equal(await page.getByTestId("lab-line").textContent(), "Preflop · 1/2");
    await page.getByRole("button", { name: /^Call/ }).click();
    await page.getByTestId("scripting-bar").waitFor();
    assert.equal(
      await page.getByTestId("scripting-bar").locator("p").first().textContent(),
      "ScriptingSeat 3 · UTG — choose this opponent's action",
    );
    await page.getByRole("button", { name: /^Raise/ }).click();
    await page.getByTestId("lab-error").waitFor();
    assert.equal(
      await page.getByTestId("lab-error").textContent(),
      "a raise to 3 is too small: the smallest raise is to 4×",
    );
    await page.getByTitle("Dismiss").click();
    assert.equal(await page.getByTestId("lab-error").count(), 0);
    await page.getByRole("button", { name: "Fold" }).click();
    await page.getByTestId("lab-result").waitFor();
    assert.equal(await page.getByTestId("lab-shares").textContent(), "You win 23 · Seat 5 wins 2");
    const sent = await labCalls(page);
    assert.equal(sent.length, 3);
    assert.deepEqual(JSON.parse(sent[0]), { seat: 0, action: { kind: "Call" } });
    assert.equal(JSON.parse(sent[1]).seat, 2);
    assert.deepEqual(JSON.parse(sent[2]), { seat: 2, action: { kind: "Fold" } });
    const started = await page.evaluate(() => window.__calls.find((c) => c[0] === "start_lab")[1]);

    await page.getByTestId("lab-result").getByRole("button", { name: "Edit spot" }).click();
    await page.getByTestId("lab-seat-count").waitFor();
    assert.deepEqual(await activeTabs(page), ["Lab"]);
    await page.getByRole("button", { name: "Play this spot →" }).click();
    await page.getByTestId("lab-line").waitFor();
    const again = await page.evaluate(() => window.__calls.filter((c) => c[0] === "start_lab").map((c) => c[1]));
    assert.deepEqual(again, [started, started]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("the lab's table keeps its place", () => {
  for (const [w, h] of [
    [1100, 720],
    [1366, 768],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}: the hero's bar, a scripted seat, a refusal and the result leave it where it is`, async () => {
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kLabBridge, [kHero, kQueue]]);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("tab", { name: "Lab" }).click();
      await page.getByRole("button", { name: "Play this spot →" }).click();
      await page.getByTestId("lab-line").waitFor();
      const table = () => page.getByTestId("poker-table").boundingBox();
      const boxes = { hero: await table() };
      await page.getByRole("button", { name: /^Call/ }).click();
      await page.getByTestId("scripting-bar").waitFor();
      boxes.scripted = await table();
      await page.getByRole("button", { name: /^Raise/ }).click();
      await page.getByTestId("lab-error").waitFor();
      boxes.refused = await table();
      await page.getByRole("button", { name: "Fold" }).click();
      await page.getByTestId("lab-result").waitFor();
      boxes.result = await table();
      for (const [state, box] of Object.entries(boxes))
        assert.deepEqual(
          box,
          boxes.hero,
          `${state}: the table at ${JSON.stringify(box)}, not ${JSON.stringify(boxes.hero)}`,
        );
      // What is under the table stays inside the window.
      const area = await page.getByTestId("lab-area").boundingBox();
      assert.ok(area.y + area.height <= h, `the area under the table ${JSON.stringify(area)} below ${h}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
