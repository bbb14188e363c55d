// The preflop drill on preview data, driven by the keyboard.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

const chips = (page) =>
  page
    .locator("[data-testid=drill-toolbar] [data-chip]")
    .evaluateAll((els) => els.map((e) => [e.children[0].textContent, e.children[1].textContent]));

describe("preflop drill", () => {
  it("intro, three answers by keyboard, the toolbar chips and the situation drawer", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await page.getByRole("tab", { name: "Drill" }).click();
    assert.equal(await page.getByRole("heading", { name: "Preflop Drill" }).textContent(), "Preflop Drill");
    assert.ok(
      await page
        .getByText("· Weakness-biased: your lifetime frequency leaks steer which spots come up.", { exact: true })
        .isVisible(),
    );
    await page.getByRole("button", { name: "Start drilling →" }).click();
    await page.getByTestId("drill-spot").waitFor();
    assert.deepEqual(await chips(page), [
      ["Streak", "0"],
      ["Best", "0"],
      ["Accuracy", "—"],
      ["Optimal", "—"],
      ["Reps", "0"],
    ]);
    assert.deepEqual(await page.locator("[data-testid=drill-spot] [data-pill]").allTextContents(), [
      "9-handed",
      "CO",
      "100bb",
      "Facing a raise",
    ]);
    assert.equal(await page.getByTestId("drill-mini-table").locator("[data-plate]").last().textContent(), "★YOU · CO");

    const banners = [];
    for (const [k, next] of [
      ["r", " "],
      ["c", "Enter"],
      ["F", null],
    ]) {
      await page.keyboard.press(k);
      await page.getByTestId("drill-banner").waitFor();
      banners.push([
        await page.getByTestId("drill-verdict").textContent(),
        await page.getByTestId("drill-banner").textContent(),
      ]);
      if (next) {
        await page.keyboard.press(next);
        await page.getByRole("button", { name: "Next spot" }).waitFor({ state: "detached" });
      }
    }
    assert.deepEqual(banners, [
      ["Optimal", "Optimal — 3-bet to 8bb"],
      ["In range", "In range — 40% Call"],
      ["In range", "In range — 5% fold (the unlisted remainder)"],
    ]);
    assert.equal(await page.getByRole("button", { name: "Next spot" }).textContent(), "Next spot (Space)");
    assert.deepEqual(await chips(page), [
      ["Streak", "3"],
      ["Best", "3"],
      ["Accuracy", "100%"],
      ["Optimal", "33%"],
      ["Reps", "3"],
    ]);

    await page.getByRole("button", { name: "By situation" }).click();
    const card = page.locator("[data-testid=drill-drawer] [data-situation]");
    assert.deepEqual(await card.locator("span").allTextContents(), [
      "Facing a raise",
      "3/3",
      "100% in-range",
      "33% optimal",
    ]);
    // The drawer narrows the drill's column: the mini table must not cover the spot card.
    const [mini, spot] = await Promise.all([
      page.getByTestId("drill-mini-table").boundingBox(),
      page.getByTestId("drill-spot").boundingBox(),
    ]);
    const apart = mini.x + mini.width <= spot.x || mini.y + mini.height <= spot.y;
    assert.ok(apart, `mini table ${JSON.stringify(mini)} over the spot card ${JSON.stringify(spot)}`);
    await page.getByRole("button", { name: "Close" }).click();
    assert.equal(await page.getByTestId("drill-drawer").count(), 0);

    await page.getByRole("button", { name: "Exit" }).click();
    assert.deepEqual(await activeTabs(page), ["Drill"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  for (const [w, h] of [
    [1100, 720],
    [1440, 900],
  ]) {
    it(`at ${w}x${h}: the mini table's texts are 11 px or more and the grade is in the window`, async () => {
      const { page, errors } = await openHome(env.browser.context, env.server.url);
      await page.setViewportSize({ width: w, height: h });
      await page.getByRole("tab", { name: "Drill" }).click();
      await page.getByRole("button", { name: "Start drilling →" }).click();
      await page.getByTestId("drill-spot").waitFor();
      const small = await page.getByTestId("drill-mini-table").evaluate((root) =>
        [...root.querySelectorAll("*")]
          .filter((e) => [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== ""))
          .map((e) => [e.textContent, parseFloat(getComputedStyle(e).fontSize)])
          .filter(([, size]) => size < 11),
      );
      assert.deepEqual(small, []);
      // The answered spot's grade banner lies inside the window without scrolling.
      await page.getByTestId("drill-spot").locator("button").first().click();
      await page.getByTestId("drill-verdict").waitFor();
      for (const id of ["drill-verdict", "drill-spot"]) {
        const b = await page.getByTestId(id).boundingBox();
        assert.ok(b.y >= 0 && b.y + b.height <= h, `${id} ${JSON.stringify(b)} outside ${w}x${h}`);
      }
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

/** Each legend entry's word and the contrast of its dot against what the legend sits on: the
 *  colours the page computed, each composited over the ones under it as the screen shows them,
 *  and compared by their relative luminance. A dot with a border is seen by its border. */
const legendContrasts = (page) =>
  page.getByTestId("drill-legend").evaluate((legend) => {
    const ctx = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    const rgba = (css) => {
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillStyle = css;
      ctx.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a)];
    const behind = (el) => {
      const layers = [];
      for (let e = el; e; e = e.parentElement) {
        const c = rgba(getComputedStyle(e).backgroundColor);
        layers.push(c);
        if (c[3] === 1) break;
      }
      return layers.reverse().reduce((under, c) => over(c, under), [0, 0, 0]);
    };
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ground = behind(legend);
    return [...legend.querySelectorAll("[data-dot]")].map((dot) => {
      const style = getComputedStyle(dot);
      const mark = parseFloat(style.borderTopWidth) > 0 ? style.borderTopColor : style.backgroundColor;
      const [a, b] = [luminance(over(rgba(mark), ground)), luminance(ground)];
      return [
        dot.parentElement.textContent,
        Math.round((100 * (Math.max(a, b) + 0.05)) / (Math.min(a, b) + 0.05)) / 100,
      ];
    });
  });

describe("the mini table's legend", () => {
  it("tells every dot from the ground it is drawn on (3:1 or more)", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await page.getByRole("tab", { name: "Drill" }).click();
    await page.getByRole("button", { name: "Start drilling →" }).click();
    await page.getByTestId("drill-spot").waitFor();
    const dots = await legendContrasts(page);
    assert.deepEqual(
      dots.map(([word]) => word),
      ["you", "raised", "called / limped", "to act", "folded (struck out)"],
    );
    assert.deepEqual(
      dots.filter(([, ratio]) => ratio < 3),
      [],
      JSON.stringify(dots),
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
});
