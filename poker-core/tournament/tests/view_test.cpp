// The tournament view after every command, and the summary archived with a tournament.
#include "poker/cash/coach.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/format.hpp"
#include "poker/tournament/icm.hpp"
#include "poker/tournament/tourney.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <string>

#include "tourney_spots.hpp"

using namespace poker;
using tourney_spots::act;
using tourney_spots::holes;
using tourney_spots::table;

namespace {

Tourney nine_handed(std::uint64_t remaining = 100) {
    return table(std::vector<Chips>(9, 6000), 6, holes("QhQs", 9), {}, remaining);
}

// ---- The field -------------------------------------------------------------------------------

TEST(TournamentView, MoneyFieldsAroundTheBubble) {
    struct Case {
        std::uint64_t remaining;
        std::uint64_t to_money;
        bool near, itm;
    };
    for (const Case c : {Case{16, 1, true, false}, Case{30, 15, false, false},
                         Case{15, 0, false, true}, Case{24, 9, true, false}}) {
        Tourney t = nine_handed(c.remaining);
        const TournamentView v = build_tournament_view(t);
        EXPECT_EQ(v.paid_places, 15u);
        EXPECT_EQ(v.players_remaining, c.remaining);
        EXPECT_EQ(v.players_to_money, c.to_money) << c.remaining;
        EXPECT_EQ(v.near_bubble, c.near) << c.remaining;
        EXPECT_EQ(v.in_the_money, c.itm) << c.remaining;
    }
}

TEST(TournamentView, LevelStacksAndShares) {
    Tourney t = nine_handed();
    t.hands_this_level = 5;
    const TournamentView v = build_tournament_view(t);
    EXPECT_EQ(v.hands_until_level_up, 7u);
    EXPECT_EQ(v.level, 1u);
    EXPECT_EQ(v.big_blind, 100u);
    EXPECT_EQ(v.field_size, 100u);
    EXPECT_EQ(v.hero_stack, 6000u);
    EXPECT_DOUBLE_EQ(v.hero_stack_bb, 60.0);
    EXPECT_EQ(v.avg_stack, (9 * 6000 + 91 * 15000) / 100u);
    EXPECT_DOUBLE_EQ(v.hero_icm_share, seat_icm_equity(t.field, 6000));
    EXPECT_EQ(v.seats.size(), 9u);
    EXPECT_EQ(v.total_pot, 150u);
    EXPECT_TRUE(v.hero_to_act); // under the gun
    ASSERT_TRUE(v.legal);
    EXPECT_EQ(v.legal->call_amount, 100u);
    EXPECT_EQ(v.legal->min_raise_to, 200u);
    EXPECT_TRUE(v.recommended_action);
    t.hands_this_level = 12;
    EXPECT_EQ(build_tournament_view(t).hands_until_level_up, 0u);
}

TEST(TournamentView, IcmAdviceLineByStackAndFactor) {
    struct Case {
        const char* name;
        Chips hero;
        Chips average_elsewhere;
        double e;
        std::optional<std::string> line;
    };
    const std::string covered =
        "You're covered with the bubble near (factor 1.3) — TIGHTEN: fold marginal spots, avoid "
        "coin-flips, let shorter stacks bust first. Survival is worth real $ here.";
    const Case cases[] = {
        {"exactly 1.08", 3000, 3000, 1.08, std::nullopt},
        {"twice the average", 6000, 3000, 1.3,
         "Big stack on the bubble — apply MAX pressure: open and 3-bet wide and attack the "
         "medium stacks. You risk chips; they risk their tournament, so they have to fold."},
        {"10 bb below the average", 1000, 3000, 1.3,
         "Short stack on the bubble — be the FIRST one in: jam to steal the blinds/antes. ICM "
         "punishes callers, so your fold equity peaks here — never limp or min-raise/fold."},
        {"30 bb, average", 3000, 3000, 1.3, covered},
    };
    for (const Case& c : cases) {
        std::vector<Chips> stacks(9, 3000);
        stacks[0] = c.hero;
        Tourney t = table(stacks, 6, holes("QhQs", 9), {}, 20, 0, c.average_elsewhere);
        t.bubble_factor_cache.seats = {c.e};
        EXPECT_EQ(build_tournament_view(t).icm_advice, c.line) << c.name;
    }
}

TEST(TournamentView, IcmShareMemoMatchesAFreshComputation) {
    // Exact, sampled and chip-proportional fields; the memo filled by seat 0's bubble factor or
    // by the share itself.
    for (const std::uint64_t left : {12u, 30u, 60u, 70u}) {
        for (const bool factor_first : {true, false}) {
            Tourney t = table({4100, 9000, 2500, 17000, 6000, 3000, 12000, 800, 5000}, 6,
                              holes("QhQs", 9), {}, left);
            if (factor_first) seat_bubble_factor(t, 0);
            const double fresh = seat_icm_equity(t.field, t.field.table_stacks[0]);
            EXPECT_EQ(build_tournament_view(t).hero_icm_share, fresh) << left;
            EXPECT_EQ(build_tournament_view(t).hero_icm_share, fresh) << left;
        }
    }
}

// ---- Seats -----------------------------------------------------------------------------------

TEST(TournamentView, HoleCardsDuringAHandAndAtTheEnd) {
    // Three-handed, the hero on the button.
    {
        Tourney t = table({6000, 6000, 6000}, 0, holes("QhQs", 3));
        const TournamentView v = build_tournament_view(t);
        EXPECT_TRUE(v.seats[0].hole);
        EXPECT_FALSE(v.seats[1].hole);
        EXPECT_FALSE(v.seats[2].hole);
        EXPECT_TRUE(v.seats[0].is_hero && v.seats[0].is_button && v.seats[0].is_to_act);
        EXPECT_EQ(v.seats[1].style, std::string(style_name(t.profiles[1].style)));
        EXPECT_FALSE(v.seats[0].style);
    }
    {
        // All in and called: both live hands are shown, the folded one is not.
        Tourney t = table({6000, 6000, 6000}, 0, holes("QhQs", 3));
        ASSERT_FALSE(tourney_hero_action(t, Action::raise(6000)));
        act(t, Action::fold());
        act(t, Action::call());
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.hand_complete);
        EXPECT_TRUE(v.seats[0].hole);
        EXPECT_FALSE(v.seats[1].hole);
        EXPECT_TRUE(v.seats[2].hole);
        EXPECT_FALSE(v.legal);
    }
    {
        // Everyone folds to the big blind: his cards once the hand is complete, nobody else's.
        Tourney t = table({6000, 6000, 6000}, 0, holes("QhQs", 3));
        ASSERT_FALSE(tourney_hero_action(t, Action::fold()));
        act(t, Action::fold());
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.hand_complete);
        EXPECT_TRUE(v.seats[0].hole); // the hero's own, always
        EXPECT_FALSE(v.seats[1].hole);
        EXPECT_TRUE(v.seats[2].hole);
    }
}

// At hand end the pot is what was won, without the uncalled part that went back to its seat.
TEST(TournamentView, PotAtHandEndLeavesOutTheUncalledBet) {
    struct Case {
        const char* name;
        std::vector<Chips> stacks;
        Action hero, small_blind, big_blind; // three-handed, the hero on the button acts first
        Chips pot, hero_street;
    };
    for (const Case& c : {
             Case{"RaiseFoldedTo",
                  {6000, 6000, 6000},
                  Action::raise(300),
                  Action::fold(),
                  Action::fold(),
                  250,
                  100},
             Case{"JamFoldedTo",
                  {6000, 6000, 6000},
                  Action::raise(6000),
                  Action::fold(),
                  Action::fold(),
                  250,
                  100},
             Case{"JamCalledForLess",
                  {6000, 6000, 2000},
                  Action::raise(6000),
                  Action::fold(),
                  Action::call(),
                  4050,
                  0},
         }) {
        SCOPED_TRACE(c.name);
        Tourney t = table(c.stacks, 0, holes("QhQs", 3));
        ASSERT_FALSE(tourney_hero_action(t, c.hero));
        act(t, c.small_blind);
        act(t, c.big_blind);
        ASSERT_EQ(t.game.street, Street::Complete);
        const TournamentView v = build_tournament_view(t);
        EXPECT_EQ(v.total_pot, c.pot);
        EXPECT_EQ(v.seats[0].committed_street, c.hero_street);
        EXPECT_EQ(v.seats[0].status, SeatStatus::Active) << "the hero's excess came back";
    }
}

// Once the hero has busted, the view counts the field as it stands: the players with chips, not
// the hero nor the villains who busted in the same hand (whom his finishing place counts).
TEST(TournamentView, FieldFiguresAfterABustCountThePlayersWithChips) {
    struct Case {
        const char* name;
        std::vector<Chips> stacks; // after the hand
        std::uint64_t remaining;   // as the settle leaves it
        bool over;
        std::uint64_t players, to_money;
        bool in_money;
    };
    // clang-format off
    const Case cases[] = {
        {"running",            {6000, 6000, 6000, 6000}, 20, false, 20, 5, false},
        {"the hero alone",     {0, 8000, 8000, 8000},    20, true,  19, 4, false},
        {"with one villain",   {0, 0, 12000, 12000},     18, true,  16, 1, false},
        {"into the money",     {0, 0, 0, 24000},         17, true,  14, 0, true},
        {"the last four",      {0, 8000, 8000, 8000},     4, true,   3, 0, true},
        {"heads-up",           {0, 24000},                2, true,   1, 0, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tourney t = table(std::vector<Chips>(c.stacks.size(), 6000), 0,
                          holes("QhQs", c.stacks.size()), {}, c.remaining);
        t.field.table_stacks = c.stacks;
        t.over = c.over;
        if (c.over) t.finish_place = c.remaining;
        const Chips chips =
            std::accumulate(c.stacks.begin(), c.stacks.end(), t.field.chips_elsewhere);
        const TournamentView v = build_tournament_view(t);
        EXPECT_EQ(v.players_remaining, c.players);
        EXPECT_EQ(v.players_to_money, c.to_money);
        EXPECT_EQ(v.in_the_money, c.in_money);
        EXPECT_EQ(v.near_bubble, !c.in_money && c.to_money <= c.stacks.size());
        EXPECT_EQ(v.avg_stack, chips / c.players);
        EXPECT_EQ(v.finish_place, t.finish_place);
    }
}

TEST(TournamentView, AVillainBustingWithTheHeroCountsInHisPlaceOnly) {
    // 18 left, 15 paid: the hero and the big blind are all in against aces and both bust.
    Tourney t = table({1000, 1000, 5000, 5000}, 3, holes("7h2d", 4, {"8c3d", "AhAs", "6c6d"}),
                      testutil::parse_cards("Kd Qc 9s 5h 4c"), 18);
    act(t, Action::raise(5000)); // under the gun, all in
    act(t, Action::fold());      // the button
    ASSERT_FALSE(tourney_hero_action(t, Action::call()));
    act(t, Action::call()); // the big blind
    ASSERT_EQ(t.game.street, Street::Complete);
    tourney_next_hand(t);
    ASSERT_TRUE(t.over);
    EXPECT_EQ(t.finish_place, 18u); // the villain busted with him still counts
    const TournamentView v = build_tournament_view(t);
    EXPECT_EQ(v.finish_place, 18u);
    EXPECT_EQ(v.players_remaining, 16u);
    EXPECT_EQ(v.players_to_money, 1u);
    EXPECT_TRUE(v.near_bubble);
    EXPECT_EQ(v.avg_stack, (12000 + 14 * 15000) / 16u);
}

// The strip's stack, ICM share and ICM line are one state: the deal's while the hand runs, the
// finished hand's from the moment it ends (the pots awarded, before "Next hand" settles it), and
// the settle keeps them. The oracle: the exact equities of the stacks the hand ends with.
TEST(TournamentView, StackShareAndIcmLineFollowTheHandsEnd) {
    using Script = std::vector<Action>; // the button's, the small blind's, then the hero's
    struct Case {
        const char* name;
        std::vector<Chips> stacks; // at the deal: the hero in the big blind (10 bb), the button
        const char* hero;
        const char* villain; // the button's cards
        Script script;
        std::vector<Chips> end; // the table's stacks once the hand is over
        const char* line;       // the ICM line's opening, by the stack after the hand
    };
    const Action jam = Action::raise(5000);
    // Below 12 bb the short stack's line; 20.5 bb, 0.6 of the average, the covered one.
    const char* const kShort = "Short stack on the bubble";
    const char* const kCovered = "You're covered with the bubble near (factor ";
    // clang-format off
    const Case cases[] = {
        {"the hero busts",      {1000, 5000, 5000}, "KhKs", "AcAd",
         {jam, Action::fold(), Action::call()}, {0, 6050, 4950}, nullptr},
        {"the hero doubles up", {1000, 5000, 5000}, "AhAs", "KcKd",
         {jam, Action::fold(), Action::call()}, {2050, 4000, 4950}, kCovered},
        {"the hero folds his blind", {1000, 5000, 5000}, "7h2d", "KcKd",
         {Action::raise(300), Action::fold(), Action::fold()}, {900, 5150, 4950}, kShort},
        {"the hero takes the blinds", {1000, 5000, 5000}, "7h2d", "KcKd",
         {Action::fold(), Action::fold()}, {1050, 5000, 4950}, kShort},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 6 left, 3 paid: the table of three and three players elsewhere with 3,000 each.
        Tourney t = table(c.stacks, 1, holes(c.hero, 3, {c.villain}),
                          testutil::parse_cards("2c 7d 9h Ts 3s"), 6, 0, 3000);
        t.field.payouts = {0.5, 0.3, 0.2};
        const TournamentView deal = build_tournament_view(t);
        const std::vector<Chips> dealt = {c.stacks[0], c.stacks[1], c.stacks[2], 3000, 3000, 3000};
        EXPECT_DOUBLE_EQ(deal.hero_icm_share, icm_equities(dealt, t.field.payouts)[0]);
        ASSERT_TRUE(deal.icm_advice);
        EXPECT_TRUE(deal.icm_advice->starts_with("Short stack on the bubble")) << *deal.icm_advice;
        ASSERT_FALSE(t.bubble_factor_cache.seats.empty());
        const std::optional<double> deal_factor = t.bubble_factor_cache.seats[0];

        // Mid-hand, chips in the pot: the deal's figures.
        for (std::size_t i = 0; i + 1 < c.script.size(); ++i) {
            act(t, c.script[i]);
            const TournamentView mid = build_tournament_view(t);
            EXPECT_EQ(mid.hero_stack, c.stacks[0]);
            EXPECT_DOUBLE_EQ(mid.hero_stack_bb, 10.0);
            EXPECT_EQ(mid.hero_icm_share, deal.hero_icm_share);
            EXPECT_EQ(mid.icm_advice, deal.icm_advice);
        }
        if (t.game.to_act == std::size_t{0}) {
            ASSERT_FALSE(tourney_hero_action(t, c.script.back()));
        } else {
            act(t, c.script.back());
        }
        ASSERT_EQ(t.game.street, Street::Complete);

        // The hand over: its stacks, as the hand engine has them.
        const std::vector<Chips> ended = {c.end[0], c.end[1], c.end[2], 3000, 3000, 3000};
        const double share = icm_equities(ended, t.field.payouts)[0];
        FieldState after = t.field;
        after.table_stacks = c.end;
        const double e = compute_bubble_factor(after, 0, c.end[0]);
        std::optional<std::string> line;
        if (c.line) line = std::string(c.line) + (c.line == kCovered ? format_fixed(e, 1) : "");
        const auto check = [&](const TournamentView& v) {
            EXPECT_EQ(v.seats[0].stack, c.end[0]);
            EXPECT_EQ(v.hero_stack, c.end[0]);
            EXPECT_DOUBLE_EQ(v.hero_stack_bb, static_cast<double>(c.end[0]) / 100.0);
            EXPECT_DOUBLE_EQ(v.hero_icm_share, share);
            ASSERT_EQ(v.icm_advice.has_value(), line.has_value()) << v.icm_advice.value_or("");
            if (line) {
                EXPECT_TRUE(v.icm_advice->starts_with(*line)) << *v.icm_advice;
            }
        };
        const BubbleFactorCache memo = t.bubble_factor_cache;
        const TournamentView end = build_tournament_view(t);
        check(end);
        EXPECT_FALSE(end.hero_busted);
        EXPECT_EQ(end.players_remaining, 6u) << "the field is counted at the settle";
        // Aside: the hand's memo keeps the deal's values, so a bot or the grading asks the same.
        EXPECT_EQ(t.bubble_factor_cache.seats, memo.seats);
        EXPECT_EQ(t.bubble_factor_cache.hero_share, memo.hero_share);
        EXPECT_EQ(t.bubble_factor_cache.seats[0], deal_factor);
        EXPECT_FALSE(t.hand_settled);
        EXPECT_EQ(t.field.table_stacks, c.stacks);

        EXPECT_EQ(c.line != nullptr, e > 1.08);
        if (c.end[0] == 0) {
            EXPECT_EQ(share, 0.0);
            // "Next hand" settles the bust: the same figures stay.
            tourney_next_hand(t);
            ASSERT_TRUE(t.over);
            const TournamentView settled = build_tournament_view(t);
            EXPECT_TRUE(settled.hero_busted);
            check(settled);
        } else {
            // Settled, the next hand dealt: its figures, of the field the settle left.
            tourney_next_hand(t);
            ASSERT_FALSE(t.over);
            ASSERT_NE(t.game.street, Street::Complete);
            const TournamentView next = build_tournament_view(t);
            EXPECT_EQ(next.hero_stack, c.end[0]);
            EXPECT_DOUBLE_EQ(next.hero_icm_share, seat_icm_equity(t.field, c.end[0]));
        }
    }
}

// Malmuth-Harville by brute force: every ordered choice of the paid places, each finisher drawn
// in proportion to his stack among those not yet placed.
void harville_walk(const std::vector<double>& stacks, std::vector<bool>& placed, double left,
                   std::size_t place, double prob, const std::vector<double>& payouts,
                   std::vector<double>& equity) {
    if (place == payouts.size() || !(left > 0.0)) return;
    for (std::size_t j = 0; j < stacks.size(); ++j) {
        if (placed[j] || stacks[j] == 0.0) continue;
        const double p = prob * stacks[j] / left;
        equity[j] += p * payouts[place];
        placed[j] = true;
        harville_walk(stacks, placed, left - stacks[j], place + 1, p, payouts, equity);
        placed[j] = false;
    }
}

double harville_share(const std::vector<Chips>& chips, const std::vector<double>& payouts) {
    const std::vector<double> stacks(chips.begin(), chips.end());
    std::vector<bool> placed(stacks.size(), false);
    std::vector<double> equity(stacks.size(), 0.0);
    harville_walk(stacks, placed, std::accumulate(stacks.begin(), stacks.end(), 0.0), 0, 1.0,
                  payouts, equity);
    return equity[0];
}

// A villain busts at a full table of nine with four players elsewhere: the finished hand's
// figures leave his empty seat out (his place is settled), so they are the exact ones of the
// twelve players left, and the next deal shows the same. The players elsewhere hold a chip each,
// so the newcomer the settle seats brings exactly one and no chip moves between the two views.
TEST(TournamentView, AVillainsBustLeavesTheHandEndFigureAsTheNextDealsAtAFullTable) {
    // The hero under the gun (button 6) jams 50 bb; seat 1 calls all in for 10 bb and loses.
    std::vector<Chips> stacks(9, 8000);
    stacks[0] = 5000;
    stacks[1] = 1000;
    Tourney t = table(stacks, 6, holes("AhAs", 9, {"KhQh"}),
                      testutil::parse_cards("2d 3c 8s Td Js"), 13, 0, 1);
    t.field.payouts = {0.5, 0.3, 0.2};
    ASSERT_EQ(t.field.players_elsewhere, 4u);
    ASSERT_FALSE(tourney_hero_action(t, Action::raise(5000)));
    act(t, Action::call());
    for (int i = 0; i < 7 && t.game.to_act; ++i) act(t, Action::fold());
    ASSERT_EQ(t.game.street, Street::Complete);
    ASSERT_EQ(t.game.seats[1].stack, 0u);

    // The oracle: the twelve players with chips, the four elsewhere at one chip each.
    std::vector<Chips> left{t.game.seats[0].stack};
    for (std::size_t i = 2; i < 9; ++i) left.push_back(t.game.seats[i].stack);
    left.insert(left.end(), 4, 1);
    const double share = harville_share(left, t.field.payouts);

    const TournamentView end = build_tournament_view(t);
    EXPECT_EQ(end.hero_stack, 6150u);
    EXPECT_NEAR(end.hero_icm_share, share, 1e-12);
    ASSERT_TRUE(end.icm_advice);
    EXPECT_TRUE(end.icm_advice->starts_with("You're covered with the bubble near (factor "))
        << *end.icm_advice;

    tourney_next_hand(t);
    ASSERT_FALSE(t.over);
    ASSERT_EQ(t.field.players_remaining, 12u);
    ASSERT_EQ(t.field.players_elsewhere, 3u);
    ASSERT_EQ(t.field.table_stacks.back(), 1u) << "the newcomer";
    const TournamentView next = build_tournament_view(t);
    EXPECT_EQ(next.hero_stack, end.hero_stack);
    EXPECT_NEAR(next.hero_icm_share, share, 1e-12);
    // The bubble factor and the ICM line read the same field.
    EXPECT_EQ(next.icm_advice, end.icm_advice);
    const std::string factor = format_fixed(compute_bubble_factor(t.field, 0, end.hero_stack), 1);
    EXPECT_TRUE(
        end.icm_advice->starts_with("You're covered with the bubble near (factor " + factor + ") "))
        << *end.icm_advice;
}

// Winning the last chips: the tournament's first prize at once, and no bubble left to advise on,
// before the settle and after it.
TEST(TournamentView, TheLastChipsWonGiveTheFirstPrizeAndNoIcmLine) {
    // Heads-up, the last two: the hero on the button (the small blind) jams aces into kings.
    Tourney t = table({6000, 4000}, 0, holes("AhAs", 2, {"KcKd"}),
                      testutil::parse_cards("2c 7d 9h Ts 3s"), 2, 0);
    t.field.payouts = {0.65, 0.35};
    const TournamentView deal = build_tournament_view(t);
    EXPECT_DOUBLE_EQ(deal.hero_icm_share, 0.65 * 0.6 + 0.35 * 0.4);
    ASSERT_FALSE(tourney_hero_action(t, Action::raise(6000)));
    act(t, Action::call());
    ASSERT_EQ(t.game.street, Street::Complete);
    const TournamentView end = build_tournament_view(t);
    EXPECT_EQ(end.hero_stack, 10000u);
    EXPECT_DOUBLE_EQ(end.hero_icm_share, 0.65);
    EXPECT_FALSE(end.icm_advice) << *end.icm_advice;

    tourney_next_hand(t);
    ASSERT_EQ(t.finish_place, 1u);
    const TournamentView won = build_tournament_view(t);
    EXPECT_EQ(won.hero_stack, 10000u);
    EXPECT_DOUBLE_EQ(won.hero_icm_share, 0.65);
    EXPECT_FALSE(won.icm_advice) << *won.icm_advice;
}

// ---- The ICM line at the hand's end -----------------------------------------------------------

enum class LineKind { None, BigStack, ShortStack, Covered };

LineKind kind_of(const std::optional<std::string>& line) {
    if (!line) return LineKind::None;
    if (line->starts_with("Big stack on the bubble — ")) return LineKind::BigStack;
    if (line->starts_with("Short stack on the bubble — ")) return LineKind::ShortStack;
    if (line->starts_with("You're covered with the bubble near (factor ")) return LineKind::Covered;
    ADD_FAILURE() << "an ICM line of no kind: " << *line;
    return LineKind::None;
}

// The kind a line has for a hero with `stack` chips among `players` holding `chips` in all:
// 1.6 times the average or more is the big stack, under 12 big blinds the short one.
LineKind kind_for(Chips stack, Chips chips, std::uint64_t players, Chips bb) {
    const Chips avg = chips / players;
    if (static_cast<double>(stack) >= 1.6 * static_cast<double>(avg)) return LineKind::BigStack;
    if (stack < 12 * bb) return LineKind::ShortStack;
    return LineKind::Covered;
}

// The hero busts the small blind: 9,700 chips of 33,600 among the five players left with
// chips, 1.44 times their average of 6,720 and 97 big blinds, so he is covered. Counting the
// busted villain among them (an average of 5,600) would make it 1.73, the big stack's.
TEST(TournamentView, TheHandEndIcmLineLeavesTheVillainItBustedOut) {
    // Six left, three paid: the table of three and three players elsewhere with 6,000 each.
    Tourney t = table({4800, 4800, 6000}, 0, holes("AhAs", 3, {"KcKd"}),
                      testutil::parse_cards("2c 7d 9h Ts 3s"), 6, 0, 6000);
    t.field.payouts = {0.5, 0.3, 0.2};
    ASSERT_FALSE(tourney_hero_action(t, Action::raise(4800)));
    act(t, Action::call());
    act(t, Action::fold());
    ASSERT_EQ(t.game.street, Street::Complete);
    ASSERT_EQ(t.game.seats[0].stack, 9700u);
    ASSERT_EQ(t.game.seats[1].stack, 0u);
    const TournamentView end = build_tournament_view(t);
    EXPECT_EQ(end.hero_stack, 9700u);
    EXPECT_EQ(kind_of(end.icm_advice), LineKind::Covered) << end.icm_advice.value_or("no line");
    // The field averages 67 big blinds: nobody elsewhere busts at the settle, so the next deal
    // reads the same stacks (its factor may differ: a player from elsewhere takes the seat).
    tourney_next_hand(t);
    ASSERT_EQ(t.field.players_remaining, 5u);
    EXPECT_EQ(kind_of(build_tournament_view(t).icm_advice), LineKind::Covered);
}

// Seeded tournaments near their bubbles, the hero playing the coach's actions: at every hand's
// end the ICM line is of the kind the stacks it ended with give (the players still holding
// chips, the chips elsewhere included). Where the settle busts nobody elsewhere and the level
// stays, the next deal's line is of the same kind, and the same line where nobody new sits down
// (a newcomer changes the table the factor reads).
TEST(TournamentView, EveryHandEndsIcmLineIsTheKindOfItsStacks) {
    std::uint32_t ends = 0, compared = 0, busts = 0;
    std::map<LineKind, std::uint32_t> kinds;
    for (std::uint64_t i = 0; i < 24; ++i) {
        const std::uint64_t field = i % 2 == 0 ? 9 : 18;
        SCOPED_TRACE(::testing::Message() << "field " << field << " seed " << i);
        Tourney t = tourney_new({field, 1500, 9, 10}, static_cast<Difficulty>(i % 3),
                                Rng::from_u64(0xb0b1e000u + i));
        for (std::uint32_t commands = 0; !t.finish_place && commands < 200000; ++commands) {
            if (t.game.street != Street::Complete) {
                if (t.game.to_act != std::size_t{0}) {
                    ASSERT_TRUE(tourney_step_bot(t));
                    continue;
                }
                const TournamentView v = build_tournament_view(t);
                ASSERT_TRUE(v.legal);
                const Action a = v.recommended_action.value_or(v.legal->can_check ? Action::check()
                                                                                  : Action::fold());
                ASSERT_FALSE(tourney_hero_action(t, a));
                continue;
            }
            // The hand's end, before the settle.
            const TournamentView end = build_tournament_view(t);
            const LineKind kind = kind_of(end.icm_advice);
            ends += 1;
            kinds[kind] += 1;
            const Chips bb = std::max<Chips>(current_blind_level(t.field).big_blind, 1);
            const Chips hero = t.game.seats[0].stack;
            Chips chips = t.field.chips_elsewhere;
            std::uint64_t players = t.field.players_elsewhere, busted = 0;
            for (const Seat& s : t.game.seats) {
                chips += s.stack;
                players += s.stack > 0 ? 1 : 0;
                busted += s.stack == 0 ? 1 : 0;
            }
            if (hero == 0) {
                EXPECT_EQ(kind, LineKind::None);
            }
            if (kind != LineKind::None) {
                EXPECT_EQ(kind, kind_for(hero, chips, players, bb))
                    << *end.icm_advice << " at " << hero << " of " << chips << " among " << players
                    << ", bb " << bb;
                busts += busted > 0 ? 1 : 0;
            }
            const std::uint64_t level = t.field.level_index;
            const std::uint64_t seated = t.game.seats.size() - busted;
            tourney_next_hand(t);
            // A deal whose blinds put everyone all in runs itself out: no deal to compare.
            if (t.over || t.finish_place || t.field.level_index != level ||
                t.field.players_remaining != players || t.game.street == Street::Complete)
                continue;
            compared += 1;
            const std::optional<std::string> next = build_tournament_view(t).icm_advice;
            if (t.field.table_stacks.size() == seated) {
                EXPECT_EQ(next, end.icm_advice);
            } else if (next && end.icm_advice) {
                EXPECT_EQ(kind_of(next), kind) << *next;
            }
            if (HasFailure()) return;
        }
        ASSERT_TRUE(t.finish_place) << "no end";
    }
    std::cout << ends << " hand ends, " << compared
              << " compared with the next deal; lines: " << kinds[LineKind::BigStack]
              << " big stack, " << kinds[LineKind::ShortStack] << " short stack, "
              << kinds[LineKind::Covered] << " covered (" << busts << " over a bust), "
              << kinds[LineKind::None] << " none\n";
    EXPECT_GT(kinds[LineKind::BigStack], 0u);
    EXPECT_GT(kinds[LineKind::ShortStack], 0u);
    EXPECT_GT(kinds[LineKind::Covered], 0u);
    EXPECT_GT(busts, 0u);
}

TEST(TournamentView, ReadsShowTheFamilyAndTheExploit) {
    Tourney t = nine_handed();
    t.read_levels[3] = ReadLevel::Coarse;
    t.read_levels[4] = ReadLevel::Full;
    const TournamentView v = build_tournament_view(t);
    EXPECT_EQ(v.seats[3].read_level, ReadLevel::Coarse);
    EXPECT_FALSE(v.seats[3].read_correct);
    EXPECT_EQ(v.seats[3].coarse_style,
              std::string(coarse_style_name(family_of_style(t.profiles[3].style))));
    EXPECT_EQ(v.seats[3].exploit, exploit_advice_for_family(family_of_style(t.profiles[3].style)));
    EXPECT_TRUE(v.seats[4].read_correct);
    EXPECT_EQ(v.seats[4].exploit, exploit_advice_for_style(t.profiles[4].style));
    EXPECT_FALSE(v.seats[5].coarse_style);
    EXPECT_FALSE(v.seats[5].exploit);
}

TEST(TournamentView, ReadBasedPreflopNotes) {
    // Under the gun facing nothing: the read big blind decides the steal note.
    Tourney utg = nine_handed();
    EXPECT_FALSE(build_tournament_view(utg).preflop_steal);
    utg.read_levels[8] = ReadLevel::Full; // the big blind (button 6)
    utg.read_levels[7] = ReadLevel::Coarse;
    const TournamentView steal = build_tournament_view(utg);
    ASSERT_TRUE(steal.preflop_steal);
    EXPECT_EQ(*steal.preflop_steal,
              preflop_steal_exploit(exploit_advice_for_style(utg.profiles[8].style)));
    EXPECT_FALSE(steal.preflop_exploit);
    utg.read_levels[8] = ReadLevel::None; // then the small blind's family read
    EXPECT_EQ(
        *build_tournament_view(utg).preflop_steal,
        preflop_steal_exploit(exploit_advice_for_family(family_of_style(utg.profiles[7].style))));

    // The button facing an open from a read seat: the opener note, no steal note.
    Tourney btn = table(std::vector<Chips>(9, 6000), 0, holes("QhQs", 9));
    act(btn, Action::raise(250));
    for (int i = 0; i < 5; ++i) act(btn, Action::fold());
    btn.read_levels[3] = ReadLevel::Coarse;
    TournamentView v = build_tournament_view(btn);
    ASSERT_TRUE(v.preflop_exploit);
    EXPECT_EQ(*v.preflop_exploit, coarse_style_label(family_of_style(btn.profiles[3].style)));
    EXPECT_FALSE(v.preflop_steal);
    btn.read_levels[3] = ReadLevel::Full;
    v = build_tournament_view(btn);
    EXPECT_EQ(*v.preflop_exploit, preflop_exploit_vs_opener(btn.profiles[3].style));
    btn.over = true;
    EXPECT_FALSE(build_tournament_view(btn).preflop_exploit);
}

// ---- Recommended action ----------------------------------------------------------------------

TEST(TournamentView, SamePreflopDecisionSameRecommendation) {
    Tourney utg = table(std::vector<Chips>(9, 6000), 6, holes("AhJd", 9));
    const TournamentView a = build_tournament_view(utg);
    const TournamentView b = build_tournament_view(utg);
    ASSERT_TRUE(a.preflop);
    ASSERT_TRUE(a.recommended_action);
    EXPECT_EQ(a.recommended_action, b.recommended_action);
    EXPECT_EQ(a.preflop, b.preflop);
}

// The river with the hero facing a bet of `bet` from the big blind, heads-up after the flop.
Tourney river_facing(const char* hero, const char* board, Chips bet, Chips hero_stack = 6000) {
    Tourney t = table({hero_stack, 6000, 6000}, 0, holes(hero, 3, {"2c3d", "Tc9c"}),
                      testutil::parse_cards(board));
    EXPECT_FALSE(tourney_hero_action(t, Action::raise(250)));
    act(t, Action::fold());
    act(t, Action::call());
    for (int street = 0; street < 2; ++street) {
        act(t, Action::check());
        EXPECT_FALSE(tourney_hero_action(t, Action::check()));
    }
    act(t, Action::bet(bet));
    return t;
}

TEST(TournamentView, FacingABetRaisesCallsOrFolds) {
    struct Case {
        const char* hero;
        ActionKind kind;
    };
    // The nut flush raises, top pair calls a small bet, king high folds to an overbet.
    for (const Case c : {Case{"AhKh", ActionKind::Raise}, Case{"QdJs", ActionKind::Call},
                         Case{"KsQd", ActionKind::Fold}}) {
        const Chips bet = c.kind == ActionKind::Fold   ? 1500
                          : c.kind == ActionKind::Call ? 150
                                                       : 400;
        Tourney t = river_facing(c.hero, "Jh 8h 6d 2h 5c", bet);
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.defence) << c.hero;
        ASSERT_TRUE(v.recommended_action) << c.hero;
        EXPECT_EQ(v.recommended_action->kind, c.kind)
            << c.hero << " equity " << v.defence->base.hero_equity << " price "
            << v.defence->icm_pot_odds;
        if (c.kind == ActionKind::Raise) {
            EXPECT_GE(v.recommended_action->to, v.legal->min_raise_to);
            EXPECT_LE(v.recommended_action->to, v.legal->max_raise_to);
        }
        // The same spot asked again gives the same numbers (spot-seeded estimates).
        EXPECT_EQ(icm_defence(t), v.defence);
        EXPECT_FALSE(v.betting);
        EXPECT_TRUE(v.hero_hand);
    }
}

TEST(TournamentView, SuggestedRaiseGoesAllInOverASmallStub) {
    // The nut flush raises a river bet to x; the raise goes all-in when what would stay behind
    // is at most 15 % of the pot once x is called.
    const char* board = "Jh 8h 6d 2h 5c";
    Tourney deep_spot = river_facing("AhKh", board, 400);
    const TournamentView deep = build_tournament_view(deep_spot);
    ASSERT_TRUE(deep.recommended_action);
    ASSERT_EQ(deep.recommended_action->kind, ActionKind::Raise);
    const Chips x = deep.recommended_action->to;
    const Chips called = deep.total_pot + x + (x - deep.current_bet);
    const Chips in_pot = deep.seats[0].committed_total;
    const Chips within = 3 * called / 20; // the largest stub within 15 %
    struct Case {
        Chips stub;
        bool allin;
    };
    for (const Case c : {Case{0, true}, Case{called / 20, true}, Case{called / 10, true},
                         Case{within, true}, Case{within + 1, false}, Case{called / 5, false}}) {
        Tourney t = river_facing("AhKh", board, 400, in_pot + x + c.stub);
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.legal && v.recommended_action) << c.stub;
        ASSERT_EQ(v.legal->max_raise_to, x + c.stub);
        EXPECT_EQ(*v.recommended_action, Action::raise(c.allin ? x + c.stub : x))
            << "stub " << c.stub << " of " << called;
    }
}

TEST(TournamentView, CheckedToTheHeroBetsTheIcmSize) {
    // Three-handed limped pot, top pair top kicker checked to the button on the flop.
    for (const double e : {1.0, 2.0}) {
        Tourney t =
            table({6000, 6000, 6000}, 0, holes("AhKh", 3), testutil::parse_cards("Kd 7c 2s"));
        ASSERT_FALSE(tourney_hero_action(t, Action::call()));
        act(t, Action::call());
        for (int i = 0; i < 3; ++i) act(t, Action::check());
        t.bubble_factor_cache.seats = {e};
        const TournamentView v = build_tournament_view(t);
        ASSERT_TRUE(v.betting && v.recommended_action);
        EXPECT_EQ(v.betting_icm.has_value(), e > 1.02);
        const double q =
            v.betting_icm ? v.betting_icm->icm_value_threshold : v.betting->value_threshold;
        const double r =
            v.betting_icm ? v.betting_icm->icm_size_frac : v.betting->suggested_size_frac;
        const bool value = (v.betting->recommend == Recommendation::ValueBet ||
                            v.betting->recommend == Recommendation::ThinValue) &&
                           v.betting->hero_equity >= q;
        if (value) {
            EXPECT_EQ(*v.recommended_action,
                      Action::bet(std::clamp(round_chips(r * static_cast<double>(v.total_pot)),
                                             v.legal->min_raise_to, v.legal->max_raise_to)))
                << e;
        } else {
            EXPECT_EQ(*v.recommended_action, Action::check()) << e;
        }
        if (e == 1.0) {
            EXPECT_EQ(v.recommended_action->kind, ActionKind::Bet); // chip-EV value
        }
    }
}

// ---- Summary ---------------------------------------------------------------------------------

TEST(TournamentSummary, WonBustedRunningAndAFieldOfOne) {
    Tourney t = nine_handed();
    const std::vector<double>& pay = t.field.payouts;
    ASSERT_EQ(pay.size(), 15u);

    t.finish_place = 1;
    TournamentSummary won = build_tournament_summary(t);
    EXPECT_TRUE(won.completed && won.won && won.in_the_money);
    EXPECT_EQ(won.finish_place, 1u);
    EXPECT_DOUBLE_EQ(won.finish_pct, 100.0);
    EXPECT_DOUBLE_EQ(won.prize_fraction, pay[0]);
    EXPECT_DOUBLE_EQ(won.roi_pct, (100 * pay[0] - 1) * 100);

    t.finish_place = 16;
    t.over = true;
    const TournamentSummary busted = build_tournament_summary(t);
    EXPECT_TRUE(busted.completed);
    EXPECT_FALSE(busted.won || busted.in_the_money);
    EXPECT_DOUBLE_EQ(busted.prize_fraction, 0.0);
    EXPECT_DOUBLE_EQ(busted.roi_pct, -100.0);
    EXPECT_DOUBLE_EQ(busted.finish_pct, 84.0 * 100 / 99);
    t.finish_place = 15;
    EXPECT_DOUBLE_EQ(build_tournament_summary(t).prize_fraction, pay[14]);

    Tourney running = nine_handed(37);
    const TournamentSummary r = build_tournament_summary(running);
    EXPECT_FALSE(r.completed || r.won || r.in_the_money);
    EXPECT_DOUBLE_EQ(r.roi_pct, 0.0);
    EXPECT_EQ(r.finish_place, 37u);
    EXPECT_EQ(r.field_size, 100u);
    EXPECT_DOUBLE_EQ(r.start_stack_bb, 150.0);
    EXPECT_DOUBLE_EQ(r.final_stack_bb, 60.0);
    EXPECT_EQ(r.difficulty, "Medium");
    EXPECT_EQ(r.levels_reached, 1u);

    Tourney alone = nine_handed();
    alone.field.config.field_size = 1;
    alone.field.players_remaining = 0;
    const TournamentSummary one = build_tournament_summary(alone);
    EXPECT_DOUBLE_EQ(one.finish_pct, 100.0);
    EXPECT_EQ(one.finish_place, 1u);
    EXPECT_EQ(one.field_size, 1u);
}

// A hand the engine has finished counts before its settle, with the stack it finished with: a
// tournament left at that moment stores what its settle would have stored.
TEST(TournamentSummary, AFinishedHandCountsAsItsSettleWillCountIt) {
    struct Case {
        const char* name;
        const char* hero;
        const char* villain;
        bool busted;
    };
    const Case cases[] = {{"the hero wins", "AhAs", "KcKd", false},
                          {"the hero busts", "KcKd", "AhAs", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Heads-up at a table of three, six players left: the hero jams, the big blind calls.
        Tourney t = table({4000, 6000, 5000}, 0, holes(c.hero, 3, {"2c3d", c.villain}),
                          testutil::parse_cards("2d 7h 9s Tc 4s"), 6);
        t.field.payouts = {0.5, 0.3, 0.2};
        const std::uint32_t before = t.hands_played;
        ASSERT_FALSE(tourney_hero_action(t, Action::raise(4000)));
        act(t, Action::fold());
        act(t, Action::call());
        ASSERT_EQ(t.game.street, Street::Complete);
        ASSERT_EQ(t.game.seats[0].stack == 0, c.busted);
        const TournamentSummary end = build_tournament_summary(t);
        EXPECT_EQ(end.hands_played, before + 1);
        EXPECT_EQ(end.completed, c.busted);

        tourney_next_hand(t);
        ASSERT_EQ(t.over, c.busted);
        const TournamentSummary settled = build_tournament_summary(t);
        EXPECT_EQ(end.hands_played, settled.hands_played);
        EXPECT_EQ(end.completed, settled.completed);
        EXPECT_EQ(end.finish_place, settled.finish_place);
        EXPECT_DOUBLE_EQ(end.final_stack_bb, settled.final_stack_bb);
        EXPECT_DOUBLE_EQ(end.peak_stack_bb, settled.peak_stack_bb);
        EXPECT_DOUBLE_EQ(end.roi_pct, settled.roi_pct);
    }
}

// The record of a hand at its finish, before "Next hand →" settles it, is the record the settle
// stores, whatever the settle decides: a double-up (its stack the new peak), the hand that wins
// the tournament, the hand that raises the level. Figures worked by hand from the blinds (level
// 1 at 50/100 without ante, level 2 with a big blind of 150) and the payouts set here.
TEST(TournamentSummary, AHandAtItsFinishIsStoredAsItsSettleStoresIt) {
    struct Case {
        const char* name;
        std::vector<Chips> stacks;
        std::uint64_t remaining;
        std::uint32_t hands_this_level;
        const char* hero;
        const char* villain;
        bool jam; // the hero goes all in and the big blind calls; else everyone folds to it
        // Expected at the finish:
        bool completed, won;
        std::uint64_t place;
        double prize_fraction, roi_pct;
        std::uint32_t level;
        double final_bb, peak_bb;
    };
    // clang-format off
    const Case cases[] = {
        // 3-handed, the hero on the button jams 4000, the small blind (50) folds, the big blind
        // calls: 4000 + 4000 + 50 = 8050 chips, 80.50 bb, over the 40 bb he was dealt.
        {"a double-up", {4000, 6000, 5000}, 6, 0, "AhAs", "KcKd", true,
         false, false, 6, 0.0, 0.0, 1, 80.5, 80.5},
        // Heads-up with one opponent left: the hero's 6000 cover his 4000, which he loses.
        {"the hand that wins the tournament", {6000, 4000}, 2, 0, "AhAs", "KcKd", true,
         true, true, 1, 0.5, (100 * 0.5 - 1) * 100, 1, 100.0, 100.0},
        // The twelfth hand of level 1: the hero folds his 1500, the settle moves to level 2.
        {"the hand that raises the level", {1500, 6000, 5000}, 6, 11, "7c2h", "KcKd", false,
         false, false, 6, 0.0, 0.0, 2, 10.0, 15.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = c.stacks.size();
        Tourney t = table(c.stacks, 0, holes(c.hero, n, {c.villain, "8c9d"}),
                          testutil::parse_cards("2d 7h 9s Tc 4s"), c.remaining);
        t.field.payouts = {0.5, 0.3, 0.2};
        t.peak_stack_bb = static_cast<double>(c.stacks[0]) / 100.0; // as dealt
        t.hands_this_level = c.hands_this_level;
        t.hands_played = c.hands_this_level;
        if (c.jam) {
            ASSERT_FALSE(tourney_hero_action(t, Action::raise(c.stacks[0])));
            if (n == 3) act(t, Action::fold());
            act(t, Action::call());
        } else {
            ASSERT_FALSE(tourney_hero_action(t, Action::fold()));
            act(t, Action::fold());
        }
        ASSERT_EQ(t.game.street, Street::Complete);
        const TournamentSummary at_finish = build_tournament_summary(t);
        EXPECT_EQ(at_finish.hands_played, c.hands_this_level + 1);
        EXPECT_EQ(at_finish.completed, c.completed);
        EXPECT_EQ(at_finish.won, c.won);
        EXPECT_EQ(at_finish.in_the_money, c.won);
        EXPECT_EQ(at_finish.finish_place, c.place);
        EXPECT_DOUBLE_EQ(at_finish.prize_fraction, c.prize_fraction);
        EXPECT_DOUBLE_EQ(at_finish.cash_buyins, 100 * c.prize_fraction);
        EXPECT_DOUBLE_EQ(at_finish.roi_pct, c.roi_pct);
        EXPECT_EQ(at_finish.levels_reached, c.level);
        EXPECT_DOUBLE_EQ(at_finish.final_stack_bb, c.final_bb);
        EXPECT_DOUBLE_EQ(at_finish.peak_stack_bb, c.peak_bb);

        tourney_next_hand(t);
        EXPECT_EQ(build_tournament_summary(t), at_finish);
    }
}

TEST(TournamentSummary, StatisticsRowsMatchTheView) {
    Tourney t = nine_handed();
    t.style_stats[static_cast<std::size_t>(Style::Lag)] = {4, 1, 0.5};
    t.skill_stats[static_cast<std::size_t>(Skill::Elite)] = {2, 2, 1.0};
    t.regime_stats[2] = {1.5, 3, 1};
    t.position_stats["BB"] = {2, 0, 0.0};
    t.position_stats["UTG"] = {3, 3, 2.0};
    t.position_stats["CO"] = {0, 0, 0.0};
    const TournamentSummary s = build_tournament_summary(t);
    const TournamentView v = build_tournament_view(t);
    ASSERT_EQ(s.by_style.size(), 1u);
    EXPECT_EQ(s.by_style[0], (VillainPerf{"LAG", 4, 75.0, 0.5, 0, 0, 0.0}));
    EXPECT_EQ(s.by_skill[0], (SkillPerf{"Elite", 2, 0.0, 1.0, 0, 0, 0.0}));
    ASSERT_EQ(s.regime_stats.size(), 1u);
    EXPECT_EQ(s.regime_stats[0], (TourneyLeakRow{"Pay-jump / high ICM", 3, 1, 1.5}));
    ASSERT_EQ(s.by_position.size(), 3u);
    EXPECT_EQ(s.by_position[0].position, "UTG");
    EXPECT_EQ(s.by_position[1], (PositionPerf{"CO", 0, 0.0, 0.0, 0, 0, 0.0}));
    EXPECT_EQ(s.by_position[2].position, "BB");
    EXPECT_EQ(v.by_style, s.by_style);
    EXPECT_EQ(v.by_skill, s.by_skill);
    EXPECT_EQ(v.by_position, s.by_position);
    EXPECT_EQ(v.regime_stats, s.regime_stats);
}

// ---- A whole tournament ------------------------------------------------------------------------

bool finite(double x) {
    return std::isfinite(x);
}

TEST(TournamentPlay, SeededTournamentToTheEndWithAViewAfterEveryCommand) {
    // Seeds that last: 2 wins after 112 hands, 12 finishes third after 138.
    for (const std::uint64_t seed : {2u, 12u}) {
        Tourney t = tourney_new({18, 1500, 6, 10}, Difficulty::Hard, Rng::from_u64(seed));
        Rng hero = Rng::from_u64(seed * 31);
        build_tournament_view(t);
        std::uint32_t commands = 0;
        while (!t.finish_place && commands < 200000) {
            ++commands;
            if (t.game.street == Street::Complete) {
                tourney_next_hand(t);
            } else if (t.game.to_act == std::size_t{0}) {
                const TournamentView v = build_tournament_view(t);
                ASSERT_TRUE(v.legal);
                // Mostly the coach's advice, sometimes a legal action of its own.
                Action a = v.recommended_action.value_or(Action::fold());
                if (uniform_below(hero, 10) == 0)
                    a = v.legal->can_check ? Action::check() : Action::call();
                if (tourney_hero_action(t, a)) {
                    ASSERT_FALSE(tourney_hero_action(t, Action::fold()));
                }
            } else {
                ASSERT_TRUE(tourney_step_bot(t));
            }
            const TournamentView v = build_tournament_view(t);
            ASSERT_EQ(v.seats.size(), t.game.seats.size());
        }
        ASSERT_TRUE(t.finish_place) << "seed " << seed;
        EXPECT_GT(t.hands_played, 20u);
        const TournamentSummary s = build_tournament_summary(t);
        EXPECT_TRUE(s.completed);
        EXPECT_GT(s.decisions_graded, 0u);
        for (const double x :
             {s.prize_fraction, s.cash_buyins, s.roi_pct, s.finish_pct, s.start_stack_bb,
              s.peak_stack_bb, s.final_stack_bb, s.pf_accuracy, s.decision_accuracy, s.ev_lost_bb,
              s.allin.expected_chips, s.allin.actual_chips})
            EXPECT_TRUE(finite(x));
        for (const TourneyLeakRow& r : s.leaks) EXPECT_TRUE(finite(r.ev_lost_bb));
        const TournamentView end = build_tournament_view(t);
        EXPECT_FALSE(end.recommended_action);
    }
}

std::uint32_t mistakes_of(const Tourney& t) {
    std::uint32_t sum = 0;
    for (const LeakTally& l : t.leak_stats) sum += l.mistakes;
    return sum;
}

double ev_lost_of(const Tourney& t) {
    double sum = 0.0;
    for (const LeakTally& l : t.leak_stats) sum += l.ev_lost_bb;
    return sum;
}

TEST(TournamentPlayGto, TheSuggestionNeverLeavesAStubNorEarnsAMistake) {
    // The hero presses "Play GTO" at every decision, to his bust or his win: no mistake and no
    // EV lost at any of them.
    struct Case {
        std::uint64_t field;
        Chips stack;
        std::uint64_t seed;
        Difficulty difficulty;
    };
    std::uint32_t defences = 0, total = 0;
    // Seed 35 folds a hand between the price and the price plus the call margin, as advised.
    for (const Case c :
         {Case{9, 1500, 3, Difficulty::Medium}, Case{9, 1500, 8, Difficulty::Hard},
          Case{9, 15000, 21, Difficulty::Easy}, Case{9, 15000, 22, Difficulty::Hard},
          Case{9, 15000, 35, Difficulty::Hard}, Case{18, 15000, 5, Difficulty::Medium},
          Case{45, 10000, 9, Difficulty::Easy}}) {
        SCOPED_TRACE(::testing::Message() << "field " << c.field << " seed " << c.seed);
        Tourney t = tourney_new({c.field, c.stack, 9, 10}, c.difficulty, Rng::from_u64(c.seed));
        std::uint32_t raises = 0, allins = 0, decisions = 0;
        for (std::uint32_t commands = 0; !t.finish_place && commands < 200000; ++commands) {
            if (t.game.street == Street::Complete) {
                tourney_next_hand(t);
                continue;
            }
            if (t.game.to_act != std::size_t{0}) {
                ASSERT_TRUE(tourney_step_bot(t));
                continue;
            }
            const TournamentView v = build_tournament_view(t);
            ASSERT_TRUE(v.legal && v.recommended_action) << "hand " << t.hands_played;
            const Action a = *v.recommended_action;
            const Seat& hero = t.game.seats[0];
            if (a.kind == ActionKind::Bet || a.kind == ActionKind::Raise) {
                raises += 1;
                allins += a.to == v.legal->max_raise_to ? 1 : 0;
                const double called = static_cast<double>(
                    v.total_pot + (a.to - std::min(a.to, hero.committed_street)) +
                    (a.to - std::min(a.to, v.current_bet)));
                if (a.to != v.legal->max_raise_to) {
                    EXPECT_GT(static_cast<double>(v.legal->max_raise_to - a.to) / called, 0.15)
                        << "hand " << t.hands_played << " to " << a.to;
                }
            }
            defences += v.defence ? 1 : 0;
            const std::uint32_t before = mistakes_of(t);
            ASSERT_FALSE(tourney_hero_action(t, a));
            decisions += 1;
            total += 1;
            EXPECT_EQ(mistakes_of(t), before)
                << "hand " << t.hands_played << " street " << static_cast<int>(v.stage) << " kind "
                << static_cast<int>(a.kind) << " to " << a.to;
            EXPECT_EQ(ev_lost_of(t), 0.0)
                << "hand " << t.hands_played << " street " << static_cast<int>(v.stage) << " kind "
                << static_cast<int>(a.kind);
            if (HasFailure()) return;
        }
        ASSERT_TRUE(t.finish_place);
        EXPECT_GT(raises, 0u);
        std::cout << "field " << c.field << " seed " << c.seed << ": place " << *t.finish_place
                  << ", " << decisions << " decisions, " << raises << " bets or raises, " << allins
                  << " all-in\n";
    }
    EXPECT_GT(defences, 20u) << "postflop calls and folds played: " << defences << " of " << total;
}

TEST(TournamentPlayGto, SixtyTournamentsFollowingTheCoachBookNoMistake) {
    // Nine runners, the hero pressing the recommended action at every decision, to his bust or
    // his win. Decisions with no raise open (everyone else all in) come up a few times per
    // tournament; each is graded as following the advice.
    std::uint32_t decisions = 0, closed = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const Difficulty difficulty = static_cast<Difficulty>(seed % 3);
        Tourney t = tourney_new({9, 15000, 9, 10}, difficulty, Rng::from_u64(seed * 7919));
        for (std::uint32_t commands = 0; !t.finish_place && commands < 200000; ++commands) {
            if (t.game.street == Street::Complete) {
                tourney_next_hand(t);
            } else if (t.game.to_act != std::size_t{0}) {
                ASSERT_TRUE(tourney_step_bot(t));
            } else {
                const TournamentView v = build_tournament_view(t);
                ASSERT_TRUE(v.legal);
                closed += v.legal->can_raise ? 0 : 1;
                // Only the small blind above 12 bb with nothing to call (the big blind all in for
                // less than the small blind) has no advice: he checks, ungraded.
                if (!v.recommended_action) {
                    ASSERT_EQ(v.legal->call_amount, 0u) << "hand " << t.hands_played;
                    ASSERT_NE(t.game.bb_seat, std::size_t{0}) << "hand " << t.hands_played;
                    ASSERT_TRUE(v.legal->can_check) << "hand " << t.hands_played;
                    const TourneyLeakTable before = tourney_leak_table(t);
                    ASSERT_FALSE(tourney_hero_action(t, Action::check()));
                    EXPECT_EQ(tourney_leak_table(t).decisions, before.decisions);
                    continue;
                }
                decisions += 1;
                ASSERT_FALSE(tourney_hero_action(t, *v.recommended_action));
                ASSERT_EQ(mistakes_of(t), 0u)
                    << "hand " << t.hands_played << " street " << static_cast<int>(v.stage)
                    << " kind " << static_cast<int>(v.recommended_action->kind) << " can_raise "
                    << v.legal->can_raise;
            }
        }
        ASSERT_TRUE(t.finish_place);
        EXPECT_EQ(ev_lost_of(t), 0.0);
    }
    std::cout << decisions << " decisions, " << closed << " with no raise open\n";
    EXPECT_GT(closed, 20u);
}

} // namespace
