// The coach column, the dashboard and the tournament strip in the built page, on preview data.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

async function sitDown(page) {
  await page.getByRole("button", { name: "Sit down →" }).click();
  await page.getByTestId("poker-table").waitFor();
}

describe("cash coach column on preview data", () => {
  it("shows the header, the four tiles, the hand, the chart and the desktop-only range text", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    const coach = page.locator('[data-slot="coach"]');
    assert.equal(await coach.getByTestId("coach-header").textContent(), "GTO CoachLive");
    assert.deepEqual(await coach.locator('[data-testid="coach-tiles"] > div').allTextContents(), [
      "PositionUTG", "StreetPreflop", "Pot3", "To call2",
    ]);
    assert.equal(await coach.getByTestId("your-hand").textContent(), "Your handA♠K♠");
    const mix = coach.getByTestId("gto-mix");
    assert.equal(await mix.getByText("Raise 2.5bb").textContent(), "Raise 2.5bb");
    assert.equal(await mix.getByText("100%").textContent(), "100%");
    assert.equal(await coach.getByText("Read the table").textContent(), "Read the table");
    await coach.getByRole("button", { name: /^Ranges/ }).click();
    assert.equal(await coach.getByText("Range matrix is live in the desktop app.").textContent(), "Range matrix is live in the desktop app.");
    const box = await coach.boundingBox();
    assert.equal(Math.round(box.width), 320);
    // A wrong family guess on the preview's Nit (seat 2) marks the row.
    const row = coach.locator('[data-read-seat="1"]');
    await row.getByRole("button", { name: "Aggro" }).click();
    assert.equal(await row.getByText("✗").textContent(), "✗");
    assert.deepEqual(errors, []);
    await page.setViewportSize({ width: 1000, height: 800 });
    assert.equal(await coach.isVisible(), false);
    await page.close();
  });
});

describe("Session Dashboard on preview data", () => {
  it("opens from Stats with the preview statistics and the three stored sessions", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await sitDown(page);
    await page.getByRole("button", { name: "Stats 91%" }).click();
    const d = page.getByRole("dialog", { name: "Session Dashboard" });
    assert.equal(await d.getByText("38 hands played").textContent(), "38 hands played");
    assert.deepEqual(await d.getByTestId("dash-tile").allTextContents(), [
      "Win rate+31.6bb/100", "Net+24chips", "GTO accuracy91%64% optimal", "EV spilled−8.4bb total",
    ]);
    assert.equal(await d.getByTestId("ci-line").textContent(), "95% CI [-24, 87] bb/100 · within noise — need more hands");
    assert.equal(await d.getByTestId("trend").textContent(), "↑ Improving · +2% accuracy over 3 sessions");
    const past = d.getByTestId("past-sessions");
    assert.equal(await past.locator("h3 + span").textContent(), "last 3");
    assert.equal(await past.locator("li").count(), 3);
    assert.equal(await d.getByTestId("decision-mix").locator("span").allTextContents().then((t) => t.join("|")), "41 optimal|17 in range|6 mistakes");
    assert.equal(await d.getByTestId("recent").locator("li").count(), 3);
    await page.keyboard.press("Escape");
    assert.equal(await d.count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
