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
