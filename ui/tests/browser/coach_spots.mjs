// Heads-up postflop views for the coach's browser tests, and how the badge over its cards reads.
import { kBaseView } from "../../../bench/ui/fake_table.mjs";

const card = (rank, suit) => ({ rank, suit });
// A new street: nobody has put chips in yet, so the solver reads the hero's spot.
const heads_up = kBaseView.seats.map((s, i) => ({
  ...s,
  committed_street: 0,
  status: i === 0 || i === 5 ? s.status : "Folded",
}));
const kFlop = [card("King", "Diamonds"), card("Eight", "Spades"), card("Three", "Clubs")];
const kDefence = {
  bet_frac: 0.5,
  mdf: 0.667,
  pot_odds: 0.25,
  alpha: 0.333,
  hero_equity: 0.41,
  should_continue: true,
  equity_margin: 0.16,
  raise_for_value: false,
  value_raise_to_x_bet: 3,
  semi_bluff_raise: false,
  draw_outs: 0,
  flush_outs: 0,
  tainted_outs: 0,
  implied_break_even: 0,
};
const kBetting = {
  opponents: 1,
  hero_equity: 0.62,
  value_threshold: 0.55,
  bluff_per_player_fold: 0.4,
  recommend: "ValueBet",
  texture: "Dry",
  suggested_size_frac: 0.66,
  river_bluff_fraction: 0,
  draw_outs: 0,
  flush_outs: 0,
  tainted_outs: 0,
};

// Facing a bet of 4 into 8 the estimate says Call; checked to, it says Check. The solver's most
// frequent play is a raise or a bet, so the button tells which one it follows.
export const spot = (facing, hand, stage = "Flop") => ({
  ...kBaseView,
  seats: heads_up,
  hand_number: hand,
  stage,
  board: stage === "Turn" ? [...kFlop, card("Two", "Hearts")] : kFlop,
  to_act: 0,
  hero_to_act: true,
  postflop_opponents: 1,
  current_bet: facing ? 4 : 0,
  total_pot: facing ? 12 : 8,
  legal: {
    seat: 0,
    can_fold: facing,
    can_check: !facing,
    can_call: facing,
    call_amount: facing ? 4 : 0,
    can_raise: true,
    min_raise_to: facing ? 8 : 2,
    max_raise_to: 199,
  },
  recommended_action: facing ? { kind: "Call" } : { kind: "Check" },
  defence: facing ? kDefence : null,
  betting: facing ? null : kBetting,
});
// The badge's texts and its tag's tone: the colour matched against the style sheet's palette.
export const badgeTexts = (coach) =>
  coach.getByTestId("multiway").evaluate((b) => {
    // A probe drawn in each palette colour gives the computed form the tag's colour takes.
    const palette = (name) => {
      const probe = document.createElement("span");
      probe.style.color = `var(${name})`;
      document.body.append(probe);
      const c = getComputedStyle(probe).color;
      probe.remove();
      return c;
    };
    const colour = getComputedStyle(b.lastElementChild).color;
    const tone =
      colour === palette("--color-emerald") ? "green" : colour === palette("--color-caution") ? "amber" : colour;
    return [b.textContent, b.title, tone];
  });
export const kExactBadge = ["Heads-upexact GTO", "Heads-up: the MDF / pot-odds math and HU solver are exact.", "green"];
export const kCloseBadge = [
  "Heads-upclose to GTO",
  "Heads-up: the solver stopped at the time limit close to GTO — its mix is not exact.",
  "amber",
];
export const kQuickBadge = [
  "Heads-upquick estimate",
  "Heads-up: no exact solve is shown — the coach uses the quick estimate.",
  "amber",
];
