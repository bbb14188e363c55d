// A fake shell for the table benchmarks: answers the cash commands from a small state machine,
// so hands run as fast as the page can draw them. Passed to page.addInitScript with a view.
export const kFakeTableBridge = (base) => {
  let hand = 1;
  let phase = "opponent"; // opponent → hero → opponent-after → complete
  let rangeCalls = 0;
  const heroLegal = { seat: 0, can_fold: true, can_check: false, can_call: true, call_amount: 1, can_raise: true, min_raise_to: 4, max_raise_to: 200 };
  const view = (over) => JSON.stringify({ ...base, hand_number: hand, ...over });
  const answer = {
    "app.version": () => '"0.1.5"',
    "updater.check": () => "null",
    start_session: () => ((phase = "opponent"), view({})),
    next_hand: () => ((hand += 1), (phase = "opponent"), view({})),
    step_bot: () => {
      if (phase === "opponent") {
        phase = "hero";
        return JSON.stringify({ acted: true, view: JSON.parse(view({ to_act: 0, hero_to_act: true, legal: heroLegal })) });
      }
      phase = "complete";
      return JSON.stringify({ acted: true, view: JSON.parse(view({ to_act: null, hand_complete: true, stage: "Complete" })) });
    },
    // Round-trip mode answers a new hero view each time; otherwise the opponent acts next.
    hero_action: () => {
      if (window.__roundTrip) return view({ hand_number: ++hand, to_act: 0, hero_to_act: true, legal: heroLegal });
      phase = "after";
      return view({ to_act: 1 });
    },
    solve_postflop: () => "null",
    end_session: () => "[]",
    range_snapshot: () => JSON.stringify(fakeRanges(++rangeCalls)),
  };
  // Three full 13×13 ranges (hero and two opponents), shaded by the call's number so each answer differs.
  function fakeRanges(salt) {
    const ranks = "AKQJT98765432";
    const range = (k) => {
      const out = [];
      for (let i = 0; i < 13; i++)
        for (let j = 0; j < 13; j++) {
          const label = i === j ? ranks[i] + ranks[i] : i < j ? `${ranks[i]}${ranks[j]}s` : `${ranks[j]}${ranks[i]}o`;
          out.push([label, ((i * 13 + j) * k + salt * 7) % 101 / 100]);
        }
      return out;
    };
    return [{ seat: 0, is_hero: true, range: range(3) }, { seat: 1, is_hero: false, range: range(5) }, { seat: 2, is_hero: false, range: range(11) }];
  }
  window.__VELDRIN_SHELL__ = true;
  window.__VELDRIN_INTERNALS__ = {
    invoke(name) {
      const a = answer[name];
      return Promise.resolve(a ? { ok: a() } : { err: `Command ${name} not found` });
    },
  };
};

const card = (rank, suit) => ({ rank, suit });
const seat = (i, stack, committed) => ({
  seat: i, stack, committed_street: committed, committed_total: committed, status: "Active",
  hole: i === 0 ? [card("Ace", "Spades"), card("King", "Spades")] : null, style: "TAG", skill: "Solid",
  is_button: i === 5, is_hero: i === 0, is_to_act: false, read_correct: false, read_level: "None", coarse_style: null,
  exploit: null, observed: i === 0 ? null : { hands_dealt: 40, vpip: 10, pfr: 7, threebets: 2, postflop_aggr: 6, postflop_calls: 5, folds_to_bet: 3, showdowns: 4, shown_hands: [] },
});

/** A six-seat preflop view with an opponent to act. */
export const kBaseView = {
  seats: [seat(0, 199, 1), seat(1, 198, 2), seat(2, 200, 0), seat(3, 200, 0), seat(4, 200, 0), seat(5, 200, 0)],
  board: [], stage: "Preflop", current_bet: 2, min_raise: 2, big_blind: 2, total_pot: 3, to_act: 2, hero_seat: 0,
  button: 5, hand_number: 1, legal: null, recommended_action: { kind: "Call" }, pots: [], hero_to_act: false,
  hand_complete: false, coach: null, feedback: null, session_pnl: 0,
  stats: {
    hands_played: 0, decisions: 0, optimal: 0, in_range: 0, mistakes: 0, accuracy_pct: 0, optimal_pct: 0, ev_lost_bb: 0,
    net_result_chips: 0, bb_per_100: 0,
    winrate: { bb_per_100: 0, std_dev_per_100: 0, std_error: null, ci_low: 0, ci_high: 0, ci_level: 0.95, hands: 0, is_significant_winner: false, is_significant_loser: false },
    recent: [], by_villain: [], by_position: [], by_skill: [], leaks: [], freq_discipline: [], mdf_discipline: [],
    allin: { count: 0, expected_chips: 0, actual_chips: 0 }, ev_bb_per_100: null,
  },
  defence: null, defence_exploit: null, betting: null, betting_exploit: null, preflop_exploit: null, preflop_steal: null,
  postflop_opponents: 0, hero_hand: null,
};

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

/** One init script from several [function, argument] pairs (a page takes one function and argument). */
export const initScripts = (...pairs) => [
  (list) => list.forEach(([f, a]) => (0, eval)(`(${f})`)(a)),
  pairs.map(([f, a]) => [f.toString(), a]),
];

/** Serves the built page, opens it in a fresh browser with `init`, runs `body(page)`, closes both. */
export async function withPage(init, body) {
  process.env.VELDRIN_UI_DIST ??= new URL("../../build/ui/dist", import.meta.url).pathname;
  const { launch, openHome, serveDist } = await import("../../ui/tests/browser/harness.mjs");
  const server = await serveDist();
  const browser = await launch();
  try {
    const { page } = await openHome(browser.context, server.url, init);
    return await body(page);
  } finally {
    await browser.close();
    await server.close();
  }
}

/** In the page: resolves with the time of the first DOM change under `root` after which `ready()`
 *  holds, once layout is forced. Started before the action it waits for. */
export const kUntilDrawn = `(root, ready) => new Promise((finish) => {
  const obs = new MutationObserver(() => {
    if (!ready()) return;
    root.getBoundingClientRect();
    document.body.offsetHeight;
    obs.disconnect();
    finish(performance.now());
  });
  obs.observe(root, { subtree: true, childList: true, characterData: true, attributes: true });
})`;
