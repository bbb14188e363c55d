// The decision policy's numbers, one table per decision family. Every expected value is worked
// by hand from the rule on fixed spots; each row is checked with draws on both sides of it, so
// moving a threshold, a weight or a comparison moves an outcome.
//
// Postflop spots are heads-up rivers whose board plays for everybody (AAAA-K, a broadway
// straight, a royal flush): the bot's equity against a random hand is exactly 1/2 whatever the
// trials deal, so the only free inputs are the uniform draws after the trials. Those come from
// a table of seeds replayed once per spot.
#include "poker/cash/bots.hpp"
#include "poker/engine/equity.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/scores.hpp"

#include "testutil/cards.hpp"
#include "testutil/case_names.hpp"
#include "testutil/games.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace poker {
namespace {

using testutil::parse_cards;
using testutil::parse_hole;

// ---- Profiles --------------------------------------------------------------------------------

// Centred jitter: every field is its table value.
BotProfile centred(Difficulty d, double skill_draw, double style_draw) {
    return profile_from_draws(skill_weights(d), {skill_draw, style_draw, 0.5, 0.5, 0.5, 0.5});
}
// accuracy 0.96, aggression 0.55, bluff_raise 0.16, stickiness 0.20, bet_freq 0.58,
// fold_bias 0.50, sizing_tell 0.4, equity_realism 1, open 2.3 bb, open_looseness 0.6,
// limp_looseness 0.9.
BotProfile elite_reg() {
    return centred(Difficulty::Hard, 0.99, 0.0);
}
// accuracy 0.20, aggression 0.18, bluff_raise 0.04, stickiness 0.88, bet_freq 0.35,
// fold_bias 0.28, sizing_tell 1.7, equity_realism 0.55, open 3 bb, limp_looseness 4.6.
BotProfile weak_station() {
    return centred(Difficulty::Easy, 0.0, 0.0);
}
// accuracy 0.62, aggression 0.70, bluff_raise 0.22, stickiness 0.26, bet_freq 0.68,
// fold_bias 0.40, sizing_tell 1.05, equity_realism 0.85, open 2.5 bb, open_looseness 1.1.
BotProfile solid_lag() {
    return centred(Difficulty::Medium, 0.6, 0.5);
}

TEST(BotPolicyProfiles, TheFixturesAreTheTableRows) {
    // Guards the worked values below: they assume these rows.
    const BotProfile reg = elite_reg();
    EXPECT_EQ(reg.style, Style::Reg);
    EXPECT_EQ(reg.skill, Skill::Elite);
    EXPECT_DOUBLE_EQ(reg.accuracy, 0.96);
    EXPECT_DOUBLE_EQ(reg.aggression, 0.55);
    const BotProfile station = weak_station();
    EXPECT_EQ(station.style, Style::Station);
    EXPECT_EQ(station.skill, Skill::Weak);
    EXPECT_DOUBLE_EQ(station.stickiness, 0.88);
    const BotProfile lag = solid_lag();
    EXPECT_EQ(lag.style, Style::Lag);
    EXPECT_EQ(lag.skill, Skill::Solid);
    EXPECT_DOUBLE_EQ(lag.bluff_raise_freq, 0.22);
}

// ---- Spots -----------------------------------------------------------------------------------

void play(Game& g, std::initializer_list<Action> actions) {
    for (const Action a : actions) ASSERT_FALSE(apply_action(g, a));
}

// Two or three seats, the bot on the button (seat 0) holding `hole` against 4c5d (and 6c7d);
// preflop it calls (`preflop_to` 100) or raises to `preflop_to` and is called; everybody checks
// every street up to the `street_cards`-th board card, where the first blind checks or bets
// `bet` (and the other calls it). The bot is to act.
struct TableSpot {
    const char* board = "AhAdAcAsKh";
    std::size_t street_cards = 5;
    Chips preflop_to = 100;
    Chips bet = 0;
    Chips bot_stack = 10000;
    const char* hole = "2c3d";
    std::size_t seats = 2;
    Chips big_blind = 100;
};

Game table_spot(const TableSpot& s) {
    std::vector<HoleCards> holes = {parse_hole(s.hole), parse_hole("4c5d"), parse_hole("6c7d")};
    holes.resize(s.seats);
    std::vector<Chips> stacks(s.seats, 10000);
    stacks[0] = s.bot_stack;
    TableConfig config;
    config.big_blind = s.big_blind;
    config.small_blind = s.big_blind / 2;
    Game g = new_game(config, 0, stacks, testutil::stacked_deck(holes, parse_cards(s.board)));
    const bool limp = s.preflop_to == s.big_blind;
    play(g, {limp ? Action::call() : Action::raise(s.preflop_to)});
    if (s.seats == 3) play(g, {Action::call()});
    play(g, {limp ? Action::check() : Action::call()});
    while (g.board.size() < s.street_cards)
        for (std::size_t i = 0; i < s.seats; ++i) play(g, {Action::check()});
    EXPECT_EQ(g.board.size(), s.street_cards);
    play(g, {s.bet > 0 ? Action::bet(s.bet) : Action::check()});
    if (s.seats == 3) play(g, {s.bet > 0 ? Action::call() : Action::check()});
    EXPECT_EQ(g.to_act, 0u);
    return g;
}

// Kh9c on Kd8c5h2s2d: the seeds where it wins 200/240 give R = 0.12 + 0.88 × (0.8333 − 0.45)/0.55
// = 0.7333, between the check line 0.45 and the commitment threshold.
constexpr const char* kPairedBoard = "Kd8c5h2s2d";
// AsKs on QsJsTs: a royal flush from the flop on, equity 1.
constexpr const char* kRoyalBoard = "QsJsTs2h3d";

// The equity and the first four uniform draws that follow the decision's equity trials.
struct SeedDraws {
    std::uint64_t seed = 0;
    double equity = 0.0;
    std::array<double, 4> u{};
};

constexpr std::uint64_t kMaxSeeds = 40000;

// One table per hole, board and opponent count (the trials depend on nothing else), grown on
// demand up to `count` seeds.
const std::vector<SeedDraws>& draws_after_trials(const Game& g, std::uint64_t count = 2000) {
    static std::map<std::string, std::vector<SeedDraws>> cache;
    const std::size_t s = *g.to_act;
    std::uint64_t opponents = 0;
    for (std::size_t i = 0; i < g.seats.size(); ++i)
        if (i != s &&
            (g.seats[i].status == SeatStatus::Active || g.seats[i].status == SeatStatus::AllIn))
            ++opponents;
    std::string key = std::to_string(opponents);
    for (const Card c : *g.seats[s].hole) key += card_chars(c);
    for (const Card c : g.board) key += card_chars(c);
    std::vector<SeedDraws>& table = cache[key];
    for (std::uint64_t seed = table.size(); seed < count; ++seed) {
        Rng rng = Rng::from_u64(seed);
        SeedDraws d;
        d.seed = seed;
        if (!g.board.empty())
            d.equity = equity_vs_random_hands(*g.seats[s].hole, g.board, opponents, 120, rng);
        for (double& u : d.u) u = uniform_f64(rng);
        table.push_back(d);
    }
    return table;
}

// A half-open window [lo, hi) on one draw.
struct Window {
    std::size_t draw;
    double lo;
    double hi;
};

// The generator of the first seed whose draws fall in every window (and whose equity does,
// when asked), or none.
std::optional<Rng> seed_where(const Game& g, std::initializer_list<Window> windows,
                              double equity_lo = 0.0, double equity_hi = 2.0) {
    std::size_t from = 0;
    for (std::uint64_t count = 2000; count <= kMaxSeeds; count *= 2) {
        const std::vector<SeedDraws>& table = draws_after_trials(g, count);
        for (; from < table.size(); ++from) {
            const SeedDraws& d = table[from];
            if (d.equity < equity_lo || d.equity >= equity_hi) continue;
            bool fits = true;
            for (const Window& w : windows)
                fits = fits && d.u[w.draw] >= w.lo && d.u[w.draw] < w.hi;
            if (fits) return Rng::from_u64(d.seed);
        }
    }
    return std::nullopt;
}

Action decide_with(const Game& g, const BotProfile& p, std::initializer_list<Window> windows,
                   double equity_lo = 0.0, double equity_hi = 2.0) {
    std::optional<Rng> rng = seed_where(g, windows, equity_lo, equity_hi);
    if (!rng) {
        ADD_FAILURE() << "no seed has such draws";
        return Action::check();
    }
    return bot_decide(g, p, *rng);
}

TEST(BotPolicySpots, TheBoardPlaysForBothSeats) {
    for (const char* board : {"AhAdAcAsKh", "AhKdQcJsTh", "AsKsQsJsTs"}) {
        TableSpot s;
        s.board = board;
        const Game g = table_spot(s);
        for (const SeedDraws& d : draws_after_trials(g)) ASSERT_EQ(d.equity, 0.5) << board;
    }
}

// The equity is a count of 240ths (120 trials, a tie counting half): a window that holds one.
struct Equity {
    double lo = 0.0;
    double hi = 2.0;
};
Equity exactly(int in_240ths) {
    return {(in_240ths - 0.5) / 240.0, (in_240ths + 0.5) / 240.0};
}
Equity at_least(int in_240ths) {
    return {(in_240ths - 0.5) / 240.0, 2.0};
}
constexpr Equity kAnyEquity{};

// ---- Facing a bet: call or fold --------------------------------------------------------------

// Draws after the trials when the bot may raise but does not: u1, then u3 and u4 of the
// call-or-fold decision. u3 stays near 0.5 so that its noise moves the call chance pc by less
// than `tol`; u4 then sits just below pc (call) or just above it (fold).
struct CallCase {
    std::string name;
    TableSpot spot;
    BotProfile profile;
    double pc; // worked by hand below
    Equity equity = kAnyEquity;
    double u3_half = 0.03; // the window on u3 around u3_mid
    double u4_width = 0.004;
    double u3_mid = 0.5;
};

TEST(BotPolicyFacingBet, CallChanceOnBothSides) {
    const double tol = 0.006;
    // River, e' the perceived equity; st 0.15, t2 0.085 on the river.
    //  station: e' = 0.5 + 0.05 × 0.45 × 0.8 = 0.518; floor f = 0.1 + 0.04 × 0.88 = 0.1352.
    //  reg:     e' = 0.5; f = 0.108.
    const CallCase cases[] = {
        // Limped pot 200, bet 100: r = 100/200, k = 0.85 − 0.21 − 0.15 × 0.42 = 0.577,
        // R2 = 0.1352 + 0.8648 × (0.518 − 0.423)/0.577 = 0.27758; thr = 100/400 − 0.1445 + 0.08
        // + 0.085 × 0.2^1.2 + 0.17 × 0.18² − 0.024 = 0.17933; pc = σ(9.2 × 0.09826).
        {"station, half-pot bet", {.bet = 100}, weak_station(), 0.711761},
        // The same with 200 behind the call: x = 0.5 adds 0.2 × (0.072 + 0.18) to thr.
        {"station, half the stack", {.bet = 100, .bot_stack = 300}, weak_station(), 0.608323},
        // A third of the stack, just over the 0.3 where big calls start to cost: thr + 0.0084.
        {"station, a third of the stack", {.bet = 100, .bot_stack = 400}, weak_station(), 0.695650},
        // The noise at u3 near 1: 0.05 × 0.4775 more strength, σ(9.2 × 0.12214).
        {"station, a high noise draw",
         {.bet = 100},
         weak_station(),
         0.754656,
         kAnyEquity,
         0.0225,
         0.004,
         0.9775},
        // Raised pot 600, bet 100: r = 1/6, k = 0.85 − 0.07 − 0.15 × 1.066 = 0.6201,
        // R2 = 0.108 + 0.892 × (0.5 − 0.3799)/0.6201 = 0.28076; thr = 100/800 + 0.0425 + 0.08
        // + 0.085 × 0.96^1.2 + 0.17 × 0.55² − 0.0012 = 0.37866; pc = σ(13.76 × −0.0979).
        {"reg, small bet into a raised pot",
         {.preflop_to = 300, .bet = 100},
         elite_reg(),
         0.206343},
        // A broadway straight on a two-tone board: the texture does not enter calling.
        {"reg, wet board",
         {.board = "AhKdQcJsTh", .preflop_to = 300, .bet = 100},
         elite_reg(),
         0.206343},
        // The nuts facing a shove of 9700 into 600: R2 = 1, and thr = 9700/20000 + 0.0425
        // + 0.08 + t2 × 0.96^1.2 + 0.0514 − 0.0012 + 0.7 × (0.3456 + 0.18) is above 1, so even
        // the nuts fold sometimes; t2 is 0 on the flop, 0.045 on the turn, 0.085 on the river.
        {"reg, the nuts facing a flop shove",
         {.board = kRoyalBoard, .street_cards = 3, .preflop_to = 300, .bet = 9700, .hole = "AsKs"},
         elite_reg(),
         0.412685},
        {"reg, the nuts facing a turn shove",
         {.board = kRoyalBoard, .street_cards = 4, .preflop_to = 300, .bet = 9700, .hole = "AsKs"},
         elite_reg(),
         0.280401},
        {"reg, the nuts facing a river shove",
         {.board = kRoyalBoard, .preflop_to = 300, .bet = 9700, .hole = "AsKs"},
         elite_reg(),
         0.187466},
        // The same for the LAG: thr = 0.485 − 0.0425 + 0.08 + 0.085 × 0.62^1.2 + 0.0833
        // − 0.0114 + 0.7 × (0.2232 + 0.18) = 0.92453; pc = σ(11.72 × 0.07547).
        {"lag, the nuts facing a river shove",
         {.board = kRoyalBoard, .preflop_to = 300, .bet = 9700, .hole = "AsKs"},
         solid_lag(),
         0.707744},
        // KhQc winning 212/240 on the turn facing 300 into 200: the ratio 1.5 counts as 1.4,
        // k = 0.85 − 0.588 − 0.08 × 1.066 = 0.17672, R2 = 0.108 + 0.892 × (0.88333 − 0.82328)
        // / 0.17672 = 0.41112; thr = 300/800 + 0.0425 + 0.08 + 0.045 × 0.96^1.2 + 0.0514
        // − 0.0012 = 0.59057; pc = σ(13.76 × −0.17945). u3 from 0.4 to 0.6 moves it by 0.005.
        // The same on the river, 218/240: k = max(0.85 − 0.588 − 0.1599, 0.15) = 0.15,
        // R2 = 0.108 + 0.892 × (0.90833 − 0.85)/0.15 = 0.45489; thr = 0.62866.
        {"reg, river, top pair facing a big bet",
         {.board = kPairedBoard, .bet = 300, .hole = "KhQc"},
         elite_reg(),
         0.083853,
         exactly(218),
         0.1,
         0.02},
        // 100 into a raised pot of 3000: the ratio 1/30 counts as 0.05, k = 0.66911,
        // R2 = 0.108 + 0.892 × (0.5 − 0.33089)/0.66911 = 0.33343; thr = 100/3200 + 0.0425 + 0.08
        // + 0.0809 + 0.0514 − 0.0012 = 0.28491.
        {"reg, a tiny bet into a big pot", {.preflop_to = 1500, .bet = 100}, elite_reg(), 0.660978},
        {"reg, turn, top pair facing a big bet",
         {.board = kPairedBoard, .street_cards = 4, .bet = 300, .hole = "KhQc"},
         elite_reg(),
         0.078041,
         exactly(212),
         0.1,
         0.02},
    };
    for (const CallCase& c : cases) {
        const Game g = table_spot(c.spot);
        const Window u1{0, 0.1, 1.0}; // above every raise chance here
        const Window u3{1, c.u3_mid - c.u3_half, c.u3_mid + c.u3_half};
        const double lo = c.equity.lo, hi = c.equity.hi;
        EXPECT_EQ(
            decide_with(g, c.profile, {u1, u3, {2, c.pc - tol - c.u4_width, c.pc - tol}}, lo, hi),
            Action::call())
            << c.name;
        EXPECT_EQ(
            decide_with(g, c.profile, {u1, u3, {2, c.pc + tol, c.pc + tol + c.u4_width}}, lo, hi),
            Action::fold())
            << c.name;
    }
}

// ---- Facing a bet: raising -------------------------------------------------------------------

TEST(BotPolicyFacingBet, RaiseChanceAndSize) {
    // Reg, raised pot 600, bet 100 (R2 = 0.28076 as above): y = 0, q = 0.55^1.5,
    // bl2 = 1 − |−0.07924 / 0.2752| = 0.71207; praise = 0.62 × q × 0.16 × (0.85 × bl2 + 0.3)
    // = 0.036629. The raise aims at T = 0.76 (a river strength below 0.4), frac 0.76:
    // round(200 + 0.76 × 700) = 732, 7.5% of the 9700 behind, so no commitment check.
    const Game g = table_spot({.preflop_to = 300, .bet = 100});
    const double praise = 0.036629;
    EXPECT_EQ(decide_with(g, elite_reg(), {{0, praise - 0.004, praise - 0.0005}}),
              Action::raise(732));
    EXPECT_NE(decide_with(g, elite_reg(), {{0, praise + 0.0005, praise + 0.004}}).kind,
              ActionKind::Raise);

    // A LAG in the limped pot facing 100: e' = 0.5 + 0.05 × 0.15 × 0.8 = 0.506,
    // k = 0.85 − 0.21 − 0.15 × 0.777 = 0.52345, f = 0.1104, R2 = 0.16045,
    // bl2 = 1 − 0.19955/0.3194 = 0.37523, praise = 0.62 × 0.7^1.5 × 0.22 × (0.85 × bl2 + 0.3)
    // = 0.049444; raise to round(200 + 0.76 × 300) = 428.
    // Top pair winning 218/240 facing 100 into 200: k = 0.48011, R2 = 0.108 + 0.892 × (0.90833
    // − 0.51989)/0.48011 = 0.82969, y = 0.88342, praise = smooth(y) × (1.35 × 0.55^1.5 + 0.24)
    // + 0.62 × 0.55^1.5 × 0.16 × 0.3 = 0.77306. At the commitment threshold the raise stands:
    // T = 0.76 (0.8 to 0.85), round(200 + 0.76 × 300) = 428.
    const Game strong = table_spot({.board = kPairedBoard, .bet = 100, .hole = "KhQc"});
    const double strong_praise = 0.773058;
    const Equity top_pair = exactly(218);
    EXPECT_EQ(decide_with(strong, elite_reg(), {{0, strong_praise - 0.005, strong_praise - 0.001}},
                          top_pair.lo, top_pair.hi),
              Action::raise(428));
    EXPECT_NE(decide_with(strong, elite_reg(), {{0, strong_praise + 0.001, strong_praise + 0.005}},
                          top_pair.lo, top_pair.hi)
                  .kind,
              ActionKind::Raise);

    // A maniac station (aggression 1, bluff_raise 1) facing 150 into a raised 600: r = 0.25,
    // k = 0.85 − 0.105 − 0.063 = 0.682, R2 = 0.1352 + 0.8648 × (0.518 − 0.318)/0.682 = 0.38881,
    // just below 0.4, so the raise aims at T = 0.76: round(300 + 0.76 × 750) = 870.
    BotProfile maniac = weak_station();
    maniac.aggression = 1.0;
    maniac.bluff_raise_freq = 1.0;
    EXPECT_EQ(decide_with(table_spot({.preflop_to = 300, .bet = 150}), maniac, {{0, 0.0, 0.6}}),
              Action::raise(870));

    // The LAG with the nuts facing 100 into a raised 600: R2 = 1, smooth(1) × (1.35 × 0.7^1.5
    // + 0.24) = 1.0307, so the chance is its cap 0.93. The size: T = 0.76 + 0.25 (river, strength
    // of 0.85 and more), round(200 + 1.01 × 700) = 907.
    const Game nuts =
        table_spot({.board = kRoyalBoard, .preflop_to = 300, .bet = 100, .hole = "AsKs"});
    EXPECT_EQ(decide_with(nuts, solid_lag(), {{0, 0.925, 0.9295}}), Action::raise(907));
    EXPECT_NE(decide_with(nuts, solid_lag(), {{0, 0.9305, 0.935}}).kind, ActionKind::Raise);

    const Game limped = table_spot({.bet = 100});
    const double lag_praise = 0.049444;
    EXPECT_EQ(decide_with(limped, solid_lag(), {{0, lag_praise - 0.003, lag_praise - 0.0005}}),
              Action::raise(428));
    EXPECT_NE(decide_with(limped, solid_lag(), {{0, lag_praise + 0.0005, lag_praise + 0.003}}).kind,
              ActionKind::Raise);
}

// A raise that would commit at least 38% of the stack: kept only for the strongest hands, else
// a bluff shove with a small chance, else the call-or-fold decision.
TEST(BotPolicyFacingBet, RaiseCommitmentCheck) {
    // The station, made a maniac so it tries to raise: aggression 1, bluff_raise 1 and
    // equity_realism 0 (e' = 0.54). Raised pot 2000, bet 100: r = 0.05,
    // k = 0.85 − 0.021 − 0.063 = 0.766, R2 = 0.1352 + 0.8648 × (0.54 − 0.234)/0.766 = 0.48067:
    // between 0.45 and the threshold 0.8. bl2 = 1 − 0.12067/0.374, praise = 0.62 × (0.85 ×
    // 0.67736 + 0.3) = 0.54296; u1 below 0.5 raises. T = 0.33 (river, strength 0.4 to 0.8),
    // frac 0.5: to = round(200 + 0.5 × 2100) = 1250.
    BotProfile maniac = weak_station();
    maniac.aggression = 1.0;
    maniac.bluff_raise_freq = 1.0;
    maniac.equity_realism = 0.0;
    const Window raises{0, 0.0, 0.5};
    struct Row {
        Chips behind; // the bot's stack on the river
        bool raises;
    };
    // commit = 1250 / behind: 1250/3289 = 0.38005 is checked, 1250/3290 = 0.37994 is not.
    const Row rows[] = {{3289, false}, {3290, true}, {9000, true}};
    for (const Row& r : rows) {
        const Game g = table_spot({.preflop_to = 1000, .bet = 100, .bot_stack = r.behind + 1000});
        const Action a = decide_with(g, maniac, {raises});
        if (r.raises)
            EXPECT_EQ(a, Action::raise(1250)) << r.behind;
        else
            EXPECT_NE(a.kind, ActionKind::Raise) << r.behind;
    }

    // Below 0.45 a committing raise becomes a shove with chance 0.02 × 1 + 0.008 = 0.028,
    // scaled by 1 − 0.8 × icm_pressure. A pot-and-a-half bet (300 into a limped 200): the
    // ratio caps at 1.4, k = 0.85 − 0.588 − 0.063 = 0.199, e' is below 1 − k, so R2 is the floor
    // 0.1352; bl2 = 1 − 0.2248/0.374, praise = 0.62 × (0.85 × 0.39893 + 0.3) = 0.39624.
    // M = 600, to = round(600 + 0.76 × 500) = 980 of the 1000 behind: committing.
    // Just below 0.45: 100 into a raised 600, e' = 0.54, k = 0.717, R2 = 0.44518; the raise to
    // round(200 + 0.5 × 700) = 550 commits 55% of the 1000 behind.
    const Game below = table_spot({.preflop_to = 300, .bet = 100, .bot_stack = 1300});
    EXPECT_EQ(decide_with(below, maniac, {{0, 0.0, 0.55}, {1, 0.0, 0.0275}}), Action::raise(1000));
    EXPECT_NE(decide_with(below, maniac, {{0, 0.0, 0.55}, {1, 0.0285, 0.05}}).kind,
              ActionKind::Raise);
    const Game pot_bet = table_spot({.bet = 300, .bot_stack = 1100});
    const Window tries{0, 0.0, 0.39};
    EXPECT_EQ(decide_with(pot_bet, maniac, {tries, {1, 0.0, 0.0275}}), Action::raise(1000));
    EXPECT_NE(decide_with(pot_bet, maniac, {tries, {1, 0.0285, 0.05}}).kind, ActionKind::Raise);
    BotProfile pressed = maniac;
    pressed.icm_pressure = 0.5; // chance 0.028 × 0.6 = 0.0168
    EXPECT_EQ(decide_with(pot_bet, pressed, {tries, {1, 0.0, 0.0165}}), Action::raise(1000));
    EXPECT_NE(decide_with(pot_bet, pressed, {tries, {1, 0.0172, 0.0275}}).kind, ActionKind::Raise);
}

// ---- Checked to: betting ---------------------------------------------------------------------

struct BetChanceCase {
    std::string name;
    TableSpot spot;
    BotProfile profile;
    Equity equity;
    double pb; // worked by hand below
};

TEST(BotPolicyCheckedTo, BetChanceOnBothSides) {
    BotProfile unrealistic = elite_reg();
    unrealistic.equity_realism = 0.0;
    BotProfile capped = solid_lag();
    capped.bet_freq = 1.0;
    capped.aggression = 1.0; // (0.55 + 0.65) × 1 is held at 0.95
    // R = 0.2 on the tie boards (e' = 0.5): v = w = 0, bl = 1 − 0.16/(0.4 − 0.13 × acc);
    // pb = damp × Bf × Fb × I × Rv × (1 − (1 − 0.45 × aggression) × t).
    const BetChanceCase cases[] = {
        // Bf = (0.3025 + 0.65) × 0.58, Fb = 0.5 + 0.59259 × 0.7975, I = 0.55^1.1 × 0.62 + 0.04,
        // Rv = 1 − 0.432, t = 0.55.
        {"reg, limped river", {}, elite_reg(), kAnyEquity, 0.055395},
        // The bot raised preflop: I = 1.
        {"reg, its own raise", {.preflop_to = 300}, elite_reg(), kAnyEquity, 0.153360},
        {"lag, limped river", {}, solid_lag(), kAnyEquity, 0.138959},
        // e' = 0.518, R = 0.2288.
        {"station, its own raise", {.preflop_to = 300}, weak_station(), kAnyEquity, 0.107318},
        // Three-way: e = 1/3, R = 0.12, damp = 1/1.3.
        {"reg, three-way", {.preflop_to = 300, .seats = 3}, elite_reg(), kAnyEquity, 0.085170},
        {"capped base frequency", {.preflop_to = 300}, capped, kAnyEquity, 0.491663},
        // equity_realism 0 three-way: e' = 1/3 + 0.21667 × 0.8 = 0.50667, R = 0.21067.
        {"reg seeing its equity inflated",
         {.preflop_to = 300, .seats = 3},
         unrealistic,
         kAnyEquity,
         0.122343},
        // 8h7h wins 170/240: R = 0.53333, v = 0.30864; the trap factor t is 0 on the flop
        // and 0.42 on the turn, the river discipline only on the river.
        {"reg, flop",
         {.board = kPairedBoard, .street_cards = 3, .hole = "8h7h"},
         elite_reg(),
         exactly(170),
         0.349643},
        {"reg, turn",
         {.board = kPairedBoard, .street_cards = 4, .hole = "8h7h"},
         elite_reg(),
         exactly(170),
         0.239138},
        {"lag, turn, its own raise",
         {.board = kPairedBoard, .street_cards = 4, .preflop_to = 300, .hole = "8h7h"},
         solid_lag(),
         exactly(170),
         0.508739},
        // KhQc wins 218/240 on the river: R = 0.85333, w = 0.44444, smooth(w) = 0.41667,
        // pb = 1 − 0.7525 × 0.55 × 0.58333.
        {"reg, river, strong",
         {.board = kPairedBoard, .hole = "KhQc"},
         elite_reg(),
         exactly(218),
         0.758715},
        // R = 1: v = w = 1, pb = 1 held at 0.96.
        {"the nuts",
         {.board = kRoyalBoard, .street_cards = 3, .hole = "AsKs"},
         elite_reg(),
         kAnyEquity,
         0.96},
    };
    for (const BetChanceCase& c : cases) {
        const Game g = table_spot(c.spot);
        const double lo = c.equity.lo, hi = c.equity.hi;
        EXPECT_EQ(decide_with(g, c.profile, {{0, c.pb - 0.0025, c.pb - 0.0005}}, lo, hi).kind,
                  ActionKind::Bet)
            << c.name;
        EXPECT_EQ(decide_with(g, c.profile, {{0, c.pb + 0.0005, c.pb + 0.0025}}, lo, hi),
                  Action::check())
            << c.name;
    }
}

struct BetSizeCase {
    std::string name;
    TableSpot spot;
    BotProfile profile;
    Equity equity;
    Window u1;
    Window u2;
    Chips to;
};

TEST(BotPolicyCheckedTo, BetSizes) {
    // frac = clamp(S + sizing_tell × (T − S) + 0.22 × (u2 − 0.5) + 0.1 × aggression, 0.25, 1.6)
    // of the pot; the windows on u2 keep frac × pot within one chip.
    BotProfile passive = elite_reg();
    passive.aggression = 0.0;
    BotProfile loud = weak_station();
    loud.aggression = 1.0;
    const Window weak_bet{0, 0.0, 0.15}; // below pb 0.153
    const Window bet{0, 0.0, 0.5};       // below pb 0.586 and up
    const BetSizeCase cases[] = {
        // River, R 0.2 below 0.4: T = 0.76; 0.33 + 0.4 × 0.43 + 0.055 = 0.557 of 600.
        {"river bluff size",
         {.preflop_to = 300},
         elite_reg(),
         kAnyEquity,
         weak_bet,
         {1, 0.497, 0.5},
         334},
        // The same with u2 near its top: 0.557 + 0.22 × 0.45 = 0.656.
        {"river bluff size, high draw",
         {.preflop_to = 300},
         elite_reg(),
         kAnyEquity,
         weak_bet,
         {1, 0.95, 0.953},
         394},
        // KhQc, 211/240: R = 0.80667, T = 0.76, 0.557 of 200; 220/240: R = 0.86667, and on the
        // river even a paired board bumps T to 1.01: 0.657 of 200.
        {"river strong",
         {.board = kPairedBoard, .hole = "KhQc"},
         elite_reg(),
         exactly(211),
         bet,
         {1, 0.49, 0.5},
         111},
        {"river very strong",
         {.board = kPairedBoard, .hole = "KhQc"},
         elite_reg(),
         exactly(220),
         bet,
         {1, 0.49, 0.5},
         131},
        // River, e 0.75 to 0.86 (R 0.6 to 0.776): T = S, 0.385 of 600.
        {"river middle strength",
         {.board = kPairedBoard, .preflop_to = 300, .hole = "Kh9c"},
         elite_reg(),
         {0.75, 0.86},
         bet,
         {1, 0.497, 0.5},
         231},
        // River nuts on a monotone board: T = 0.76 + 0.25, 0.33 + 0.4 × 0.68 + 0.055 = 0.657.
        {"river nuts",
         {.board = kRoyalBoard, .preflop_to = 300, .hole = "AsKs"},
         elite_reg(),
         kAnyEquity,
         bet,
         {1, 0.497, 0.5},
         394},
        // Flop nuts, monotone: T = 0.33 + 0.25; 0.33 + 1.7 × 0.25 + 0.018 = 0.773.
        {"flop nuts, monotone",
         {.board = kRoyalBoard, .street_cards = 3, .preflop_to = 300, .hole = "AsKs"},
         weak_station(),
         kAnyEquity,
         bet,
         {1, 0.5, 0.503},
         464},
        // Flop set on a two-tone board, R at least 0.856: T = 0.66 + 0.25,
        // 0.66 + 0.4 × 0.25 + 0.055 = 0.815.
        {"flop set, wet",
         {.board = "9h8d2hKs3c", .street_cards = 3, .preflop_to = 300, .hole = "9c9s"},
         elite_reg(),
         at_least(218),
         bet,
         {1, 0.498, 0.502},
         489},
        // Flop quads on a paired board: no bump, T = S; 0.33 + 0.22 × (u2 − 0.5) is 0.22 to
        // 0.242, held at 0.25.
        {"paired flop, smallest size",
         {.board = "7c7d2hKs3c", .street_cards = 3, .preflop_to = 300, .hole = "7h7s"},
         passive,
         exactly(240),
         bet,
         {1, 0.0, 0.1},
         150},
        // River nuts, 0.33 + 1.7 × 0.68 + 0.1 + (0.088 to 0.11) is above 1.6: 1.6 × 200.
        {"largest size",
         {.board = kRoyalBoard, .hole = "AsKs"},
         loud,
         kAnyEquity,
         bet,
         {1, 0.9, 1.0},
         320},
        // Flop nuts into a limped pot: at most 0.485 × 200 = 97, raised to the big blind.
        {"at least the big blind",
         {.board = kRoyalBoard, .street_cards = 3, .hole = "AsKs"},
         elite_reg(),
         kAnyEquity,
         bet,
         {1, 0.4, 0.5},
         100},
        // 131 wanted with 100 behind: all in.
        {"at most the stack",
         {.board = kRoyalBoard, .bot_stack = 200, .hole = "AsKs"},
         elite_reg(),
         kAnyEquity,
         bet,
         {1, 0.4, 0.6},
         100},
    };
    for (const BetSizeCase& c : cases) {
        const Game g = table_spot(c.spot);
        EXPECT_EQ(decide_with(g, c.profile, {c.u1, c.u2}, c.equity.lo, c.equity.hi),
                  Action::bet(c.to))
            << c.name;
    }
}

struct CommitCase {
    std::string name;
    TableSpot spot;
    BotProfile profile;
    Equity equity;
    Window u1;
    Window u3;
    Action expect; // a Bet of 0: a bet of any size
};

// A bet that puts at least 38% of the stack in is kept for a strength at the commitment
// threshold (0.8, raised by 0.12 × icm_pressure); from 0.45 up it becomes a check; below, a
// rare bluff shove.
TEST(BotPolicyCheckedTo, CommitmentCheck) {
    BotProfile pressed = elite_reg();
    pressed.icm_pressure = 0.5;
    // Kh9c, R = 0.7333, pb = 1 − 0.7525 × 0.55: a frac of at most 0.495 of the limped pot
    // leaves the bet at the big blind.
    const TableSpot mid{.board = kPairedBoard, .hole = "Kh9c"};
    TableSpot mid_363 = mid, mid_364 = mid, mid_138 = mid, mid_139 = mid;
    mid_363.bot_stack = 363; // 100 of 263 behind: 0.38023
    mid_364.bot_stack = 364; // 100 of 264: 0.37879
    mid_138.big_blind = mid_138.preflop_to = 38;
    mid_138.bot_stack = 138; // 38 of 100: exactly 0.38
    mid_139.big_blind = mid_139.preflop_to = 38;
    mid_139.bot_stack = 139;
    // KhQc: 209/240 gives R = 0.79333, 211/240 0.80667, 218/240 0.85333, 220/240 0.86667; at
    // least 100 of 200 behind.
    const TableSpot strong{.board = kPairedBoard, .bot_stack = 300, .hole = "KhQc"};
    // The tie board, R = 0.2, pb = 0.0554, 109 to 114 of 200 behind: shove chance
    // 0.02 × 0.55 + 0.008 = 0.019, times 1 − 0.8 × 0.5 under pressure.
    const TableSpot bluff{.bot_stack = 300};
    // Either side of 0.45 with a wild reg (bet_freq 1, aggression 1, shove chance 0.028) in its
    // own raised pot of 600, 500 behind: 8h7h wins 155/240 (R = 0.43333, pb 0.464) or 160/240
    // (R = 0.46667, pb 0.422); the bet of 0.32 to 0.54 of the pot commits at least 38%.
    BotProfile wild = elite_reg();
    wild.bet_freq = 1.0;
    wild.aggression = 1.0;
    const TableSpot edge{
        .board = kPairedBoard, .preflop_to = 300, .bot_stack = 800, .hole = "8h7h"};
    const Window bets{0, 0.0, 0.5};
    const Window bluffs{0, 0.0, 0.05};
    const Window any{2, 0.0, 1.0};
    const Action some_bet = Action::bet(0);
    // The wild reg bluffing the tie board in its own raised pot, 500 behind: pb 0.34574, a bet
    // of 0.49 to 0.71 of 600; shove chance 0.028, 0.0168 under pressure.
    const TableSpot wild_bluff{.preflop_to = 300, .bot_stack = 800};
    BotProfile wild_pressed = wild;
    wild_pressed.icm_pressure = 0.5;
    const Window wild_bets{0, 0.0, 0.34};
    // clang-format off
    const CommitCase cases[] = {
        {"middle strength, committing",     mid_363, elite_reg(), exactly(200), bets, any, Action::check()},
        {"middle strength, not committing", mid_364, elite_reg(), exactly(200), bets, any, Action::bet(100)},
        {"exactly 38% commits",             mid_138, elite_reg(), exactly(200), bets, any, Action::check()},
        {"just below 38%",                  mid_139, elite_reg(), exactly(200), bets, any, Action::bet(38)},
        {"below the threshold",             strong,  elite_reg(), exactly(209), bets, any, Action::check()},
        {"above the threshold",             strong,  elite_reg(), exactly(211), bets, any, some_bet},
        {"under pressure, 0.853 is below",  strong,  pressed,     exactly(218), bets, any, Action::check()},
        {"under pressure, 0.867 is above",  strong,  pressed,     exactly(220), bets, any, some_bet},
        {"shove just below 0.45",   edge, wild, exactly(155), {0, 0.0, 0.4}, {2, 0.0, 0.027}, Action::bet(500)},
        {"check just above 0.45",   edge, wild, exactly(160), {0, 0.0, 0.4}, {2, 0.0, 0.027}, Action::check()},
        {"bluff shove",             bluff, elite_reg(), kAnyEquity, bluffs, {2, 0.0, 0.0185},    Action::bet(200)},
        {"no bluff shove",          bluff, elite_reg(), kAnyEquity, bluffs, {2, 0.0195, 0.03},   Action::check()},
        {"pressed bluff shove",     bluff, pressed,     kAnyEquity, bluffs, {2, 0.0, 0.0112},    Action::bet(200)},
        {"pressed, no bluff shove", bluff, pressed,     kAnyEquity, bluffs, {2, 0.0118, 0.0185}, Action::check()},
        {"wild shove",              wild_bluff, wild,         kAnyEquity, wild_bets, {2, 0.0, 0.0275},    Action::bet(500)},
        {"wild, just no shove",     wild_bluff, wild,         kAnyEquity, wild_bets, {2, 0.0282, 0.0292}, Action::check()},
        {"wild pressed shove",      wild_bluff, wild_pressed, kAnyEquity, wild_bets, {2, 0.0, 0.0165},    Action::bet(500)},
        {"wild pressed, no shove",  wild_bluff, wild_pressed, kAnyEquity, wild_bets, {2, 0.0171, 0.0181}, Action::check()},
    };
    // clang-format on
    for (const CommitCase& c : cases) {
        const Game g = table_spot(c.spot);
        const Action a = decide_with(g, c.profile, {c.u1, c.u3}, c.equity.lo, c.equity.hi);
        if (c.expect == some_bet) {
            EXPECT_EQ(a.kind, ActionKind::Bet) << c.name;
            EXPECT_LT(a.to, 200u) << c.name;
        } else {
            EXPECT_EQ(a, c.expect) << c.name;
        }
    }
}

// ---- Preflop: opening, limping and the open size ----------------------------------------------

// Two cards of a class: suited in spades, offsuit spades and hearts, pairs spades and hearts.
HoleCards hole_of(HandClass c) {
    const Suit second = c.suited ? Suit::Spades : Suit::Hearts;
    return {Card{static_cast<Rank>(c.high), Suit::Spades}, Card{static_cast<Rank>(c.low), second}};
}

// A preflop line: `seats` seats, blinds 50/100, button 0, 10000 each unless `stacks` says
// otherwise (before the blinds); the bot in seat `bot`, the others holding filler cards; `line`
// is played from the first seat to act up to the bot.
struct PreflopLine {
    std::size_t seats = 6;
    std::size_t bot = 0;
    std::vector<Action> line = {};
    std::vector<std::pair<std::size_t, Chips>> stacks = {};
};

Game preflop_spot(const PreflopLine& s, HoleCards hole) {
    const std::vector<Card> fillers = parse_cards("2c3c4c5c6c7c8c9cTc2d3d4d5d6d7d8d9dTd");
    std::vector<HoleCards> holes;
    for (std::size_t i = 0; i < s.seats; ++i)
        holes.push_back(i == s.bot ? hole : HoleCards{fillers[2 * i], fillers[2 * i + 1]});
    std::vector<Chips> stacks(s.seats, 10000);
    for (const auto& [seat, chips] : s.stacks) stacks[seat] = chips;
    TableConfig config;
    config.small_blind = 50;
    config.big_blind = 100;
    Game g = new_game(config, 0, stacks, testutil::stacked_deck(holes));
    for (const Action a : s.line) play(g, {a});
    EXPECT_EQ(g.to_act, s.bot);
    return g;
}

// Nine seats: everybody from UTG (seat 3) folds to `bot`, except that `limper` (when set) calls
// the big blind.
Game folded_to(std::size_t bot, HoleCards hole, std::optional<std::size_t> limper = {}) {
    PreflopLine line{.seats = 9, .bot = bot};
    for (std::size_t seat = 3; seat % 9 != bot; ++seat)
        line.line.push_back(seat % 9 == limper ? Action::call() : Action::fold());
    return preflop_spot(line, hole);
}

// The class whose chance at chart position x moves fastest, away from 0 and 1, and below its
// chance at `wider` by a margin.
HandClass steepest_class(double x, double wider) {
    HandClass best{};
    double best_slope = -1.0;
    for (const HandClass c : all_hand_classes()) {
        const double f = iso_raise_freq(c, x);
        const double slope = std::abs(iso_raise_freq(c, x + 0.05) - iso_raise_freq(c, x - 0.05));
        if (f > 0.05 && f < 0.9 && iso_raise_freq(c, wider) > f + 0.03 && slope > best_slope) {
            best = c;
            best_slope = slope;
        }
    }
    EXPECT_GT(best_slope, 0.0);
    return best;
}

// The same for the limp line x + offset, for a class that opens less often than it limps;
// none when every class limps there always or never.
std::optional<HandClass> steepest_limp_class(double x, double offset) {
    HandClass best{};
    double best_slope = -1.0;
    for (const HandClass c : all_hand_classes()) {
        const double f = iso_raise_freq(c, x + offset);
        const double slope =
            std::abs(iso_raise_freq(c, x + offset + 0.05) - iso_raise_freq(c, x + offset - 0.05));
        if (f > 0.05 && f < 0.9 && iso_raise_freq(c, x) < f - 0.03 && slope > best_slope) {
            best = c;
            best_slope = slope;
        }
    }
    if (best_slope <= 0.0) return std::nullopt;
    return best;
}

struct OpenCase {
    std::size_t seat;
    BotProfile profile;
    double x; // the chart position, worked by hand
};

TEST(BotPolicyPreflop, OpenAndLimpChancesByPosition) {
    // x = position value × accuracy + 2.5 + open_looseness + 1.2 × (1 − accuracy); players
    // behind at nine seats: UTG 8, then 7, 6, 5, 4, 3, the button 2, the small blind 1.
    // Reg: 0.96 × pv + 3.148. Station: 0.2 × pv + 3.46.
    const BotProfile reg = elite_reg(), station = weak_station();
    const OpenCase cases[] = {
        {3, reg, 0.748},    // pv −2.5
        {4, reg, 1.708},    // −1.5
        {5, reg, 2.668},    // −0.5
        {6, reg, 2.668},    // −0.5
        {7, reg, 3.628},    // 0.5
        {8, reg, 4.588},    // 1.5
        {0, reg, 5.548},    // 2.5
        {3, station, 2.96}, // −2.5
        {8, station, 3.76}, // 1.5
    };
    int limp_lines = 0;
    for (const OpenCase& c : cases) {
        const double limp_x = c.x + c.profile.limp_looseness;
        const HandClass cls = steepest_class(c.x, limp_x);
        const double open = iso_raise_freq(cls, c.x);
        const double limp = iso_raise_freq(cls, limp_x);
        const Game g = folded_to(c.seat, hole_of(cls));
        std::string name = hand_class_name(cls);
        name += " from seat ";
        name += std::to_string(c.seat);
        EXPECT_EQ(decide_with(g, c.profile, {{0, open - 0.01, open - 0.002}}).kind,
                  ActionKind::Raise)
            << name;
        EXPECT_EQ(decide_with(g, c.profile, {{0, open + 0.002, std::min(open + 0.01, limp)}}),
                  Action::call())
            << name;
        // The limp line, with a class whose limp chance moves there.
        const std::optional<HandClass> limper = steepest_limp_class(c.x, c.profile.limp_looseness);
        if (!limper) continue;
        ++limp_lines;
        const double limps = iso_raise_freq(*limper, limp_x);
        const double opens = iso_raise_freq(*limper, c.x);
        const Game h = folded_to(c.seat, hole_of(*limper));
        EXPECT_EQ(decide_with(h, c.profile, {{0, std::max(limps - 0.01, opens), limps - 0.002}}),
                  Action::call())
            << hand_class_name(*limper);
        EXPECT_EQ(decide_with(h, c.profile, {{0, limps + 0.002, limps + 0.01}}), Action::fold())
            << hand_class_name(*limper);
    }
    EXPECT_GE(limp_lines, 5);
}

TEST(BotPolicyPreflop, OpenSizes) {
    // to = round(big blind × (open_size_bb + limpers) × (0.9 + 0.3 × u2)), at most
    // (6 + limpers) big blinds. Aces always open.
    BotProfile big = elite_reg();
    big.open_size_bb = 7.0;
    struct Row {
        std::string name;
        BotProfile profile;
        std::optional<std::size_t> limper;
        Window u2;
        Chips to;
    };
    const Row rows[] = {
        // 230 × (1.02 to 1.023) = 234.6 to 235.3.
        {"reg open", elite_reg(), std::nullopt, {1, 0.4, 0.41}, 235},
        // Seat 3 limped: the big blind and the limper match, one limper; 330 × 0.966…0.9675.
        {"reg iso over a limper", elite_reg(), 3, {1, 0.22, 0.225}, 319},
        // Station, 3 bb: 300 × (0.9 to 0.903).
        {"station open", weak_station(), std::nullopt, {1, 0.0, 0.01}, 270},
        {"capped at six big blinds", big, std::nullopt, {1, 0.0, 1.0}, 600},
        {"capped at seven with a limper", big, 3, {1, 0.0, 1.0}, 700},
    };
    for (const Row& r : rows) {
        const Game g = folded_to(4, parse_hole("AsAh"), r.limper);
        EXPECT_EQ(decide_with(g, r.profile, {{0, 0.0, 0.5}, r.u2}), Action::raise(r.to)) << r.name;
    }
}

TEST(BotPolicyPreflop, RaiseSizesAgainstARaise) {
    // Six seats, 10000 each, button 0: to = round(m × (base + 0.9 × callers) × the current bet)
    // with m = 0.9 + 0.3 × u; base 3.0 in position to the raiser, 3.9 out of it, 2.3 against a
    // raise above 5.5 big blinds. The stacks are deep enough that the cap stays away.
    struct Row {
        std::string name;
        std::vector<Action> line; // from UTG (seat 3) round to the bot
        std::size_t bot;
        double base;
        int callers;
        Chips bet;
    };
    const Row rows[] = {
        {"in position", {Action::raise(300), Action::fold(), Action::fold()}, 0, 3.0, 0, 300},
        {"out of position",
         {Action::raise(300), Action::fold(), Action::fold(), Action::fold()},
         1,
         3.9,
         0,
         300},
        {"a caller between", {Action::raise(300), Action::call(), Action::fold()}, 0, 3.0, 1, 300},
        {"a big raise", {Action::raise(600), Action::fold(), Action::fold()}, 0, 2.3, 0, 600},
    };
    for (const Row& r : rows) {
        const Game g = preflop_spot({.bot = r.bot, .line = r.line}, parse_hole("AsAh"));
        const Seat& seat = g.seats[r.bot];
        for (std::uint64_t seed = 0; seed < 5; ++seed) {
            Rng rng = Rng::from_u64(seed);
            Rng copy = rng;
            const double m = 0.9 + 0.3 * uniform_f64(copy);
            const Chips want =
                round_chips(m * (r.base + 0.9 * r.callers) * static_cast<double>(r.bet));
            EXPECT_EQ(bot_raise_to(g, r.bot, g.current_bet + g.min_raise,
                                   seat.stack + seat.committed_street, 0.5, 100.0, rng),
                      want)
                << r.name << " " << seed;
        }
    }
}

// ---- Preflop: facing a raise ------------------------------------------------------------------

const Action kFold = Action::fold();
const Action kCall = Action::call();
Action to(Chips total) {
    return Action::raise(total);
}

// Six seats: 0 the button, 1 the small blind, 2 the big blind, 3 UTG, 4 HJ, 5 CO. UTG raises
// to `total` and everybody folds to the bot; the button acts after UTG once the flop is dealt,
// the blinds before.
PreflopLine button_vs_utg(Chips total) {
    return {.bot = 0, .line = {to(total), kFold, kFold}};
}
PreflopLine small_blind_vs_utg(Chips total) {
    return {.bot = 1, .line = {to(total), kFold, kFold, kFold}};
}
PreflopLine big_blind_vs_utg(Chips total) {
    return {.bot = 2, .line = {to(total), kFold, kFold, kFold, kFold}};
}

// The elite reg with the preflop fields a row sets.
struct Tweaks {
    double three_bet = 1.0;
    double flat = 1.0;
    double stickiness = 0.2;
    double bb_defense = 0.0;
    double vs_big = 1.0;
    double aggression = 0.55;
    double accuracy = 0.96;
    double icm = 0.0;
};

BotProfile tweaked(const Tweaks& t) {
    BotProfile p = elite_reg();
    p.three_bet_mult = t.three_bet;
    p.flat_mult = t.flat;
    p.stickiness = t.stickiness;
    p.bb_defense_looseness = t.bb_defense;
    p.vs_big_raise_mult = t.vs_big;
    p.aggression = t.aggression;
    p.accuracy = t.accuracy;
    p.icm_pressure = t.icm;
    return p;
}

// The class whose chart chance at x moves fastest, away from 0 and 1, among those `keep` lets
// through.
HandClass steepest_at(double x, const std::function<bool(HandClass)>& keep) {
    HandClass best{};
    double best_slope = -1.0;
    for (const HandClass c : all_hand_classes()) {
        const double f = iso_raise_freq(c, x);
        const double slope = std::abs(iso_raise_freq(c, x + 0.05) - iso_raise_freq(c, x - 0.05));
        if (keep(c) && f > 0.1 && f < 0.9 && slope > best_slope) {
            best = c;
            best_slope = slope;
        }
    }
    EXPECT_GT(best_slope, 0.0) << x;
    return best;
}

// One response to a raise: the first draw u1 just below each chance and just above it.
struct ResponseCase {
    std::string name;
    PreflopLine spot;
    Tweaks tweaks;
    // A fixed class with its chances worked by hand, ascending; or none, and the one chance is
    // `factor` × iso_raise_freq(class, x) for the class steepest at the chart position x that
    // has no 3-bet chart entry.
    std::optional<std::string> cls;
    std::vector<double> chances;
    std::vector<ActionKind> kinds; // below the first chance, ..., above the last
    double x = 0.0;
    double factor = 0.0;
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
    *os << c.name;
}

class BotPolicyFacingRaise : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(BotPolicyFacingRaise, BothSidesOfEachChance) {
    const ResponseCase& c = GetParam();
    std::vector<double> chances = c.chances;
    HandClass cls{};
    if (c.cls) {
        cls = hand_class_from_name(*c.cls);
    } else {
        cls = steepest_at(c.x, [](HandClass k) {
            const RaiseCall r = facing_3bet_freqs(k, true);
            return r.raise + r.call == 0.0;
        });
        chances = {c.factor * iso_raise_freq(cls, c.x)};
    }
    ASSERT_EQ(c.kinds.size(), chances.size() + 1);
    const Game g = preflop_spot(c.spot, hole_of(cls));
    const BotProfile p = tweaked(c.tweaks);
    const double near = 0.0002, far = 0.002;
    for (std::size_t i = 0; i < chances.size(); ++i) {
        const double e = chances[i];
        if (e - far >= 0.0) {
            EXPECT_EQ(decide_with(g, p, {{0, e - far, e - near}}).kind, c.kinds[i])
                << hand_class_name(cls) << " just below " << e;
        }
        if (e + far <= 1.0) {
            EXPECT_EQ(decide_with(g, p, {{0, e + near, e + far}}).kind, c.kinds[i + 1])
                << hand_class_name(cls) << " just above " << e;
        }
    }
}

constexpr ActionKind kR = ActionKind::Raise, kC = ActionKind::Call, kF = ActionKind::Fold;

// Above 32 big blinds only a call: AA 1.0, KK 0.97, QQ 0.5, JJ 0.12, AKs 0.62, AKo 0.38.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Shove, BotPolicyFacingRaise, ::testing::Values(
    ResponseCase{"AA always calls",  button_vs_utg(5000), {}, "AA",  {1.0},  {kC, kF}},
    ResponseCase{"KK",               button_vs_utg(5000), {}, "KK",  {0.97}, {kC, kF}},
    ResponseCase{"QQ",               button_vs_utg(5000), {}, "QQ",  {0.5},  {kC, kF}},
    ResponseCase{"JJ",               button_vs_utg(5000), {}, "JJ",  {0.12}, {kC, kF}},
    ResponseCase{"AKs",              button_vs_utg(5000), {}, "AKs", {0.62}, {kC, kF}},
    ResponseCase{"AKo",              button_vs_utg(5000), {}, "AKo", {0.38}, {kC, kF}},
    ResponseCase{"TT folds",         button_vs_utg(5000), {}, "TT",  {0.0},  {kC, kF}},
    ResponseCase{"QQ out of position", small_blind_vs_utg(5000), {}, "QQ", {0.5}, {kC, kF}},
    // 32.01 big blinds is a shove; 32 is a 4-bet.
    ResponseCase{"JJ facing 32.01 bb", button_vs_utg(3201), {}, "JJ", {0.12},       {kC, kF}},
    ResponseCase{"JJ facing 32 bb",    button_vs_utg(3200), {}, "JJ", {0.05, 0.5},  {kR, kC, kF}}),
    testutil::CaseName{});

// 13.5 to 32 big blinds: raise below p_r, call below p_r + p_c.
INSTANTIATE_TEST_SUITE_P(FourBet, BotPolicyFacingRaise, ::testing::Values(
    ResponseCase{"AA in position",    button_vs_utg(2000), {}, "AA",  {0.9, 1.0},   {kR, kC, kF}},
    ResponseCase{"AKs in position",   button_vs_utg(2000), {}, "AKs", {0.9, 1.0},   {kR, kC, kF}},
    ResponseCase{"QQ in position",    button_vs_utg(2000), {}, "QQ",  {0.45, 1.0},  {kR, kC, kF}},
    ResponseCase{"JJ in position",    button_vs_utg(2000), {}, "JJ",  {0.05, 0.5},  {kR, kC, kF}},
    ResponseCase{"TT in position",    button_vs_utg(2000), {}, "TT",  {0.0, 0.25},  {kR, kC, kF}},
    ResponseCase{"AKo in position",   button_vs_utg(2000), {}, "AKo", {0.1, 0.65},  {kR, kC, kF}},
    ResponseCase{"AQs folds",         button_vs_utg(2000), {}, "AQs", {0.0},        {kR, kF}},
    ResponseCase{"KK out of position",  small_blind_vs_utg(2000), {}, "KK",  {0.9, 1.0},   {kR, kC, kF}},
    ResponseCase{"QQ out of position",  small_blind_vs_utg(2000), {}, "QQ",  {0.58, 0.88}, {kR, kC, kF}},
    ResponseCase{"JJ out of position",  small_blind_vs_utg(2000), {}, "JJ",  {0.03, 0.28}, {kR, kC, kF}},
    ResponseCase{"TT out of position",  small_blind_vs_utg(2000), {}, "TT",  {0.0, 0.1},   {kR, kC, kF}},
    ResponseCase{"AKo out of position", small_blind_vs_utg(2000), {}, "AKo", {0.12, 0.5},  {kR, kC, kF}},
    // 13.51 big blinds is a 4-bet; 13.5 a 3-bet (QQ 4-bets 0.9 × 0.55 of the time there).
    ResponseCase{"QQ facing 13.51 bb", button_vs_utg(1351), {}, "QQ", {0.45, 1.0},  {kR, kC, kF}},
    ResponseCase{"QQ facing 13.5 bb",  button_vs_utg(1350), {}, "QQ", {0.495, 1.0}, {kR, kC, kF}}),
    testutil::CaseName{});

// 5.5 to 13.5 big blinds: (f3, fc) from the 3-bet chart, s3 = f3 + fc; cont = v × s3 for
// v = vs_big_raise_mult up to 1, else s3 + 0.6 (v − 1) × iso_raise_freq(3 (v − 1) + 2.5);
// raise below min((aggression + 0.35) f3 / s3, 0.9) × cont, call below cont (at most 1).
INSTANTIATE_TEST_SUITE_P(ThreeBet, BotPolicyFacingRaise, ::testing::Values(
    // (0.55, 0.45): cont 1, share 0.9 × 0.55.
    ResponseCase{"QQ in position", button_vs_utg(800), {}, "QQ", {0.495, 1.0}, {kR, kC, kF}},
    // v 1.5: cont 1 + 0.3 × iso is held at 1, so the raise stays at 0.495 × 1.
    ResponseCase{"QQ, continuing held at 1", button_vs_utg(800), {.vs_big = 1.5}, "QQ",
                 {0.495, 1.0}, {kR, kC, kF}},
    // (0.10, 0.60) in position, (0.10, 0.25) out of it; v 0.8: cont 0.56 and 0.28, the raise
    // 0.9 × 0.10 × 0.8 = 0.072 either way.
    ResponseCase{"TT in position, v 0.8", button_vs_utg(800), {.vs_big = 0.8}, "TT",
                 {0.072, 0.56}, {kR, kC, kF}},
    ResponseCase{"TT out of position, v 0.8", small_blind_vs_utg(800), {.vs_big = 0.8}, "TT",
                 {0.072, 0.28}, {kR, kC, kF}},
    // aggression 1: share 1.35 × 0.92 is held at 0.9.
    ResponseCase{"AA, share held at 0.9", button_vs_utg(800), {.aggression = 1.0}, "AA",
                 {0.9, 1.0}, {kR, kC, kF}},
    // 99 out of position (0, 0.10): no raise.
    ResponseCase{"99 out of position", small_blind_vs_utg(800), {}, "99", {0.0, 0.1},
                 {kR, kC, kF}},
    // v 1.4, a class off the chart: cont = 0.24 × iso_raise_freq(3.7).
    ResponseCase{"off the chart, v 1.4", button_vs_utg(800), {.vs_big = 1.4}, std::nullopt,
                 {}, {kC, kF}, 3.7, 0.24},
    // 5.51 big blinds is a 3-bet; 5.5 an open (TT 3-bets 0.55 there).
    ResponseCase{"TT facing 5.51 bb", button_vs_utg(551), {.vs_big = 0.8}, "TT",
                 {0.072, 0.56}, {kR, kC, kF}},
    ResponseCase{"TT facing 5.5 bb", button_vs_utg(550), {.vs_big = 0.8}, "TT",
                 {0.55, 0.95}, {kR, kC, kF}}),
    testutil::CaseName{});

// Up to 5.5 big blinds: (f3, fc) from the open chart; with callers fc × 0.35 in position (0.12
// out of it) / callers; raise below f3 × three_bet_mult, call below that + fc × flat_mult.
// Without callers the blind defends at least iso_raise_freq(3 × bb_defense_looseness + 2.5 +
// 2.5 × clamp((3.6 − X) / 1.6, 0, 1)), and a sticky bot (above 0.5) at least (0.4 s + 0.6) ×
// iso_raise_freq(5.5 s + 2).
const PreflopLine kUtgCalledByHj{.bot = 0, .line = {to(300), kCall, kFold}};
const PreflopLine kUtgCalledTwice{.bot = 0, .line = {to(300), kCall, kCall}};
const PreflopLine kSmallBlindBehindACaller{.bot = 1, .line = {to(300), kCall, kFold, kFold}};
const PreflopLine kBigBlindBehindACaller{.bot = 2,
                                         .line = {to(300), kCall, kFold, kFold, kFold}};
// Neither 3-bets nor flats from the chart: only the blind's and the sticky minimum remain.
constexpr Tweaks kChartOnly{.three_bet = 0.0, .flat = 0.0, .bb_defense = 0.3};

INSTANTIATE_TEST_SUITE_P(Open, BotPolicyFacingRaise, ::testing::Values(
    // TT (0.40, 0.45) out of position, (0.55, 0.40) in it.
    ResponseCase{"TT in position", button_vs_utg(300), {}, "TT", {0.55, 0.95}, {kR, kC, kF}},
    ResponseCase{"TT out of position", small_blind_vs_utg(300), {}, "TT", {0.4, 0.85},
                 {kR, kC, kF}},
    // A5s (0.45, 0.10): 0.675 and 0.2 more.
    ResponseCase{"A5s, both multipliers", button_vs_utg(300), {.three_bet = 1.5, .flat = 2.0},
                 "A5s", {0.675, 0.875}, {kR, kC, kF}},
    // A caller: 0.40 × 0.35, two callers 0.40 × 0.35 / 2, out of position 0.45 × 0.12. A
    // sticky bot or the blind gets no minimum then.
    ResponseCase{"TT behind a caller", kUtgCalledByHj, {.stickiness = 0.88}, "TT",
                 {0.55, 0.69}, {kR, kC, kF}},
    ResponseCase{"TT behind two callers", kUtgCalledTwice, {}, "TT", {0.55, 0.62},
                 {kR, kC, kF}},
    ResponseCase{"TT in the small blind behind a caller", kSmallBlindBehindACaller, {}, "TT",
                 {0.4, 0.454}, {kR, kC, kF}},
    ResponseCase{"TT in the big blind behind a caller", kBigBlindBehindACaller,
                 {.bb_defense = 1.0}, "TT", {0.4, 0.454}, {kR, kC, kF}},
    // The blind's minimum at 0.9 + 2.5 + 2.5 × cheap: an open of 2 bb (cheap 1), 2.8 (0.5),
    // 3 (0.375), 3.6 and up (0).
    ResponseCase{"big blind vs 2 bb", big_blind_vs_utg(200), kChartOnly, std::nullopt, {},
                 {kC, kF}, 5.9, 1.0},
    ResponseCase{"big blind vs 2.8 bb", big_blind_vs_utg(280), kChartOnly, std::nullopt, {},
                 {kC, kF}, 4.65, 1.0},
    ResponseCase{"big blind vs 3 bb", big_blind_vs_utg(300), kChartOnly, std::nullopt, {},
                 {kC, kF}, 4.3375, 1.0},
    ResponseCase{"big blind vs 4 bb", big_blind_vs_utg(400), kChartOnly, std::nullopt, {},
                 {kC, kF}, 3.4, 1.0},
    // Not the blind: no minimum, the same class folds.
    ResponseCase{"button with the blind's looseness", button_vs_utg(300), kChartOnly,
                 std::nullopt, {}, {kC, kF}, 4.3375, 0.0},
    // Sticky: 0.6 gives 0.84 × iso(5.3), 0.52 gives 0.808 × iso(4.86); 0.5 is not sticky.
    ResponseCase{"stickiness 0.6", button_vs_utg(300),
                 {.three_bet = 0.0, .flat = 0.0, .stickiness = 0.6}, std::nullopt, {}, {kC, kF},
                 5.3, 0.84},
    ResponseCase{"stickiness 0.52", button_vs_utg(300),
                 {.three_bet = 0.0, .flat = 0.0, .stickiness = 0.52}, std::nullopt, {},
                 {kC, kF}, 4.86, 0.808},
    ResponseCase{"stickiness 0.5", button_vs_utg(300),
                 {.three_bet = 0.0, .flat = 0.0, .stickiness = 0.5}, std::nullopt, {}, {kC, kF},
                 4.75, 0.0}),
    testutil::CaseName{});
// clang-format on

// Push/fold facing a raise: the hand jams (or calls when it cannot raise) when its push/fold
// share is at most the final width w × (1 + 0.5 (1 − accuracy)(u1 − 0.5)) × (1 − 0.55 ×
// icm_pressure), so u1 has an edge for a share near w.
struct PushFoldCase {
    std::string name;
    PreflopLine spot;
    double icm;
    double width; // worked by hand below, before the accuracy noise
    ActionKind jam;
};

void PrintTo(const PushFoldCase& c, std::ostream* os) {
    *os << c.name;
}

class BotPolicyPushFoldFacingRaise : public ::testing::TestWithParam<PushFoldCase> {};

TEST_P(BotPolicyPushFoldFacingRaise, JamsUpToTheWidth) {
    const PushFoldCase& c = GetParam();
    const double accuracy = 0.2;
    const double slope = 0.5 * (1.0 - accuracy);
    // The class whose share lies nearest the width.
    const double width = c.width * (1.0 - 0.55 * c.icm);
    HandClass cls{};
    double pf = 2.0;
    for (const HandClass k : all_hand_classes()) {
        const HoleCards h = hole_of(k);
        const double share = push_fold_hand_pct(h[0], h[1]);
        if (std::abs(share - width) < std::abs(pf - width)) {
            cls = k;
            pf = share;
        }
    }
    const double edge = 0.5 + (pf / width - 1.0) / slope;
    ASSERT_GT(edge, 0.1) << hand_class_name(cls);
    ASSERT_LT(edge, 0.9) << hand_class_name(cls);
    const Game g = preflop_spot(c.spot, hole_of(cls));
    ASSERT_LE(g.seats[c.spot.bot].stack + g.seats[c.spot.bot].committed_street, 1200u);
    const BotProfile p = tweaked({.accuracy = accuracy, .icm = c.icm});
    EXPECT_EQ(decide_with(g, p, {{0, edge - 0.01, edge - 0.002}}), kFold)
        << hand_class_name(cls) << " below " << edge;
    EXPECT_EQ(decide_with(g, p, {{0, edge + 0.002, edge + 0.01}}).kind, c.jam)
        << hand_class_name(cls) << " above " << edge;
}

// w = clamp(0.5 × push_fold_curve(D, w_agg) + 0.012 × (12 − D), 0.04, 0.35), then, unless the
// raiser is all in, clamp(w × (0.5 w_agg + 1.45), 0.05, 0.55). The raiser's weight: 0.6 for the
// big blind (heads-up: for the seat after the button), else clamp((8 − players behind) / 7, 0,
// 1) (heads-up: 1 for the button). push_fold_curve(10, 3/7) = 0.13 + 0.45 × (3/7)^2.2
// = 0.199769; (10, 0.6) 0.276267; (10, 6/7) 0.450575; (4, 3/7) 0.406824; (2, 3/7) 0.615118;
// (12, 1) 0.5; (11, 1) 0.54.
const PreflopLine kUtgRaisesTenDeep{
    .bot = 0, .line = {to(300), kFold, kFold}, .stacks = {{0, 1000}}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Widths, BotPolicyPushFoldFacingRaise, ::testing::Values(
    // UTG (5 behind, 3/7): (0.099885 + 0.024) × 1.664286.
    PushFoldCase{"UTG raises, the button 10 bb deep", kUtgRaisesTenDeep, 0.0, 0.206179, kR},
    // × (1 − 0.55 × 0.5).
    PushFoldCase{"under ICM pressure", kUtgRaisesTenDeep, 0.5, 0.206179, kR},
    // All in for 10 bb: no second factor; the bot can only call.
    PushFoldCase{"UTG all in for 10 bb", {.bot = 0, .line = {to(1000), kFold, kFold},
                                          .stacks = {{0, 1000}, {3, 1000}}}, 0.0, 0.123885, kC},
    // 4 bb: (0.203412 + 0.096) × 1.664286.
    PushFoldCase{"4 bb deep", {.bot = 0, .line = {to(300), kFold, kFold}, .stacks = {{0, 400}}},
                 0.0, 0.498307, kR},
    // 2 bb against an all-in: 0.307559 + 0.12 held at 0.35; not all in: 0.35 × 1.664286 held
    // at 0.55.
    PushFoldCase{"2 bb against an all-in", {.bot = 0, .line = {to(200), kFold, kFold},
                                            .stacks = {{0, 200}, {3, 200}}}, 0.0, 0.35, kC},
    PushFoldCase{"2 bb against a raise", {.bot = 0, .line = {to(200), kFold, kFold},
                                          .stacks = {{0, 200}}}, 0.0, 0.55, kC},
    // UTG at nine seats (8 behind, weight 0) raises, the button exactly 12 bb: the curve's
    // lowest 0.11 halved, 0.055 × 1.45, above both lower limits.
    PushFoldCase{"UTG of nine raises, 12 bb", {.seats = 9, .bot = 0, .line = {to(300), kFold,
                                               kFold, kFold, kFold, kFold}, .stacks = {{0, 1200}}},
                 0.0, 0.07975, kR},
    // The big blind raises UTG's limp: (0.138133 + 0.024) × 1.75.
    PushFoldCase{"the big blind raised a limp", {.bot = 3, .line = {kCall, kFold, kFold, kFold,
                                                 kFold, to(400)}, .stacks = {{3, 1000}}},
                 0.0, 0.283733, kR},
    // The button (2 behind, 6/7) raises, the small blind 10 bb: (0.225288 + 0.024) × 1.878571.
    PushFoldCase{"the button raised", {.bot = 1, .line = {kFold, kFold, kFold, to(300)},
                                       .stacks = {{1, 1000}}}, 0.0, 0.468304, kR},
    // The small blind (1 behind, weight 1) raises, the big blind exactly 12 bb: 0.25 × 1.95.
    PushFoldCase{"the small blind raised, 12 bb", {.bot = 2, .line = {kFold, kFold, kFold,
                                                   kFold, to(300)}, .stacks = {{2, 1200}}},
                 0.0, 0.4875, kR},
    // Heads-up: the button raises (weight 1), the big blind 11 bb: (0.27 + 0.012) × 1.95; the
    // big blind raises the button's limp (0.6), the button 10 bb.
    PushFoldCase{"heads-up, the button raised", {.seats = 2, .bot = 1, .line = {to(300)},
                                                 .stacks = {{1, 1100}}}, 0.0, 0.5499, kR},
    PushFoldCase{"heads-up, the big blind raised", {.seats = 2, .bot = 0, .line = {kCall,
                                                    to(400)}, .stacks = {{0, 1000}}},
                 0.0, 0.283733, kR}),
    testutil::CaseName{});
// clang-format on

} // namespace
} // namespace poker
