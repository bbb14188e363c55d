// The tournament's status strip with every item it can show, each at its widest: all ten items
// whole inside the strip and the window at every window size from the smallest, and the table
// under the strip in the same place from one hand to the next.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { browserSuite, kFakeBridge, openHome, settle } from "./harness.mjs";

const env = browserSuite();
const ok = (v) => ({ ok: JSON.stringify(v) });

const kGolden = JSON.parse(
  readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden/tournament_view_full.json"), "utf8"),
);

// The first decision of the first hand: nothing graded, no leak, no all-in yet.
const kFirst = {
  ...kGolden,
  decisions_graded: 0,
  biggest_leak: null,
  ev_lost_bb: 0,
  allin: { count: 0, expected_chips: 0, actual_chips: 0 },
};
// The longest texts each item takes in the largest field at the last level: blinds 30k/60k, 88
// of 90 left, every chip of the field's 1,350,000 in reach, the longest leak category.
const kWidest = {
  ...kGolden,
  level: 20,
  small_blind: 30_000,
  big_blind: 60_000,
  ante: 60_000,
  players_remaining: 88,
  field_size: 90,
  paid_places: 14,
  in_the_money: false,
  players_to_money: 74,
  near_bubble: false,
  hero_stack: 1_288_450,
  hero_stack_bb: 21.47,
  avg_stack: 675_000,
  hero_icm_share: 0.123456,
  decisions_graded: 1234,
  decision_accuracy: 88,
  ev_lost_bb: 123.44,
  biggest_leak: "Postflop call/fold",
  leaks: [{ category: "Postflop call/fold", decisions: 90, mistakes: 40, ev_lost_bb: 123.44 }],
  allin: { count: 12, expected_chips: 74_064_000, actual_chips: 0 },
  hands_until_level_up: 10,
};
// The hand that answer ends, and the next one, dealt with the same texts.
const kEnded = { ...kWidest, hand_complete: true, hero_to_act: false, to_act: null, legal: null, stage: "Complete" };
const kSecond = { ...kWidest, hands_until_level_up: 9 };

const kItems = [
  ["Level", "20", "30k/60k (a60k)"],
  ["Players", "88", "of 90"],
  ["Pre-money", "74 to the money", "14 paid"],
  ["Your stack", "1,288,450", "21 bb"],
  ["Avg stack", "675,000", "11 bb"],
  ["ICM equity", "12.35%", "of prizes"],
  ["Decision acc", "88%", "1234 graded"],
  ["Biggest leak", "Postflop call/fold", "−123.4 bb spilled"],
  ["All-in luck", "−1234 bb", "12 all-ins · ran bad"],
  ["Level up in", "10", "hands"],
];

/** Each item's caption, value and line, and each box against the strip's and the window's: an
 *  item or a text that sticks out of its box, or is cut by it, is named. */
const stripReport = (page) =>
  page.getByTestId("tournament-strip").evaluate((strip) => {
    const s = strip.getBoundingClientRect();
    const faults = [];
    if (strip.scrollWidth > strip.clientWidth || strip.scrollHeight > strip.clientHeight)
      faults.push(
        `the strip holds ${strip.scrollWidth}×${strip.scrollHeight} in ${strip.clientWidth}×${strip.clientHeight}`,
      );
    const inside = (r, o) =>
      r.left >= o.left - 0.5 && r.right <= o.right + 0.5 && r.top >= o.top - 0.5 && r.bottom <= o.bottom + 0.5;
    const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    const items = [...strip.querySelectorAll("[data-status]")].map((li) => {
      const r = li.getBoundingClientRect();
      const name = li.dataset.status;
      if (!inside(r, s)) faults.push(`${name} ${JSON.stringify(r)} outside the strip ${JSON.stringify(s)}`);
      if (!inside(r, view)) faults.push(`${name} outside the window`);
      const parts = [...li.children];
      for (const p of parts) {
        if (p.scrollWidth > p.clientWidth || p.scrollHeight > p.clientHeight)
          faults.push(
            `${name}: "${p.textContent}" cut (${p.scrollWidth}×${p.scrollHeight} in ${p.clientWidth}×${p.clientHeight})`,
          );
        if (!inside(p.getBoundingClientRect(), r)) faults.push(`${name}: "${p.textContent}" outside its item`);
      }
      return parts.map((p) => p.textContent);
    });
    return { items, faults };
  });

const tableBox = (page) => page.getByTestId("poker-table").boundingBox();

describe("the tournament strip shows every item whole and moves nothing", () => {
  for (const [w, h] of [
    [1100, 720],
    [1366, 768],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}`, async () => {
      const script = {
        "app.version": { ok: '"0.1.5"' },
        "updater.check": { ok: "null" },
        start_tournament: ok(kFirst),
        tournament_view: ok(kFirst),
        tournament_action: ok(kEnded),
        tournament_next_hand: ok(kSecond),
      };
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("button", { name: "Tournament", exact: true }).click();
      await page.getByRole("button", { name: "Register →" }).click();
      await page.getByTestId("action-bar").waitFor();
      // The hand ends only when asked to, so each state is read where it stands.
      await page.getByRole("button", { name: "Auto: On", exact: true }).click();
      await page.getByRole("button", { name: "Auto: Off", exact: true }).waitFor();
      const first = await settle(page, () => tableBox(page));
      assert.deepEqual((await stripReport(page)).faults, []);

      await page.getByRole("button", { name: "Call 200", exact: true }).click();
      await page.getByRole("button", { name: "Next hand →" }).waitFor();
      const ended = await stripReport(page);
      assert.deepEqual(ended.items, kItems);
      assert.deepEqual(ended.faults, []);
      assert.deepEqual(await settle(page, () => tableBox(page)), first, "the table moved when the hand ended");

      await page.getByRole("button", { name: "Next hand →" }).click();
      await page.getByTestId("action-bar").waitFor();
      await page.locator('[data-status="Level up in"]', { hasText: "9" }).waitFor();
      const second = await stripReport(page);
      assert.deepEqual(
        second.items,
        kItems.map((it) => (it[0] === "Level up in" ? [it[0], "9", it[2]] : it)),
      );
      assert.deepEqual(second.faults, []);
      assert.deepEqual(await settle(page, () => tableBox(page)), first, "the table moved with the next hand");
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
