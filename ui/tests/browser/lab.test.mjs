// The lab builder on preview data.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { activeTabs, browserSuite, openHome } from "./harness.mjs";

const env = browserSuite();

describe("lab builder", () => {
  it("defaults, the one-hole-card error, then Dealing… and the desktop-only text", async () => {
    const { page, errors } = await openHome(env.browser.context, env.server.url);
    await page.getByRole("tab", { name: "Lab" }).click();
    await page.getByTestId("lab-seat-count").waitFor();
    assert.deepEqual(await page.locator("[data-testid=lab-seat-count] [aria-pressed=true]").allTextContents(), ["6"]);
    const rows = page.locator("[data-seat-row]");
    assert.equal(await rows.count(), 6);
    assert.equal(await rows.nth(0).locator("div.text-sm").textContent(), "Seat 1D");
    assert.equal(await rows.nth(2).locator("div.text-sm").textContent(), "Seat 3YOU");
    assert.deepEqual(await rows.locator("span.w-14").allTextContents(), Array(6).fill("100bb"));
    assert.equal(await page.getByText("Click a seat to set the dealer button.").count(), 1);

    await rows.nth(1).getByRole("button", { name: "+" }).first().click();
    assert.equal(await page.getByRole("dialog").getAttribute("aria-label"), "Seat 2 — card 1");
    await page.getByRole("button", { name: "Ace-Spades" }).click();
    await page.getByRole("button", { name: "Play this spot →" }).click();
    assert.equal(
      await page.getByRole("alert").textContent(),
      "Seat 2 needs both hole cards or neither — leave both empty to deal it random.",
    );

    await rows.nth(1).locator(".group").hover();
    await rows.nth(1).getByTitle("Clear").click();
    await page.getByRole("button", { name: "Play this spot →" }).click();
    await page.getByRole("alert").filter({ hasText: "desktop" }).waitFor();
    assert.equal(await page.getByRole("alert").textContent(), "The Situation Lab requires the desktop app.");
    assert.deepEqual(await activeTabs(page), ["Lab"]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
