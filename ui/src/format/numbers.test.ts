import { describe, expect, it } from "vitest";
import {
  bar_pct,
  chip_net,
  loss_figure,
  loss_text,
  one_decimal,
  share_pct,
  signed,
  signed_figure,
  two_decimals,
  whole,
} from "./numbers";
import { chip_text } from "./text";
import { backendTable } from "../test/backendTable";

describe("number formats", () => {
  it.each([
    [whole(12.5), "13"],
    [whole(-0.4), "0"],
    [whole(-420.4), "−420"],
    [one_decimal(-19.76), "−19.8"],
    [two_decimals(-0.756), "−0.76"],
    [whole(2.4999), "2"],
    [one_decimal(3), "3.0"],
    [one_decimal(0.05), "0.1"],
    [one_decimal(1.25), "1.3"],
    [two_decimals(0.75), "0.75"],
    [two_decimals(1.005), "1.01"],
    [two_decimals(2), "2.00"],
    [signed(0), "0"],
    [signed(10), "+10"],
    [signed(-10), "−10"],
    [signed(-0.04, 1), "0.0"],
    [signed(-0.4), "0"],
    [signed(-0.5), "−1"],
    [signed(0.6, 1), "+0.6"],
    [signed(-2), "−2"],
    [signed(2.45, 1), "+2.5"],
    [chip_net(24), "+24"],
    [chip_net(0), "0"],
    [chip_net(-10), "−10"],
    [chip_net(-1500, (n) => n.toLocaleString("en-US")), "−1,500"],
    [loss_text(3.24), "−3.2"],
    [loss_text(3, 0), "−3"],
    [loss_text(0.04), "0.0"],
    [loss_text(0), "0.0"],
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

  // Every signed figure of the page: the sign and the colour come from the figure as shown, so
  // nothing reads "−0" or "+0.0" in a win or loss colour.
  it.each([
    // x, digits, writer, text, tone
    [0, 0, undefined, "0", "neutral"],
    [-0, 0, undefined, "0", "neutral"],
    [-0.49, 0, undefined, "0", "neutral"],
    [0.49, 0, undefined, "0", "neutral"],
    [-0.5, 0, undefined, "−1", "bad"],
    [0.5, 0, undefined, "+1", "good"],
    [-0.04, 1, undefined, "0.0", "neutral"],
    [0.049, 1, undefined, "0.0", "neutral"],
    [-0.05, 1, undefined, "−0.1", "bad"],
    [2.45, 1, undefined, "+2.5", "good"],
    [-0.004, 2, undefined, "0.00", "neutral"],
    [-0.005, 2, undefined, "−0.01", "bad"],
    [-2345 / 1000, 0, undefined, "−2", "bad"],
    [0, 0, String, "0", "neutral"],
    [-16, 0, String, "−16", "bad"],
    [24, 0, String, "+24", "good"],
    [-1500, 0, chip_text, "−1.5k", "bad"],
    [Number.NaN, 1, undefined, "0.0", "neutral"],
  ] as const)("signed_figure(%f, %i) = %s", (x, digits, text, want, tone) => {
    const f = signed_figure(x, { digits, text });
    expect([f.text, f.tone, f.sign]).toEqual([want, tone, tone === "neutral" ? 0 : tone === "good" ? 1 : -1]);
  });

  // One sign for every negative figure: the minus sign, wherever a figure is written.
  const kWritten: [string, (x: number) => string][] = [
    ["whole", whole],
    ["one_decimal", one_decimal],
    ["two_decimals", two_decimals],
    ["signed", (x) => signed(x, 1)],
    ["chip_net", (x) => chip_net(Math.round(x))],
    ["loss_text", (x) => loss_text(-x)],
  ];
  it.each(kWritten)("%s writes no hyphen for a negative figure", (_, write) => {
    for (const x of [-0.006, -0.05, -0.5, -1, -3.2, -19.75, -307.4, -420, -1e6, -1e21, -Infinity]) {
      const text = write(x);
      expect(text, `${x}`).not.toContain("-");
      // A figure that rounds to zero carries no sign at all.
      expect(text, `${x}`).toMatch(/^(−|0(\.0+)?$)/);
    }
  });

  it.each([
    [3.24, "−3.2", "bad"],
    [0.05, "−0.1", "bad"],
    [0.049, "0.0", "neutral"],
    [0, "0.0", "neutral"],
  ] as const)("a loss of %f reads %s (%s)", (loss, text, tone) => {
    expect(loss_figure(loss)).toMatchObject({ text, tone });
  });

  // The backend writes figures beside the page's with its own copy of these rules.
  const kWriters = [whole, one_decimal, two_decimals] as const;
  it.each(backendTable("poker-core/engine/tests/page_figures.tsv"))(
    "%s %s to %s places reads %s",
    (kind, value, digits, text) => {
      const d = Number(digits) as 0 | 1 | 2;
      expect(kind === "signed" ? signed_figure(Number(value), { digits: d }).text : kWriters[d](Number(value))).toBe(
        text,
      );
    },
  );
});
