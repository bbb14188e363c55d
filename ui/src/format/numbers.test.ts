import { describe, expect, it } from "vitest";
import { bar_pct, chip_net, loss_text, one_decimal, share_pct, signed, two_decimals, whole } from "./numbers";

describe("number formats", () => {
  it.each([
    [whole(12.5), "13"],
    [whole(-0.4), "0"],
    [whole(2.4999), "2"],
    [one_decimal(3), "3.0"],
    [one_decimal(0.05), "0.1"],
    [one_decimal(1.25), "1.3"],
    [two_decimals(0.75), "0.75"],
    [two_decimals(1.005), "1.01"],
    [two_decimals(2), "2.00"],
    [signed(0), "+0"],
    [signed(10), "+10"],
    [signed(-10), "-10"],
    [signed(-0.04, 1), "-0.0"],
    [signed(0.6, 1), "+0.6"],
    [signed(-2), "-2"],
    [signed(2.45, 1), "+2.5"],
    [chip_net(24), "+24"],
    [chip_net(0), "+0"],
    [chip_net(-10), "−10"],
    [chip_net(-1500, (n) => n.toLocaleString("en-US")), "−1,500"],
    [loss_text(3.24), "−3.2"],
    [loss_text(3, 0), "−3"],
  ])("%s = %s", (got, want) => expect(got).toBe(want));

  it.each([
    [0.285, 29],
    [0.005, 1],
    [0.125, 13],
    [1, 100],
    [0, 0],
    [0.0412, 4],
    [0.5, 50],
    [-0.004, 0],
  ])("share %f → %i%%", (x, want) => expect(share_pct(x)).toBe(want));

  it.each([
    [120, 100],
    [-5, 0],
    [42, 42],
    [Number.NaN, 0],
  ])("bar %f → %f", (x, want) => expect(bar_pct(x)).toBe(want));
});
