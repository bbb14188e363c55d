// The table's geometry at every window size: a river with every seat in the hand, every seat
// betting and the dealer button at each seat in turn, drawn from a fake shell; no two pieces may
// overlap and all stay inside the table's box. Then the play area: nothing moves when the turn
// changes hands or the tournament strip gains its late items.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { browserSuite, kFakeBridge, kZeroStats, openHome, settle } from "./harness.mjs";

const env = browserSuite();

const card = (rank, suit) => ({ rank, suit });
const kRanks = ["Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Jack", "Queen", "King", "Ace"];
const kSuits = ["Clubs", "Diamonds", "Hearts", "Spades"];
// Cards dealt from the top of a fixed deck: the board first, then two per seat.
const deck = kSuits.flatMap((s) => kRanks.map((r) => card(r, s))).reverse();
const ok = (v) => ({ ok: JSON.stringify(v) });

function riverView(n, button, { heroToAct = true, handComplete = false } = {}) {
  const seats = Array.from({ length: n }, (_, i) => ({
    seat: i,
    stack: 12_345 + i,
    committed_street: 2_500 + 100 * i,
    committed_total: 5_000,
    status: "Active",
    hole: [deck[5 + 2 * i], deck[6 + 2 * i]],
    style: null,
    skill: null,
    is_button: i === button,
    is_hero: i === 0,
    is_to_act: heroToAct && i === 0,
    read_correct: false,
    read_level: "None",
    coarse_style: null,
    exploit: null,
    observed: null,
  }));
  const legal = {
    seat: 0,
    can_fold: true,
    can_check: false,
    can_call: true,
    call_amount: 900,
    can_raise: true,
    min_raise_to: 6_000,
    max_raise_to: 12_345,
  };
  return {
    seats,
    board: deck.slice(0, 5),
    stage: handComplete ? "Complete" : "River",
    current_bet: 3_400,
    min_raise: 900,
    big_blind: 100,
    total_pot: 45_600,
    to_act: heroToAct ? 0 : 1,
    hero_seat: 0,
    button,
    hand_number: 7,
    legal: heroToAct ? legal : null,
    recommended_action: heroToAct ? { kind: "Call" } : null,
    pots: [],
    hero_to_act: heroToAct,
    hand_complete: handComplete,
    coach: null,
    feedback: null,
    session_pnl: 0,
    stats: kZeroStats,
    defence: null,
    defence_exploit: null,
    betting: null,
    betting_exploit: null,
    preflop_exploit: null,
    preflop_steal: null,
    postflop_opponents: 0,
    hero_hand: null,
  };
}

const shell = (views, extra = {}) => ({
  "app.version": { ok: '"0.1.5"' },
  "updater.check": { ok: "null" },
  start_session: ok(views[0]),
  next_hand: views.slice(1).map(ok),
  solve_postflop: ok(null),
  end_session: ok([]),
  ...extra,
});

async function sitDown(page) {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByTestId("poker-table").waitFor();
}

// The boxes of every piece once the cards' fade-in has ended (two equal readings in a row).
async function pieces(page) {
  const read = () =>
    page.evaluate(() => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { x: r.left, y: r.top, r: r.right, b: r.bottom };
      };
      const all = (sel, kind) =>
        [...document.querySelectorAll(sel)].map((e, i) => ({
          kind: `${kind} ${e.closest("[data-seat]")?.dataset.seat ?? i}`,
          ...box(e),
        }));
      return {
        table: box(document.querySelector("[data-testid=poker-table]")),
        list: [
          ...all("[data-testid=board] [data-card]", "board card"),
          ...all("[data-seat] [data-card]", "hole card"),
          ...all("[data-plate]", "seat plate"),
          ...all("[data-testid=chip-stack]", "bet pill"),
          ...all("[data-testid=dealer-button]", "dealer button"),
          ...all("[data-testid=pot]", "pot"),
        ],
      };
    });
  return settle(page, read);
}

const overlap = (a, b) =>
  Math.min(a.r, b.r) - Math.max(a.x, b.x) > 0.5 && Math.min(a.b, b.b) - Math.max(a.y, b.y) > 0.5;
const inside = (a, t) => a.x >= t.x - 0.5 && a.y >= t.y - 0.5 && a.r <= t.r + 0.5 && a.b <= t.b + 0.5;

const kSizes = [
  [1100, 720],
  [1280, 800],
  [1440, 900],
  [1920, 1080],
];
const kSeats = [2, 6, 9, 10];

describe("table layout at every window size", () => {
  for (const [w, h] of kSizes) {
    for (const n of kSeats) {
      it(`${n} seats at ${w}x${h}: no piece covers another, all inside the table`, async () => {
        // Below 1440x900 the table is the same picture scaled, so the smallest size takes the
        // button at every seat; the others at the hero, both neighbours and the far side.
        const buttons =
          w === 1100 ? Array.from({ length: n }, (_, b) => b) : [...new Set([0, 1, Math.floor(n / 2), n - 1])];
        const views = buttons.map((b) => riverView(n, b));
        const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, shell(views)]);
        await page.setViewportSize({ width: w, height: h });
        await sitDown(page);
        for (const [i, button] of buttons.entries()) {
          if (i > 0) {
            await page.getByRole("button", { name: "New hand" }).click();
            await page.waitForFunction((b) => {
              const d = document.querySelector("[data-testid=dealer-button]");
              return d && d.parentElement.querySelector(`[data-seat="${b}"]`) !== null;
            }, button);
          }
          const { table, list } = await pieces(page);
          assert.equal(list.filter((p) => p.kind.startsWith("board card")).length, 5);
          assert.equal(list.filter((p) => p.kind.startsWith("hole card")).length, 2 * n);
          assert.equal(list.filter((p) => p.kind.startsWith("bet pill")).length, n);
          for (const p of list)
            assert.ok(
              inside(p, table),
              `button at ${button}: ${p.kind} ${JSON.stringify(p)} outside the table ${JSON.stringify(table)}`,
            );
          for (let i = 0; i < list.length; i++) {
            for (let j = i + 1; j < list.length; j++) {
              assert.ok(
                !overlap(list[i], list[j]),
                `button at ${button}: ${list[i].kind} covers ${list[j].kind} (${JSON.stringify(list[i])} ${JSON.stringify(list[j])})`,
              );
            }
          }
          // The action bar and its buttons lie inside the window.
          const bar = await page.getByTestId("action-bar").boundingBox();
          assert.ok(bar.y >= 0 && bar.y + bar.height <= h, `action bar ${JSON.stringify(bar)} outside ${w}x${h}`);
        }
        assert.deepEqual(errors, []);
        await page.close();
      });
    }
  }
});

describe("the felt's texts at full size", () => {
  for (const [w, h] of [
    [1440, 900],
    [1920, 1080],
  ]) {
    it(`at ${w}x${h} the table's em is 16 px and no text gets a size a hair off its own`, async () => {
      const { page, errors } = await openHome(env.browser.context, env.server.url, [
        kFakeBridge,
        shell([riverView(9, 3)]),
      ]);
      await page.setViewportSize({ width: w, height: h });
      await sitDown(page);
      const sizes = await page.getByTestId("poker-table").evaluate((t) => {
        const all = new Set([getComputedStyle(t.firstElementChild).fontSize]);
        for (const e of t.querySelectorAll("*")) all.add(getComputedStyle(e).fontSize);
        return [...all];
      });
      assert.equal(sizes[0], "16px");
      // 15.9998 px tables gave 13.9998, 11.9998 … px texts: a font of their own for each.
      for (const s of sizes) {
        const tenths = parseFloat(s) * 10;
        assert.ok(Math.abs(tenths - Math.round(tenths)) < 1e-6, `text at ${s}`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// ---- A seat's statistics pop-up and a folded seat -------------------------------------------------

const kObserved = {
  hands_dealt: 38,
  vpip: 11,
  pfr: 7,
  threebets: 2,
  postflop_aggr: 9,
  postflop_calls: 4,
  folds_to_bet: 3,
  showdowns: 5,
  shown_hands: ["A♠ K♦ (Pair of Kings)"],
};
const observedView = (n) => {
  const v = riverView(n, 1);
  v.seats = v.seats.map((s) => (s.is_hero ? s : { ...s, observed: kObserved }));
  return v;
};

describe("a seat's statistics pop-up at every window size", () => {
  for (const [w, h] of [
    [1024, 700],
    [1100, 720],
    [1280, 800],
    [1440, 900],
  ]) {
    for (const n of [2, 6, 9, 10]) {
      it(`${n} seats at ${w}x${h}: pinned on every opponent, it covers neither the pot nor the board`, async () => {
        const { page, errors } = await openHome(env.browser.context, env.server.url, [
          kFakeBridge,
          shell([observedView(n)]),
        ]);
        await page.setViewportSize({ width: w, height: h });
        await sitDown(page);
        await pieces(page);
        const hud = page.getByTestId("seat-hud");
        for (let seat = 1; seat < n; seat++) {
          const plate = page.locator(`[data-seat="${seat}"] [data-plate]`);
          await plate.click();
          await hud.waitFor();
          const [panel, pot, board] = await page.evaluate(() =>
            ["seat-hud", "pot", "board"].map((id) => {
              const r = document.querySelector(`[data-testid=${id}]`).getBoundingClientRect();
              return { x: r.left, y: r.top, r: r.right, b: r.bottom };
            }),
          );
          assert.ok(
            !overlap(panel, pot),
            `seat ${seat}: the pop-up ${JSON.stringify(panel)} covers the pot ${JSON.stringify(pot)}`,
          );
          assert.ok(
            !overlap(panel, board),
            `seat ${seat}: the pop-up ${JSON.stringify(panel)} covers the board ${JSON.stringify(board)}`,
          );
          assert.ok(
            inside(panel, { x: 0, y: 0, r: w, b: h }),
            `seat ${seat}: the pop-up ${JSON.stringify(panel)} outside ${w}x${h}`,
          );
          assert.equal(await hud.getByText("Observed").count(), 1);
          // Unpinned and left, it closes.
          await plate.click();
          await page.mouse.move(1, 1);
          await hud.waitFor({ state: "detached" });
        }
        assert.deepEqual(errors, []);
        await page.close();
      });
    }
  }
});

it('a folded seat\'s "Folded" reads at 11 px or more, not faded, at 1100x720', async () => {
  const v = riverView(6, 1);
  v.seats = v.seats.map((s) =>
    s.seat === 2 || s.seat === 4 ? { ...s, status: "Folded", hole: null, committed_street: 0 } : s,
  );
  const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, shell([v])]);
  await page.setViewportSize({ width: 1100, height: 720 });
  await sitDown(page);
  const pills = await page
    .locator("[data-seat] [data-seat-cards]")
    .getByText("Folded", { exact: true })
    .evaluateAll((els) =>
      els.map((e) => {
        let opacity = 1;
        for (let p = e; p; p = p.parentElement) opacity *= Number(getComputedStyle(p).opacity);
        return { size: parseFloat(getComputedStyle(e).fontSize), opacity, seat: e.closest("[data-seat]").dataset.seat };
      }),
    );
  assert.deepEqual(
    pills.map((p) => p.seat),
    ["2", "4"],
  );
  for (const p of pills) {
    assert.ok(p.size >= 11, `seat ${p.seat}: "Folded" at ${p.size} px`);
    assert.equal(p.opacity, 1, `seat ${p.seat}: "Folded" drawn at ${p.opacity}`);
  }
  // The seat itself still reads as folded: its plate is faded.
  const plate = await page.locator('[data-seat="2"] [data-plate]').evaluate((e) => getComputedStyle(e).opacity);
  assert.equal(plate, "0.45");
  assert.deepEqual(errors, []);
  await page.close();
});

// ---- Nothing moves under the pointer ------------------------------------------------------------

const boxOf = (page, sel) => page.locator(sel).first().boundingBox();
const barButtons = (page) =>
  page
    .getByTestId("action-bar")
    .locator("button")
    .evaluateAll((els) =>
      els.map((e) => {
        const r = e.getBoundingClientRect();
        return [e.textContent, Math.round(r.x), Math.round(r.y), Math.round(r.width)];
      }),
    );

describe("nothing moves when the turn changes hands", () => {
  for (const [w, h] of [
    [1100, 720],
    [1440, 900],
  ]) {
    it(`cash at ${w}x${h}: the table and the bar's buttons keep their place`, async () => {
      const acting = riverView(6, 3);
      const waiting = riverView(6, 3, { heroToAct: false });
      const done = riverView(6, 3, { heroToAct: false, handComplete: true });
      const script = shell([acting], {
        hero_action: ok(waiting),
        step_bot: [
          ok({ acted: true, view: waiting }),
          ok({ acted: true, view: acting }),
          ok({ acted: true, view: done }),
        ],
      });
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
      await page.setViewportSize({ width: w, height: h });
      await sitDown(page);
      await page.getByRole("button", { name: "Instant" }).click();
      const table = await boxOf(page, "[data-testid=poker-table]");
      const buttons = await barButtons(page);
      await page.getByRole("button", { name: "Call 900", exact: true }).click();
      // The bot steps hand the turn back to the hero: the same bar, in the same place.
      await page.getByRole("button", { name: "Call 900", exact: true }).waitFor();
      assert.deepEqual(await boxOf(page, "[data-testid=poker-table]"), table);
      assert.deepEqual(await barButtons(page), buttons);
      await page.getByRole("button", { name: "Call 900", exact: true }).click();
      await page.getByRole("button", { name: "Next hand →" }).waitFor();
      assert.equal(await page.getByTestId("table-line").textContent(), "Hand #7 · Hand complete · 1/2");
      assert.deepEqual(await boxOf(page, "[data-testid=poker-table]"), table);
      const header = await boxOf(page, "header");
      assert.ok(header.height < 60, `header ${header.height} px high`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// The header's buttons as [text, x, y, width], and whether each one's text fits its box.
const headerButtons = (page) =>
  page.locator("header button").evaluateAll((els) =>
    els.map((e) => {
      const r = e.getBoundingClientRect();
      return {
        text: e.textContent,
        box: [Math.round(r.x), Math.round(r.y), Math.round(r.width)],
        fits: e.scrollWidth <= e.clientWidth,
      };
    }),
  );

describe("the cash header's buttons keep their place when their texts change", () => {
  for (const [w, h] of [
    [1100, 720],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}: "Stats —" to "Stats 100%", then both toggles`, async () => {
      const graded = {
        ...riverView(6, 3, { heroToAct: false, handComplete: true }),
        stats: { ...kZeroStats, decisions: 1, optimal: 1, accuracy_pct: 100 },
      };
      const script = shell([riverView(6, 3)], { hero_action: ok(graded) });
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
      await page.setViewportSize({ width: w, height: h });
      await sitDown(page);
      const before = await headerButtons(page);
      assert.ok(before.some((b) => b.text === "Stats —"));
      const boxes = (list) => list.map((b) => b.box);
      const steps = [
        ["Call 900", "Stats 100%"],
        ["Types: Hidden", "Types: Shown"],
        ["Auto: On", "Auto: Off"],
      ];
      for (const [click, shown] of steps) {
        await page.getByRole("button", { name: click, exact: true }).click();
        await page.getByRole("button", { name: shown, exact: true }).waitFor();
        const now = await headerButtons(page);
        assert.deepEqual(boxes(now), boxes(before), `after "${click}"`);
        for (const b of now) assert.ok(b.fits, `"${b.text}" overflows its button`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

const kGolden = JSON.parse(
  readFileSync(join(import.meta.dirname, "../../../app/records/tests/golden/tournament_view_full.json"), "utf8"),
);

describe("nothing moves when the tournament strip gains its late items", () => {
  for (const [w, h] of [
    [1100, 720],
    [1280, 800],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}`, async () => {
      // The first decision: nothing graded yet, no leak, no all-in; the answer brings all three.
      const early = {
        ...kGolden,
        decisions_graded: 0,
        biggest_leak: null,
        ev_lost_bb: 0,
        allin: { count: 0, expected_chips: 0, actual_chips: 0 },
      };
      const late = { ...kGolden, biggest_leak: "Calling jams too wide", total_pot: 1825 };
      const script = {
        "app.version": { ok: '"0.1.5"' },
        "updater.check": { ok: "null" },
        start_tournament: ok(early),
        tournament_action: ok(late),
        tournament_view: ok(early),
      };
      const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("button", { name: "Tournament", exact: true }).click();
      await page.getByRole("button", { name: "Register →" }).click();
      await page.getByTestId("action-bar").waitFor();
      assert.equal(await page.locator('[data-status="Decision acc"]').count(), 0);
      const table = await boxOf(page, "[data-testid=poker-table]");
      const buttons = await barButtons(page);
      await page.getByRole("button", { name: "Call 200", exact: true }).click();
      await page.locator('[data-status="All-in luck"]').waitFor();
      assert.deepEqual(await page.locator("[data-status]").evaluateAll((els) => els.map((e) => e.dataset.status)), [
        "Level",
        "Players",
        "Bubble",
        "Your stack",
        "Avg stack",
        "ICM equity",
        "Decision acc",
        "Biggest leak",
        "All-in luck",
        "Level up in",
      ]);
      // Every item is on screen inside the strip's box.
      const strip = await boxOf(page, "[data-testid=tournament-strip]");
      for (const item of await page.locator("[data-status]").all()) {
        const b = await item.boundingBox();
        assert.ok(
          b.y >= strip.y - 0.5 && b.y + b.height <= strip.y + strip.height + 0.5,
          `${await item.textContent()} ${JSON.stringify(b)} outside the strip ${JSON.stringify(strip)}`,
        );
      }
      assert.deepEqual(await boxOf(page, "[data-testid=poker-table]"), table);
      assert.deepEqual(await barButtons(page), buttons);
      const last = buttons.at(-1);
      assert.ok(last[2] > 0 && last[2] < h - 30, `${last[0]} at y ${last[2]} in a ${h} px window`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

/** Every box between the element and the page that scrolls its content, with how far it could:
 *  its overflow (scrollHeight − clientHeight), 0 when it holds all of it. */
const scrollers = (page, sel) =>
  page.locator(sel).evaluate((el) => {
    const out = [];
    for (let e = el.parentElement; e; e = e.parentElement) {
      const y = getComputedStyle(e).overflowY;
      if (e === document.scrollingElement || y === "auto" || y === "scroll")
        out.push({ tag: e.tagName, overflow: e.scrollHeight - e.clientHeight });
    }
    return out;
  });

describe("the tournament's column holds the table and the bar during the hero's turn", () => {
  for (const [w, h] of [
    [1100, 720],
    [1366, 768],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}: nothing scrolls, a wheel turn moves nothing, the bar's border in view`, async () => {
      const { page, errors } = await openTournament(kGolden, w, h, "action-bar");
      const boxes = await scrollers(page, "[data-testid=action-bar]");
      assert.ok(
        boxes.some((b) => b.tag === "MAIN"),
        JSON.stringify(boxes),
      );
      for (const b of boxes) assert.equal(b.overflow, 0, `${b.tag} overflows by ${b.overflow} px`);
      // One wheel turn over the felt: the column has nowhere to go.
      const table = await boxOf(page, "[data-testid=poker-table]");
      await page.mouse.move(table.x + table.width / 2, table.y + table.height / 2);
      await page.mouse.wheel(0, 120);
      assert.deepEqual(await settle(page, () => boxOf(page, "[data-testid=poker-table]")), table);
      assert.equal(await page.locator("main").evaluate((m) => m.scrollTop), 0);
      // The bar whole, its bottom border inside the column and the window.
      const bar = await page.getByTestId("action-bar").evaluate((e) => {
        const r = e.getBoundingClientRect();
        const m = e.closest("main").getBoundingClientRect();
        return { bottom: r.bottom, main: m.bottom, border: getComputedStyle(e).borderBottomWidth };
      });
      assert.equal(bar.border, "1px");
      assert.ok(bar.bottom <= bar.main && bar.main <= h, `the bar ends at ${bar.bottom}, its column at ${bar.main}`);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// ---- Drawers hold the focus; an action keeps it at the table --------------------------------------

const focused = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    return {
      text: a?.textContent ?? null,
      testid: a?.dataset?.testid ?? null,
      inDialog: a?.closest('[role="dialog"]') !== null,
      body: a === document.body,
    };
  });

describe("drawers and the keyboard", () => {
  for (const [name, label] of [
    ["Hands", "Hand History"],
    ["Stats —", "Session Dashboard"],
  ]) {
    it(`${label}: Tab stays inside, the table behind takes no key, the focus returns to "${name}"`, async () => {
      const acting = riverView(6, 3);
      const { page, errors } = await openHome(env.browser.context, env.server.url, [
        kFakeBridge,
        shell([acting], { hand_history: ok([]), session_history: ok([]) }),
      ]);
      await sitDown(page);
      await page.getByRole("button", { name: "Call 900", exact: true }).focus();
      await page.getByRole("button", { name, exact: true }).click();
      const drawer = page.getByRole("dialog", { name: label });
      await drawer.waitFor();
      assert.equal(await drawer.getAttribute("aria-modal"), "true");
      assert.equal((await focused(page)).inDialog, true);
      for (let i = 0; i < 25; i++) {
        await page.keyboard.press("Tab");
        const f = await focused(page);
        assert.ok(f.inDialog || f.body, `Tab ${i + 1} reached "${f.text}" outside the drawer`);
      }
      // The bar behind cannot take the focus, and Enter sends nothing.
      await page.getByRole("button", { name: "Call 900", exact: true }).evaluate((b) => b.focus());
      assert.notEqual((await focused(page)).text, "Call 900");
      await page.keyboard.press("Enter");
      assert.equal(await page.evaluate(() => window.__calls.filter((c) => c[0] === "hero_action").length), 0);
      await page.keyboard.press("Escape");
      await drawer.waitFor({ state: "detached" });
      assert.equal((await focused(page)).text, name);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it("after a keyboard action the focus goes to the bar's first button, or stays at the table", async () => {
    const acting = riverView(6, 3);
    const waiting = riverView(6, 3, { heroToAct: false });
    const script = shell([acting], {
      hero_action: ok(acting),
      step_bot: ok({ acted: true, view: waiting }),
    });
    script.hero_action = [ok(acting), ok(waiting)];
    const { page, errors } = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
    await sitDown(page);
    await page.getByRole("button", { name: "Instant" }).click();
    await page.getByRole("button", { name: "Call 900", exact: true }).focus();
    await page.keyboard.press("Enter");
    // The hero acts again at once: the focus is on the bar's first button.
    await page.waitForFunction(() => document.activeElement?.closest("[data-testid=action-bar]") !== null);
    assert.equal((await focused(page)).text, "⅓");
    await page.getByRole("button", { name: "Call 900", exact: true }).focus();
    await page.keyboard.press("Enter");
    await page.getByText("Opponents acting…").waitFor();
    assert.equal((await focused(page)).testid, "play-area");
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe("the home screen at 1440x900", () => {
  it("shows the setup's main button without scrolling, and each tab opens at its top", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    for (const [mode, name] of [
      ["Cash game", "Sit down →"],
      ["Tournament", "Register →"],
    ]) {
      await page.getByRole("button", { name: mode, exact: true }).click();
      const b = await page.getByRole("button", { name }).boundingBox();
      assert.ok(b.y + b.height <= 900, `"${name}" ends at ${b.y + b.height}`);
    }
    await page.setViewportSize({ width: 1100, height: 720 });
    await page.getByRole("button", { name: "Cash game", exact: true }).click();
    await page.locator("main").evaluate((m) => {
      m.style.scrollBehavior = "auto";
      m.scrollTop = 150;
    });
    assert.ok(
      (await page.locator("main").evaluate((m) => m.scrollTop)) > 0,
      `main ${await page.locator("main").evaluate((m) => [m.scrollHeight, m.clientHeight])}`,
    );
    // A long tab, which could keep the scroll: it opens at its top.
    await page.getByRole("tab", { name: "Stats & History" }).click();
    await page.getByTestId("log-title").waitFor();
    const [top, room] = await page.locator("main").evaluate((m) => [m.scrollTop, m.scrollHeight - m.clientHeight]);
    assert.ok(room >= 150, `the history tab scrolls ${room} px only`);
    assert.equal(top, 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// ---- Texts large enough to read, a title that stays whole ---------------------------------------

// Every visible text on the page below 11 px, as "text at size".
const smallTexts = (page) =>
  page.evaluate(() => {
    const small = [];
    const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let t = walk.nextNode(); t; t = walk.nextNode()) {
      const e = t.parentElement;
      const r = e.getBoundingClientRect();
      if (!t.textContent.trim() || r.width === 0 || r.height === 0) continue;
      const size = parseFloat(getComputedStyle(e).fontSize);
      if (size < 11) small.push(`"${t.textContent.trim()}" at ${size.toFixed(2)} px`);
    }
    return small;
  });

// The line's box, whether its text fits it, and where the header's first button starts.
const titleFit = (page) =>
  page.evaluate(() => {
    const line = document.querySelector("[data-testid=table-line]");
    const first = document.querySelector("header button").getBoundingClientRect();
    const r = line.getBoundingClientRect();
    return { text: line.textContent, whole: line.scrollWidth <= line.clientWidth, right: r.right, buttons: first.left };
  });

const kReadSizes = [
  [1100, 720],
  [1280, 800],
  [1440, 900],
  [1920, 1080],
];

describe("no text below 11 px, and the hand's title whole", () => {
  for (const [w, h] of kReadSizes) {
    it(`cash at ${w}x${h}: ten seats with their types shown, a folded and an all-in seat`, async () => {
      const v = riverView(10, 4, { heroToAct: true });
      const styles = ["Nit", "TAG", "LAG", "Station", "Reg"];
      v.hand_number = 125;
      v.stage = "Complete";
      v.seats = v.seats.map((s) =>
        s.is_hero
          ? s
          : {
              ...s,
              style: styles[s.seat % 5],
              skill: s.seat % 2 ? "Elite" : "Solid",
              read_correct: s.seat === 3,
              status: s.seat === 2 ? "Folded" : s.seat === 5 ? "AllIn" : "Active",
              hole: s.seat === 2 ? null : s.hole,
            },
      );
      const { page, errors } = await openHome(env.browser.context, env.server.url, [
        kFakeBridge,
        shell([v], { session_history: ok([]) }),
      ]);
      await page.setViewportSize({ width: w, height: h });
      await sitDown(page);
      await page.getByRole("button", { name: "Types: Hidden" }).click();
      await pieces(page);
      assert.deepEqual(await smallTexts(page), []);
      const title = await titleFit(page);
      assert.equal(title.text, "Hand #125 · Hand complete · 1/2");
      assert.ok(title.whole, `the title is cut at ${w}x${h}`);
      assert.ok(title.right <= title.buttons, `the title runs under the buttons: ${JSON.stringify(title)}`);
      const header = await boxOf(page, "header");
      assert.ok(header.height < 60, `header ${header.height} px high`);
      // The dashboard over the table: its captions too.
      await page.getByRole("button", { name: "Stats —" }).click();
      await page.getByRole("dialog", { name: "Session Dashboard" }).waitFor();
      assert.deepEqual(await smallTexts(page), []);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// The coach's 13x13 range grid stays closed here: its cell labels are the one text allowed below 11 px.
describe("no text below 11 px in the lab and the drill", () => {
  for (const [w, h] of kReadSizes) {
    it(`at ${w}x${h}: the lab builder with its picker, the lab screen at the hand's end`, async () => {
      const end = riverView(6, 3, { heroToAct: false, handComplete: true });
      end.pots = [{ amount: 40, eligible: [0, 2], winners: [0] }];
      const { page, errors } = await openHome(env.browser.context, env.server.url, [
        kFakeBridge,
        shell([end], {
          start_lab: ok(end),
          solve_lab_postflop: ok(null),
          lab_range_snapshot: ok([]),
          end_lab: ok(null),
        }),
      ]);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("tab", { name: "Lab" }).click();
      await page.getByTestId("lab-seat-count").waitFor();
      assert.deepEqual(await smallTexts(page), []);
      await page.locator("[data-seat-row]").nth(1).getByRole("button", { name: "+" }).first().click();
      await page.getByRole("dialog", { name: "Seat 2 — card 1" }).waitFor();
      assert.deepEqual(await smallTexts(page), []);
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Play this spot →" }).click();
      await page.getByTestId("lab-result").waitFor();
      assert.deepEqual(await smallTexts(page), []);
      assert.deepEqual(errors, []);
      await page.close();
    });

    it(`at ${w}x${h}: the drill's toolbar, spot card, grade and situation list`, async () => {
      const { page, errors } = await openHome(env.browser.context, env.server.url);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("tab", { name: "Drill" }).click();
      assert.deepEqual(await smallTexts(page), []);
      await page.getByRole("button", { name: "Start drilling →" }).click();
      await page.getByTestId("drill-spot").waitFor();
      assert.deepEqual(await smallTexts(page), []);
      await page.getByTestId("drill-spot").locator("button").first().click();
      await page.getByTestId("drill-verdict").waitFor();
      assert.deepEqual(await smallTexts(page), []);
      await page.getByRole("button", { name: "By situation" }).click();
      await page.getByTestId("drill-drawer").waitFor();
      assert.deepEqual(await smallTexts(page), []);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// ---- The tournament's finish: the table stays in view ----------------------------------------------

/** Registers for a tournament whose every view is `view`, at w×h, and waits for `ready` (the
 *  finish by default) and the cards' fade-in. */
async function openTournament(view, w, h, ready = "finish-headline") {
  const script = {
    "app.version": { ok: '"0.1.5"' },
    "updater.check": { ok: "null" },
    start_tournament: ok(view),
    tournament_view: ok(view),
  };
  const opened = await openHome(env.browser.context, env.server.url, [kFakeBridge, script]);
  await opened.page.setViewportSize({ width: w, height: h });
  await opened.page.getByRole("button", { name: "Tournament", exact: true }).click();
  await opened.page.getByRole("button", { name: "Register →" }).click();
  await opened.page.getByTestId(ready).waitFor();
  await pieces(opened.page);
  return opened;
}

/** The top seat's plate clears the header; "Back to setup →" ends inside the window. */
async function assertFinishInView(page, h) {
  const header = await boxOf(page, "header");
  const plates = await page.locator("[data-plate]").evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
  const top = Math.min(...plates);
  assert.ok(top >= header.y + header.height, `the top seat at ${top}, the header ends at ${header.y + header.height}`);
  const back = await page.getByRole("button", { name: "Back to setup →" }).boundingBox();
  assert.ok(back.y + back.height <= h, `"Back to setup →" ends at ${back.y + back.height} in ${h} px`);
}

describe("the tournament finish panel keeps the table in place", () => {
  for (const [w, h] of [
    [1100, 720],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}: nothing scrolls, the top seat clears the header, texts 11 px up`, async () => {
      // Busted with a full review; the all-in luck of −0.4 bb reads as the 0 it shows.
      const busted = {
        ...kGolden,
        hero_busted: true,
        finish_place: 12,
        hero_to_act: false,
        allin: { count: 1, expected_chips: 1080, actual_chips: 1000 },
        regime_stats: [
          { category: "Off the bubble", decisions: 10, mistakes: 1, ev_lost_bb: 0.4 },
          { category: "Bubble pressure", decisions: 12, mistakes: 2, ev_lost_bb: 3.0 },
        ],
      };
      const { page, errors } = await openTournament(busted, w, h);
      assert.equal(await page.locator("main").evaluate((m) => m.scrollTop), 0);
      await assertFinishInView(page, h);
      assert.equal(await page.getByTestId("review-allin").textContent(), "All-in EV · 1 all-in0 bb above expectation");
      assert.equal(
        await page.locator('[data-status="All-in luck"]').textContent(),
        "All-in luck0 bb1 all-in · ran good",
      );
      // In the plain ink: no tone's colour.
      const classes = (await page.locator('[data-status="All-in luck"] > div').nth(1).getAttribute("class")).split(" ");
      assert.deepEqual(
        classes.filter((c) => /^text-(emerald|caution|bad)$/.test(c)),
        [],
      );
      assert.deepEqual(await smallTexts(page), []);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

describe("the tournament review takes the room the finished table leaves", () => {
  // A full review: five leak rows, three pressure rows and the all-in line.
  const busted = {
    ...kGolden,
    hero_busted: true,
    finish_place: 6,
    hero_to_act: false,
    leaks: [
      { category: "Postflop call/fold", decisions: 41, mistakes: 9, ev_lost_bb: 12.2 },
      { category: "Push/fold", decisions: 17, mistakes: 2, ev_lost_bb: 1.6 },
      { category: "Preflop defense", decisions: 22, mistakes: 2, ev_lost_bb: 0.8 },
      { category: "Preflop open", decisions: 30, mistakes: 0, ev_lost_bb: 0 },
      { category: "Postflop bet", decisions: 25, mistakes: 0, ev_lost_bb: 0 },
    ],
    biggest_leak: "Postflop call/fold",
    ev_lost_bb: 14.6,
    decisions_graded: 135,
    regime_stats: [
      { category: "Off the bubble", decisions: 90, mistakes: 6, ev_lost_bb: 8.4 },
      { category: "Bubble pressure", decisions: 40, mistakes: 6, ev_lost_bb: 5.2 },
      { category: "Pay-jump / high ICM", decisions: 5, mistakes: 1, ev_lost_bb: 1.0 },
    ],
    allin: { count: 4, expected_chips: 20000, actual_chips: 14000 },
  };
  for (const [w, h, whole] of [
    [1920, 1080, true],
    [1440, 900, true],
    [1100, 720, false],
  ]) {
    it(`at ${w}x${h}: ${whole ? "every row in view" : "3 leak rows at least"}, nothing scrolls off, texts 11 px up`, async () => {
      const { page, errors } = await openTournament(busted, w, h);
      const review = page.getByTestId("tournament-review");
      const [shown, needed] = await review.evaluate((e) => [e.clientHeight, e.scrollHeight]);
      if (whole) assert.ok(needed <= shown, `the review needs ${needed} px and shows ${shown}`);
      else assert.ok(shown >= 150, `the review shows ${shown} px of ${needed}`);
      // The leak table's rows wholly inside the card, before any scrolling.
      const rows = await review.evaluate((e) => {
        const card = e.getBoundingClientRect();
        return [...e.querySelectorAll("tbody tr")].filter((r) => r.getBoundingClientRect().bottom <= card.bottom + 0.5)
          .length;
      });
      assert.ok(rows >= (whole ? 5 : 3), `${rows} of the 5 leak rows in view`);
      assert.equal(await page.locator("main").evaluate((m) => m.scrollHeight - m.clientHeight), 0);
      await assertFinishInView(page, h);
      assert.equal(
        await review.getByTestId("review-leak").textContent(),
        "Biggest leakPostflop call/fold · −12.2 bb of −14.6 bb spilled in all",
      );
      assert.deepEqual(await smallTexts(page), []);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

it('a finish after one graded decision reads "1 decision", a level one hand away "1 hand"', async () => {
  const one = {
    ...kGolden,
    hero_busted: true,
    finish_place: 40,
    hero_to_act: false,
    hands_until_level_up: 1,
    leaks: [{ category: "Push/fold", decisions: 1, mistakes: 0, ev_lost_bb: 0 }],
    biggest_leak: null,
    ev_lost_bb: 0,
    decisions_graded: 1,
    decision_accuracy: 100,
    regime_stats: [{ category: "Off the bubble", decisions: 1, mistakes: 0, ev_lost_bb: 0 }],
    allin: { count: 0, expected_chips: 0, actual_chips: 0 },
  };
  const { page, errors } = await openTournament(one, 1440, 900);
  assert.equal(
    await page.getByTestId("tournament-review").locator("div").first().textContent(),
    "Your tournament, reviewed1 decision · 100% GTO",
  );
  assert.equal(await page.locator('[data-status="Decision acc"]').textContent(), "Decision acc100%1 graded");
  assert.equal(await page.locator('[data-status="Level up in"]').textContent(), "Level up in1hand");
  assert.deepEqual(errors, []);
  await page.close();
});

// ---- The replayer's controls stay put ----------------------------------------------------------------

const kReplayRecord = {
  hand_number: 9,
  button: 0,
  hero_seat: 1,
  small_blind: 1,
  big_blind: 2,
  ante: 0,
  straddle: false,
  rake_bps: 0,
  rake_cap: 0,
  stacks: [200, 200, 200],
  holes: [
    [card("King", "Hearts"), card("Queen", "Hearts")],
    [card("King", "Clubs"), card("Queen", "Clubs")],
    [card("Two", "Spades"), card("Seven", "Diamonds")],
  ],
  shown: [true, true, false],
  board: [
    card("Ace", "Hearts"),
    card("Jack", "Clubs"),
    card("Ten", "Diamonds"),
    card("Four", "Spades"),
    card("Four", "Hearts"),
  ],
  actions: [
    { seat: 0, stage: "Preflop", action: { kind: "Raise", to: 6 }, pot_after: 9 },
    { seat: 1, stage: "Preflop", action: { kind: "Call" }, pot_after: 14 },
    { seat: 2, stage: "Preflop", action: { kind: "Fold" }, pot_after: 14 },
    { seat: 1, stage: "Flop", action: { kind: "Check" }, pot_after: 14 },
    { seat: 0, stage: "Flop", action: { kind: "Bet", to: 10 }, pot_after: 24 },
    { seat: 1, stage: "Flop", action: { kind: "Call" }, pot_after: 34 },
    { seat: 1, stage: "Turn", action: { kind: "Check" }, pot_after: 34 },
    { seat: 0, stage: "Turn", action: { kind: "Check" }, pot_after: 34 },
    { seat: 1, stage: "River", action: { kind: "Check" }, pot_after: 34 },
    { seat: 0, stage: "River", action: { kind: "Check" }, pot_after: 34 },
  ],
  // Both make the same straight and split the pot of 34; the big blind loses its 2.
  net: [1, 1, -2],
  decisions: [
    {
      hand_number: 9,
      street: "Preflop",
      position: "SB",
      situation: "Facing an open",
      action: "Call",
      verdict: "InRange",
      ev_lost_bb: 0.1,
      note: "A 3-bet is the more common play with a suited broadway from the small blind.",
    },
    {
      hand_number: 9,
      street: "Flop",
      position: "SB",
      situation: "First to act",
      action: "Check",
      verdict: "Optimal",
      ev_lost_bb: 0,
      note: "Check the nuts.",
    },
  ],
  styles: ["TAG", null, "Nit"],
};

describe("the replayer's step controls keep their place", () => {
  for (const [w, h] of [
    [1100, 720],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}: "Next →", "← Back", the count and the slider do not move, the last step shows the result`, async () => {
      const { page, errors } = await openHome(env.browser.context, env.server.url, [
        kFakeBridge,
        shell([riverView(6, 3)], { hand_history: ok([kReplayRecord]) }),
      ]);
      await page.setViewportSize({ width: w, height: h });
      await sitDown(page);
      await page.getByRole("button", { name: "Hands" }).click();
      await page.getByTestId("hand-row").click();
      const replayer = page.getByRole("dialog", { name: "Hand replayer" });
      const controls = () =>
        Promise.all([
          replayer.getByRole("button", { name: "Next →" }).boundingBox(),
          replayer.getByRole("button", { name: "← Back" }).boundingBox(),
          replayer.getByText(/^\d+\/\d+$/).boundingBox(),
          replayer.getByRole("slider", { name: "Replay step" }).boundingBox(),
        ]);
      const first = await controls();
      const last = kReplayRecord.actions.length;
      let coached = 0;
      for (let k = 1; k <= last; k++) {
        await replayer.getByRole("button", { name: "Next →" }).click();
        await replayer.getByText(`${k}/${last}`, { exact: true }).waitFor();
        coached += await replayer.getByTestId("replay-coach").count();
        assert.deepEqual(await controls(), first, `the controls moved at step ${k}`);
        assert.equal(await replayer.getByTestId("replay-result").count(), k === last ? 1 : 0, `step ${k}`);
      }
      // The steps did change what is under the controls: two coach boxes and the result.
      assert.equal(coached, 2);
      assert.equal(await replayer.getByTestId("replay-result").textContent(), "Seat 1 wins 17 · You win 17");
      assert.equal(await replayer.getByRole("button", { name: "Next →" }).isDisabled(), true);
      const send = await replayer.getByRole("button", { name: "Send to Lab →" }).boundingBox();
      assert.ok(send.y + send.height <= h, `"Send to Lab →" ends at ${send.y + send.height} in ${h} px`);
      assert.deepEqual(await smallTexts(page), []);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

// ---- The replayer's table -------------------------------------------------------------------

// A hand of n seats: everyone limps, checks to the river, then each seat bets or raises in turn;
// every hole is known, so with "Reveal all" every seat shows two cards.
function replayRecord(n, button) {
  const sb = n === 2 ? button : (button + 1) % n;
  const bb = n === 2 ? (button + 1) % n : (button + 2) % n;
  const from = (first) => Array.from({ length: n }, (_, i) => (first + i) % n);
  let pot = 3;
  const step = (seat, stage, action, add) => ({ seat, stage, action, pot_after: (pot += add) });
  const actions = [
    ...from(bb + 1).map((seat) =>
      seat === bb
        ? step(seat, "Preflop", { kind: "Check" }, 0)
        : step(seat, "Preflop", { kind: "Call" }, seat === sb ? 1 : 2),
    ),
    ...["Flop", "Turn"].flatMap((stage) => from(sb).map((seat) => step(seat, stage, { kind: "Check" }, 0))),
    ...from(sb).map((seat, m) =>
      step(
        seat,
        "River",
        m === 0 ? { kind: "Bet", to: 1_000 } : { kind: "Raise", to: 1_000 + 250 * m },
        1_000 + 250 * m,
      ),
    ),
  ];
  return {
    ...kReplayRecord,
    hand_number: 4,
    button,
    hero_seat: 0,
    stacks: Array.from({ length: n }, (_, i) => 12_345 + i),
    holes: Array.from({ length: n }, (_, i) => [deck[5 + 2 * i], deck[6 + 2 * i]]),
    shown: Array(n).fill(false),
    board: deck.slice(0, 5),
    actions,
    net: Array(n).fill(0),
    decisions: [],
    styles: Array(n).fill(null),
  };
}

// The replayer's pieces once the cards' fade-in has ended.
async function replayPieces(page) {
  const read = () =>
    page.evaluate(() => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { x: r.left, y: r.top, r: r.right, b: r.bottom };
      };
      const table = document.querySelector("[data-testid=replay-table]");
      const all = (sel, kind) =>
        [...table.querySelectorAll(sel)].map((e, i) => ({
          kind: `${kind} ${e.dataset.betSeat ?? e.closest("[data-replay-seat]")?.dataset.replaySeat ?? i}`,
          ...box(e),
        }));
      return {
        table: box(table),
        list: [
          ...all("[data-testid=replay-board] > *", "board slot"),
          ...all("[data-replay-seat] [data-card]", "hole card"),
          ...all("[data-replay-seat] [data-plate]", "seat plate"),
          ...all("[data-testid=replay-bet]", "bet pill"),
          ...all("[data-testid=replay-pot]", "pot"),
        ],
      };
    });
  return settle(page, read);
}

describe("the replayer's table at every window size", () => {
  for (const [w, h] of [
    [1100, 720],
    [1366, 768],
    [1440, 900],
  ]) {
    for (const n of [6, 9, 10]) {
      it(`${n} seats at ${w}x${h}: no seat's cards, plate or bet covers another piece, all inside`, async () => {
        const buttons = [...new Set([0, 1, Math.floor(n / 2), n - 1])];
        const records = buttons.map((b, i) => ({ ...replayRecord(n, b), hand_number: i + 1 }));
        const { page, errors } = await openHome(env.browser.context, env.server.url, [
          kFakeBridge,
          shell([riverView(n, 0)], { hand_history: ok(records) }),
        ]);
        await page.setViewportSize({ width: w, height: h });
        await sitDown(page);
        await page.getByRole("button", { name: "Hands" }).click();
        for (const r of records) {
          await page
            .getByTestId("hand-row")
            .filter({ hasText: `#${r.hand_number}` })
            .click();
          await page.getByRole("button", { name: "Reveal all" }).click();
          const slider = page.getByRole("slider", { name: "Replay step" });
          // Every seat's blind or call in front of it; then the river, all but the last seat betting.
          for (const k of [n, r.actions.length - 1]) {
            await slider.fill(String(k));
            const { table, list } = await replayPieces(page);
            const where = `button at ${r.button}, step ${k}`;
            assert.equal(list.filter((p) => p.kind.startsWith("hole card")).length, 2 * n, where);
            assert.equal(list.filter((p) => p.kind.startsWith("bet pill")).length, k === n ? n : n - 1, where);
            for (const p of list)
              assert.ok(inside(p, table), `${where}: ${p.kind} ${JSON.stringify(p)} outside ${JSON.stringify(table)}`);
            for (let i = 0; i < list.length; i++)
              for (let j = i + 1; j < list.length; j++)
                assert.ok(
                  !overlap(list[i], list[j]),
                  `${where}: ${list[i].kind} covers ${list[j].kind} (${JSON.stringify(list[i])} ${JSON.stringify(list[j])})`,
                );
          }
          await page.getByRole("button", { name: "Back", exact: true }).click();
        }
        assert.deepEqual(errors, []);
        await page.close();
      });
    }
  }
});
