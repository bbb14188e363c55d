// Bot profiles, lineups and the decision policy.
#include "poker/cash/bots.hpp"
#include "poker/engine/equity.hpp"
#include "poker/preflop/charts.hpp"
#include "poker/preflop/scores.hpp"

#include "testutil/cards.hpp"
#include "testutil/games.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace poker {
namespace {

using testutil::parse_hole;

// The next outputs of two generators agree: they stand at the same place of one stream.
void expect_same_stream(const Rng& first, const Rng& second) {
    Rng a = first;
    Rng b = second;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(a.next_u64(), b.next_u64());
}

void advance(Rng& rng, int draws) {
    for (int i = 0; i < draws; ++i) (void)uniform_f64(rng);
}

// A generator whose first uniform draw satisfies `want`.
Rng rng_whose_first_draw(const std::function<bool(double)>& want) {
    for (std::uint64_t seed = 1;; ++seed) {
        Rng rng = Rng::from_u64(seed);
        Rng copy = rng;
        if (want(uniform_f64(copy))) return rng;
    }
}

// An Elite Reg with the jitter at its centre, accuracy 1 and no ICM pressure: the arithmetic of
// most rules is then plain.
BotProfile plain_profile() {
    BotProfile p =
        profile_from_draws(skill_weights(Difficulty::Hard), {0.99, 0.0, 0.5, 0.5, 0.5, 0.5});
    p.accuracy = 1.0;
    return p;
}

TableConfig table(Chips sb = 50, Chips bb = 100) {
    TableConfig c;
    c.small_blind = sb;
    c.big_blind = bb;
    return c;
}

void play(Game& g, std::initializer_list<Action> actions) {
    for (const Action a : actions) ASSERT_FALSE(apply_action(g, a));
}

HandClass class_named(std::string_view name) {
    return hand_class_from_name(name);
}

// Two cards of a class: suited in spades, offsuit spades and hearts, pairs spades and hearts.
HoleCards hole_of(HandClass c) {
    const Suit second = c.suited ? Suit::Spades : Suit::Hearts;
    return {Card{static_cast<Rank>(c.high), Suit::Spades}, Card{static_cast<Rank>(c.low), second}};
}

// Six seats, button 0, the bot on the button with `hole`; UTG (seat 3) raises to `raise_to`
// (none: folds) and seats 4 and 5 fold. Everybody else holds fixed filler cards.
Game button_spot(HoleCards hole, std::optional<Chips> raise_to, Chips bot_stack = 10000) {
    const std::vector<HoleCards> holes = {hole,
                                          parse_hole("2c3d"),
                                          parse_hole("2d3c"),
                                          parse_hole("4c5d"),
                                          parse_hole("4d5c"),
                                          parse_hole("6c7d")};
    std::vector<Chips> stacks(6, 10000);
    stacks[0] = bot_stack;
    Game g = new_game(table(), 0, stacks, testutil::stacked_deck(holes));
    play(g, {raise_to ? Action::raise(*raise_to) : Action::fold(), Action::fold(), Action::fold()});
    return g;
}

// ---- Profiles and lineups --------------------------------------------------------------------

TEST(BotProfiles, SixDrawsPerProfile) {
    for (const Difficulty d : {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard}) {
        Rng rng = Rng::from_u64(7);
        Rng copy = rng;
        (void)generate_profile(skill_weights(d), rng);
        advance(copy, 6);
        expect_same_stream(rng, copy);
    }
}

TEST(BotProfiles, JitterClampsAtTheExtremeDraws) {
    const double top = std::nextafter(1.0, 0.0);
    // u = 0: the first skill (Weak) and its first style (Station), every jitter at its low end.
    const BotProfile low = profile_from_draws(skill_weights(Difficulty::Easy), {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(low.skill, Skill::Weak);
    EXPECT_EQ(low.style, Style::Station);
    EXPECT_DOUBLE_EQ(low.accuracy, 0.14);
    EXPECT_DOUBLE_EQ(low.aggression, 0.12);
    EXPECT_DOUBLE_EQ(low.bluff_raise_freq, 0.01);
    EXPECT_DOUBLE_EQ(low.stickiness, 0.83);
    EXPECT_EQ(low.sizing_tell, 1.7);
    EXPECT_EQ(low.equity_realism, 0.55);
    EXPECT_EQ(low.limp_looseness, 4.6);
    EXPECT_EQ(low.icm_pressure, 0.0);
    // u -> 1: Elite, the walk's last style (Nit), accuracy 0.96 + 0.06 held at 0.97.
    const BotProfile high =
        profile_from_draws(skill_weights(Difficulty::Easy), {top, top, top, top, top, top});
    EXPECT_EQ(high.skill, Skill::Elite);
    EXPECT_EQ(high.style, Style::Nit);
    EXPECT_EQ(high.accuracy, 0.97);
    EXPECT_NEAR(high.aggression, 0.48, 1e-12);
    EXPECT_NEAR(high.bluff_raise_freq, 0.08, 1e-12);
    EXPECT_NEAR(high.stickiness, 0.23, 1e-12);
    EXPECT_EQ(high.open_looseness, -1.0);
    // Every jittered field of every style and skill stays within its range at both ends.
    for (double u0 : {0.0, 0.5, 0.9, top})
        for (double u1 = 0.0; u1 < 1.0; u1 += 0.01)
            for (double j : {0.0, top}) {
                const BotProfile p =
                    profile_from_draws(skill_weights(Difficulty::Medium), {u0, u1, j, j, j, j});
                EXPECT_GE(p.accuracy, 0.12);
                EXPECT_LE(p.accuracy, 0.97);
                for (double v : {p.aggression, p.bluff_raise_freq, p.stickiness}) {
                    EXPECT_GE(v, 0.0);
                    EXPECT_LE(v, 1.0);
                }
            }
}

TEST(BotProfiles, EliteIsNeverAStationWeakCanBeAnything) {
    std::bitset<kNumStyles> weak_styles;
    for (double u1 = 0.0; u1 < 1.0; u1 += 0.001) {
        const BotProfile elite =
            profile_from_draws(skill_weights(Difficulty::Hard), {0.99, u1, 0.5, 0.5, 0.5, 0.5});
        ASSERT_EQ(elite.skill, Skill::Elite);
        EXPECT_NE(elite.style, Style::Station) << u1;
        const BotProfile weak =
            profile_from_draws(skill_weights(Difficulty::Hard), {0.0, u1, 0.5, 0.5, 0.5, 0.5});
        ASSERT_EQ(weak.skill, Skill::Weak);
        weak_styles.set(static_cast<std::size_t>(weak.style));
    }
    EXPECT_TRUE(weak_styles.all());
}

TEST(BotProfiles, SkillMixOfEachDifficulty) {
    // Weights 0.15 / 0.40 / 0.45: the skill boundaries sit at u = 0.15 and 0.55.
    const SkillWeights hard = skill_weights(Difficulty::Hard);
    const std::pair<double, Skill> rows[] = {{0.1499, Skill::Weak},
                                             {0.1501, Skill::Solid},
                                             {0.5499, Skill::Solid},
                                             {0.5501, Skill::Elite}};
    for (const auto& [u, skill] : rows)
        EXPECT_EQ(profile_from_draws(hard, {u, 0, 0.5, 0.5, 0.5, 0.5}).skill, skill) << u;
}

TEST(BotLineups, RequiredDistinctStyles) {
    const std::pair<std::size_t, std::size_t> rows[] = {{0, 1}, {1, 1}, {3, 1}, {4, 2}, {5, 2},
                                                        {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 4}};
    for (const auto& [n, required] : rows) EXPECT_EQ(required_distinct_styles(n), required) << n;
}

std::size_t distinct_styles(const std::vector<BotProfile>& lineup) {
    std::bitset<kNumStyles> seen;
    for (const BotProfile& p : lineup) seen.set(static_cast<std::size_t>(p.style));
    return seen.count();
}

std::vector<BotProfile> draw_plain_lineup(std::size_t n, Difficulty d, Rng& rng) {
    std::vector<BotProfile> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(generate_profile(skill_weights(d), rng));
    return out;
}

TEST(BotLineups, RedrawsUntilTheStylesAreVaried) {
    // For every seed the result is the first of the replayed lineups that passes the rule.
    int redrawn = 0;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        Rng rng = Rng::from_u64(seed);
        Rng replay = rng;
        const auto lineup = generate_lineup(9, Difficulty::Hard, rng);
        std::vector<BotProfile> expected;
        for (int attempt = 0; attempt < 9; ++attempt) {
            expected = draw_plain_lineup(9, Difficulty::Hard, replay);
            if (distinct_styles(expected) >= 4) break;
            ++redrawn;
        }
        EXPECT_EQ(lineup, expected) << seed;
        expect_same_stream(rng, replay);
    }
    EXPECT_GT(redrawn, 0); // a lineup of three styles was met and redrawn
}

TEST(BotLineups, TheNinthLineupIsKeptUnchecked) {
    // Found by search: eight Hard lineups of eight seats with at most three styles, then a
    // ninth that also fails the rule and is returned all the same.
    std::optional<std::uint64_t> found;
    for (std::uint64_t seed = 0; seed < 2'000'000 && !found; ++seed) {
        Rng replay = Rng::from_u64(seed);
        int failed = 0;
        while (failed < 9 && distinct_styles(draw_plain_lineup(8, Difficulty::Hard, replay)) < 4)
            ++failed;
        if (failed == 9) found = seed;
    }
    ASSERT_TRUE(found);
    Rng rng = Rng::from_u64(*found);
    Rng replay = rng;
    for (int i = 0; i < 8; ++i) (void)draw_plain_lineup(8, Difficulty::Hard, replay);
    const auto ninth = draw_plain_lineup(8, Difficulty::Hard, replay);
    const auto lineup = generate_lineup(8, Difficulty::Hard, rng);
    EXPECT_LT(distinct_styles(lineup), 4u);
    EXPECT_EQ(lineup, ninth);
    expect_same_stream(rng, replay); // and nothing more was drawn
}

TEST(BotLineups, SmallTables) {
    Rng rng = Rng::from_u64(3);
    Rng replay = rng;
    EXPECT_TRUE(generate_lineup(0, Difficulty::Easy, rng).empty());
    expect_same_stream(rng, replay);
    const auto one = generate_lineup(1, Difficulty::Easy, rng);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], generate_profile(skill_weights(Difficulty::Easy), replay));
    expect_same_stream(rng, replay);
}

// ---- Decision policy: failures ---------------------------------------------------------------

TEST(BotDecide, PreconditionsThrowWithTheirTexts) {
    Game g = button_spot(parse_hole("AsAh"), std::nullopt);
    Rng rng = Rng::from_u64(1);
    Game over = g;
    over.to_act.reset();
    try {
        (void)bot_decide(over, plain_profile(), rng);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "decide called with no player to act");
    }
    g.seats[0].hole.reset();
    try {
        (void)bot_decide(g, plain_profile(), rng);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "acting player has hole cards");
    }
}

// ---- Decision policy: preflop ----------------------------------------------------------------

TEST(BotDecide, TwelveBigBlindsIsPushFold) {
    // Aces on the button, unopened: at 12 bb deep they jam, a chip deeper they open small.
    Rng rng = Rng::from_u64(5);
    Game at12 = button_spot(parse_hole("AsAh"), std::nullopt, 1200);
    Rng a = rng;
    EXPECT_EQ(bot_decide(at12, plain_profile(), a), Action::raise(1200));
    Game deeper = button_spot(parse_hole("AsAh"), std::nullopt, 1201);
    Rng b = rng;
    const Action open = bot_decide(deeper, plain_profile(), b);
    EXPECT_EQ(open.kind, ActionKind::Raise);
    EXPECT_LE(open.to, 600u); // at most six big blinds
    EXPECT_GE(open.to, 200u);
}

struct BandCase {
    std::string name;
    Chips raise_to; // UTG's raise, big blind 100
    HandClass cls;
    bool low_first_draw; // u1 below 0.05, else u1 at least 0.95
    std::function<bool(const Action&)> expect;
};

bool is_fold(const Action& a) {
    return a.kind == ActionKind::Fold;
}
bool is_raise(const Action& a) {
    return a.kind == ActionKind::Raise;
}
bool is_call(const Action& a) {
    return a.kind == ActionKind::Call;
}

// A class that continues against an open but never against a 3-bet, in position.
HandClass open_only_class() {
    for (const HandClass c : all_hand_classes()) {
        const RaiseCall open = facing_open_freqs(c, true);
        const RaiseCall three = facing_3bet_freqs(c, true);
        if (open.raise + open.call > 0.2 && three.raise + three.call == 0.0) return c;
    }
    throw std::logic_error("no such class");
}

TEST(BotDecide, RaiseSizeBandsIncludeTheirUpperLimit) {
    const HandClass aa = class_named("AA");
    const HandClass kqs = class_named("KQs");
    const HandClass open_only = open_only_class();
    const BandCase cases[] = {
        // 32 bb belongs to the 4-bet band (aces raise on a low draw); above it only calls.
        {"32bb aces raise", 3200, aa, true, is_raise},
        {"32.01bb aces only call", 3201, aa, true, is_call},
        // 13.5 bb belongs to the 3-bet band, where KQs continues; above it KQs folds.
        {"13.5bb KQs continues", 1350, kqs, true, std::not_fn(is_fold)},
        {"13.51bb KQs folds", 1351, kqs, true, is_fold},
        // 5.5 bb is still an open: a class of the flatting range continues; above it folds.
        {"5.5bb open range continues", 550, open_only, true, std::not_fn(is_fold)},
        {"5.51bb open range folds", 551, open_only, true, is_fold},
    };
    BotProfile p = plain_profile();
    p.vs_big_raise_mult = 0.55; // continue vs 3-bets only with the 3-bet chart's hands
    for (const BandCase& c : cases) {
        Game g = button_spot(hole_of(c.cls), c.raise_to);
        Rng rng =
            rng_whose_first_draw([&](double u) { return c.low_first_draw ? u < 0.05 : u >= 0.95; });
        EXPECT_TRUE(c.expect(bot_decide(g, p, rng))) << c.name;
    }
}

TEST(BotDecide, AcesAlwaysCallAShove) {
    BotProfile nit = plain_profile();
    nit.style = Style::Nit;
    nit.aggression = 0.0;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        Game g = button_spot(parse_hole("AcAd"), 5000);
        Rng rng = Rng::from_u64(seed);
        EXPECT_EQ(bot_decide(g, nit, rng), Action::call()) << seed;
    }
}

TEST(BotDecide, PushFoldWidthEqualToTheHandJams) {
    // Folded to the button 10 bb deep: the width is push_fold_curve(10, 6/7) shrunk by the ICM
    // pressure. Pick a pressure that makes the width exactly the hand's push/fold share.
    const double width = push_fold_curve(10.0, 6.0 / 7.0);
    int checked = 0;
    for (const HandClass c : all_hand_classes()) {
        const HoleCards hole = hole_of(c);
        const double pf = push_fold_hand_pct(hole[0], hole[1]);
        if (!(pf > 0.05 && pf < width)) continue;
        double icm = (1.0 - pf / width) / 0.22;
        for (int step = 0; step < 64 && width * (1.0 - 0.22 * icm) != pf; ++step)
            icm = std::nextafter(icm, width * (1.0 - 0.22 * icm) > pf ? 2.0 : -1.0);
        if (width * (1.0 - 0.22 * icm) != pf) continue;
        BotProfile p = plain_profile();
        p.icm_pressure = icm;
        Game g = button_spot(hole, std::nullopt, 1000);
        Rng rng = Rng::from_u64(1);
        EXPECT_EQ(bot_decide(g, p, rng), Action::raise(1000)) << hand_class_name(c);
        p.icm_pressure = std::nextafter(icm, 2.0);
        if (width * (1.0 - 0.22 * p.icm_pressure) < pf) {
            Rng again = Rng::from_u64(1);
            EXPECT_EQ(bot_decide(g, p, again), Action::fold()) << hand_class_name(c);
        }
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

// A class the widest chart column opens and the tightest never plays.
HandClass late_only_class() {
    for (const HandClass c : all_hand_classes())
        if (iso_raise_freq(c, 5.0) == 1.0 && iso_raise_freq(c, 0.0) == 0.0) return c;
    throw std::logic_error("no such class");
}

TEST(BotDecide, HeadsUpPlayersBehind) {
    // Heads-up the button has one player behind (position value 2.5, chart column 5) and the
    // big blind none (value -2.5, column 0): with accuracy 1 and no looseness a late-only
    // class opens from the button and only checks its option in the big blind.
    BotProfile p = plain_profile();
    p.open_looseness = 0.0;
    p.limp_looseness = 0.0;
    const HandClass c = late_only_class();
    const std::vector<HoleCards> holes = {
        hole_of(c), hole_of(c) == parse_hole("2c3d") ? parse_hole("2d4c") : parse_hole("2c3d")};
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Game button = new_game(table(), 0, {10000, 10000}, testutil::stacked_deck(holes));
        ASSERT_EQ(button.to_act, 0u);
        Rng rng = Rng::from_u64(seed);
        EXPECT_EQ(bot_decide(button, p, rng).kind, ActionKind::Raise);

        const std::vector<HoleCards> swapped = {holes[1], holes[0]};
        Game big_blind = new_game(table(), 0, {10000, 10000}, testutil::stacked_deck(swapped));
        play(big_blind, {Action::call()});
        ASSERT_EQ(big_blind.to_act, 1u);
        Rng again = Rng::from_u64(seed);
        EXPECT_EQ(bot_decide(big_blind, p, again), Action::check());
    }
}

TEST(BotDecide, PreflopDrawOrder) {
    // A fold takes one draw, an open two, a raise against a raise two (u1 and the size).
    BotProfile p = plain_profile();
    struct Row {
        HoleCards hole;
        std::optional<Chips> raise;
        ActionKind kind;
        int draws;
    };
    const Row rows[] = {{parse_hole("7s2h"), 300, ActionKind::Fold, 1},
                        {parse_hole("AsAh"), std::nullopt, ActionKind::Raise, 2},
                        {parse_hole("AsAh"), 2000, ActionKind::Raise, 2}};
    for (const Row& r : rows) {
        Game g = button_spot(r.hole, r.raise);
        Rng rng = rng_whose_first_draw([](double u) { return u < 0.5; });
        Rng replay = rng;
        EXPECT_EQ(bot_decide(g, p, rng).kind, r.kind);
        advance(replay, r.draws);
        expect_same_stream(rng, replay);
    }
}

TEST(BotDecide, RaiseSizeAgainstARaise) {
    // Button in position against UTG's raise to 300, nobody between: m × 3.0 × 300, capped at a
    // third of the stack when deeper than 25 bb.
    Game g = button_spot(parse_hole("AsAh"), 300);
    Game short_stack = button_spot(parse_hole("AsAh"), 300, 2000);
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        Rng rng = Rng::from_u64(seed);
        Rng copy = rng;
        const double m = 0.9 + 0.3 * uniform_f64(copy);
        const Chips to = bot_raise_to(g, 0, 600, 10000, 0.5, 100.0, rng);
        EXPECT_EQ(to, static_cast<Chips>(std::round(m * 3.0 * 300)));
        Rng deep = Rng::from_u64(seed);
        // A stack of 2000 at depth 26: the cap round(2000 × 0.34) = 680 binds.
        EXPECT_EQ(bot_raise_to(short_stack, 0, 600, 2000, 0.5, 26.0, deep),
                  std::min<Chips>(to, 680));
        // The strongest 1.8% keep half the stack: round(2000 × 0.5) = 1000.
        Rng strong = Rng::from_u64(seed);
        EXPECT_EQ(bot_raise_to(short_stack, 0, 600, 2000, 0.018, 26.0, strong),
                  std::min<Chips>(to, 1000));
    }
}

// ---- Decision policy: postflop ---------------------------------------------------------------

// Three seats see a flop: the button (the bot) and the two blinds, everybody checks to the
// bot or one blind bets `bet` (0: checks).
Game flop_spot(HoleCards bot_hole, Chips bet) {
    const std::vector<HoleCards> holes = {bot_hole, parse_hole("2c3d"), parse_hole("4c5d")};
    const std::vector<Card> board = testutil::parse_cards("Kh8d2s");
    Game g = new_game(table(), 0, {10000, 10000, 10000}, testutil::stacked_deck(holes, board));
    play(g, {Action::call(), Action::call(), Action::check()});
    play(g, {Action::check(), bet > 0 ? Action::bet(bet) : Action::check()});
    return g;
}

TEST(BotDecide, PostflopDrawOrderAfterTheEquityTrials) {
    struct Row {
        std::string name;
        const char* hole;
        Chips bet;       // the big blind's flop bet, 0 for a check
        bool passive;    // never bets, never raises
        ActionKind kind; // the outcome the row counts
        int draws;       // uniform draws after the 120 trials
    };
    const Row rows[] = {
        {"check, nothing drawn for a bet", "7c6h", 0, true, ActionKind::Check, 1},
        {"bet: u1, size, commitment", "KsKd", 0, false, ActionKind::Bet, 3},
        {"call or fold: u1, u3, u4", "7c6h", 150, true, ActionKind::Call, 3},
        {"fold: u1, u3, u4", "7c6h", 150, true, ActionKind::Fold, 3},
        {"raise: u1, commitment", "KsKd", 150, false, ActionKind::Raise, 2},
    };
    for (const Row& r : rows) {
        BotProfile p = plain_profile();
        if (r.passive) p.bet_freq = p.aggression = p.bluff_raise_freq = 0.0;
        Game g = flop_spot(parse_hole(r.hole), r.bet);
        ASSERT_EQ(g.to_act, 0u);
        int seen = 0;
        for (std::uint64_t seed = 0; seed < 60; ++seed) {
            Rng rng = Rng::from_u64(seed);
            Rng replay = rng;
            if (bot_decide(g, p, rng).kind != r.kind) continue;
            ++seen;
            (void)equity_vs_random_hands(*g.seats[0].hole, g.board, 2, 120, replay);
            advance(replay, r.draws);
            expect_same_stream(rng, replay);
        }
        EXPECT_GT(seen, 0) << r.name;
    }
}

TEST(BotDecide, NoChipsFacingABetFolds) {
    Rng rng = Rng::from_u64(2);
    Game pre = button_spot(parse_hole("AsAh"), 300);
    pre.seats[0].stack = 0;
    EXPECT_EQ(bot_decide(pre, plain_profile(), rng), Action::fold());
    Game post = flop_spot(parse_hole("AsAh"), 150);
    post.seats[0].stack = 0;
    EXPECT_EQ(bot_decide(post, plain_profile(), rng), Action::fold());
}

TEST(BotDecide, AlreadyActedAndNotFacingChecks) {
    Game g = flop_spot(parse_hole("AsAh"), 0);
    g.seats[0].acted = true;
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        Rng rng = Rng::from_u64(seed);
        EXPECT_EQ(bot_decide(g, plain_profile(), rng), Action::check());
    }
}

TEST(BotDecide, EveryBetIsLegal) {
    // Strong and weak hands, facing and not facing, many draws: the engine accepts each action.
    BotProfile wild = plain_profile();
    wild.aggression = 1.0;
    wild.bluff_raise_freq = 1.0;
    for (const char* hole : {"AsAh", "Kd8h", "7c6h", "QcJc"})
        for (Chips bet : {0u, 100u, 150u, 600u, 9900u})
            for (std::uint64_t seed = 0; seed < 20; ++seed) {
                Game g = flop_spot(parse_hole(hole), bet);
                Rng rng = Rng::from_u64(seed);
                const Action a = bot_decide(g, wild, rng);
                EXPECT_FALSE(apply_action(g, a)) << hole << " " << bet << " " << seed;
            }
}

// ---- A refused choice ------------------------------------------------------------------------

TEST(BotChoice, ARefusedChoiceChecksOwingNothingCallsWithChipsElseFolds) {
    struct Row {
        std::string name;
        std::function<Game()> spot; // the bot (seat 0) to act
        Action chosen;
        Action applied;
    };
    const auto facing_300 = [] { return button_spot(parse_hole("AsAh"), 300); };
    const auto checked_to = [] { return flop_spot(parse_hole("AsAh"), 0); };
    const auto facing_150 = [] { return flop_spot(parse_hole("AsAh"), 150); };
    const Row rows[] = {
        {"a legal choice is applied as it is", facing_300, Action::raise(900), Action::raise(900)},
        {"a check facing a raise calls", facing_300, Action::check(), Action::call()},
        {"a raise below the minimum calls", facing_300, Action::raise(301), Action::call()},
        {"a raise beyond the stack calls", facing_300, Action::raise(10001), Action::call()},
        {"a call of nothing checks", checked_to, Action::call(), Action::check()},
        {"a bet of nothing checks", checked_to, Action::bet(0), Action::check()},
        {"a raise when the betting is not reopened calls",
         [&] {
             Game g = facing_150();
             g.seats[0].acted = true;
             return g;
         },
         Action::raise(600), Action::call()},
        {"a check facing a bet with no chips folds",
         [&] {
             Game g = facing_150();
             g.seats[0].stack = 0;
             return g;
         },
         Action::check(), Action::fold()},
    };
    for (const Row& row : rows) {
        Game g = row.spot();
        ASSERT_EQ(g.to_act, 0u) << row.name;
        const std::size_t before = g.history.size();
        EXPECT_EQ(apply_bot_choice(g, row.chosen), row.applied) << row.name;
        ASSERT_EQ(g.history.size(), before + 1) << row.name;
        EXPECT_EQ(g.history.back().seat, 0u) << row.name;
        EXPECT_EQ(g.history.back().action, row.applied) << row.name;
    }
}

} // namespace
} // namespace poker
