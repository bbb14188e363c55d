// The lifetime breakdowns of 100 stored records and an aggregate, as the two logs merge them.
// Run: (cd ui && node node_modules/vitest/vitest.mjs bench --run)   Bar: ≤ 2 ms.
import { bench } from "vitest";
import { lifetime_breakdowns } from "./lifetime";

const kStyles = ["Nit", "TAG", "LAG", "Station", "Reg"],
  kSkills = ["Weak", "Solid", "Elite"];
const kPositions = ["UTG", "HJ", "CO", "BTN", "SB", "BB"];
const kSituations = ["Unopened", "Facing raise", "Facing 3-bet", "Flop c-bet"],
  kCategories = ["fold", "call", "raise"];
const perf = (i: number) => ({
  decisions: 10 + i,
  accuracy_pct: 70 + (i % 25),
  ev_lost_bb: 1.5,
  hands: 20 + i,
  net_chips: 40 - i,
  bb_per_100: 5 - i,
});
const operf = (key: string) => ({ key, decisions: 100, acc_weighted: 8000, ev_lost_bb: 12, hands: 300, net_bb: 20 });
const freq = (i: number) =>
  kSituations.flatMap((situation) =>
    kCategories.map((category) => ({ situation, category, n: 10 + i, expected: 4, actual: 5, var: 2 })),
  );
const mdf = (i: number) =>
  ["Small", "Half", "Pot", "Over"].map((bucket) => ({
    bucket,
    faced: 8 + i,
    continued: 4,
    required_sum: 5,
    var_sum: 1.5,
  }));

const history = Array.from({ length: 100 }, (_, i) => ({
  summary: {
    by_style: kStyles.map((style) => ({ style, ...perf(i) })),
    by_skill: kSkills.map((skill) => ({ skill, ...perf(i) })),
    by_position: kPositions.map((position) => ({ position, ...perf(i) })),
    freq: freq(i),
    mdf: mdf(i),
  },
}));
const overflow = {
  by_style: kStyles.map(operf),
  by_skill: kSkills.map(operf),
  by_position: kPositions.map(operf),
  freq: freq(50),
  mdf: mdf(50),
};
const collator = new Intl.Collator();

bench("merge_breakdowns_100", () => {
  lifetime_breakdowns(history, overflow, collator);
});
