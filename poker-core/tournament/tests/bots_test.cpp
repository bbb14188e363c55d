/*
 * Checks how tournament pressure reshapes a villain's play, how reads of villains are recorded,
 * and how a bot turn puts the two stored inputs, profile and random stream, to use. A bubble
 * factor becomes a caution figure, the caution tightens a copy of the seat's profile, and the bot
 * decides on that copy. The step tests replay each decision on a twin tournament copied
 * beforehand, so the choice and the random draws must match exactly. Read levels sit in a list
 * parallel to the profiles and only rise.
 */
#include "poker/cash/bots.hpp"
#include "poker/cash/session.hpp"
#include "poker/tournament/tourney.hpp"

#include "testutil/cards.hpp"
#include "testutil/tourneys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace poker;

namespace {

// A TAG as the generator draws it before jitter.
BotProfile tag(double accuracy) {
    // Only accuracy varies between callers. Fields not set here, such as bet_freq and sizing_tell,
    // keep the defaults of BotProfile.
    BotProfile p;
    p.style = Style::Tag;
    p.accuracy = accuracy;
    p.open_looseness = 0.3;
    p.limp_looseness = 0.4;
    p.three_bet_mult = 1.0;
    p.flat_mult = 0.8;
    p.bb_defense_looseness = 0.2;
    p.fold_bias = 0.5;
    p.bluff_raise_freq = 0.12;
    p.aggression = 0.58;
    p.stickiness = 0.22;
    return p;
}

} // namespace

// Caution is accuracy^1.7 times the factor's excess over 1, held between 0 and 0.85. At accuracy
// 0.62 and factor 1.5 that is about 0.444 x 0.5 = 0.222, so accurate players feel the same bubble
// more than weak ones.
TEST(TourneyBots, Caution) {
    EXPECT_EQ(icm_caution(0.96, 1.0), 0.0);
    EXPECT_EQ(icm_caution(0.96, 0.7), 0.0);  // a factor below 1 never loosens
    EXPECT_EQ(icm_caution(0.96, 2.0), 0.85); // 0.96^1.7 = 0.933, held
    EXPECT_NEAR(icm_caution(0.2, 2.0), 0.0648, 1e-4);
    EXPECT_DOUBLE_EQ(icm_caution(0.62, 1.5), std::pow(0.62, 1.7) * 0.5);
}

TEST(TourneyBots, BelowTwoHundredthsTheProfileIsUnchanged) {
    // Accuracy 1.0 makes the power term exactly 1, so the caution equals the factor's excess and
    // the threshold can be probed from both sides.
    const BotProfile p = tag(1.0);
    EXPECT_EQ(icm_tightened_profile(p, 1.0), p);
    EXPECT_EQ(icm_tightened_profile(p, 1.0199999), p);
    const BotProfile t = icm_tightened_profile(p, 1.02); // 1.02 - 1 is a hair above 0.02
    EXPECT_NE(t, p);
    EXPECT_DOUBLE_EQ(t.icm_pressure, 1.02 - 1.0);
}

TEST(TourneyBots, EliteAtFactorTwoIsCappedAndTightened) {
    const BotProfile p = tag(0.96);
    const BotProfile t = icm_tightened_profile(p, 2.0);
    // 0.96^1.7 is about 0.933 and the excess is 1, so the cap of 0.85 is what scales every field
    // below.
    const double c = 0.85;
    EXPECT_DOUBLE_EQ(t.icm_pressure, c);
    // This one is a subtraction with no floor at zero: 0.3 - 1.445 = -1.145. The multiplied fields
    // shrink towards zero instead.
    EXPECT_DOUBLE_EQ(t.open_looseness, 0.3 - 1.7 * c);
    EXPECT_DOUBLE_EQ(t.limp_looseness, 0.4 * (1 - 0.75 * c));
    EXPECT_DOUBLE_EQ(t.three_bet_mult, 1.0 * (1 - 0.45 * c));
    EXPECT_DOUBLE_EQ(t.flat_mult, 0.8 * (1 - 0.45 * c));
    EXPECT_DOUBLE_EQ(t.bb_defense_looseness, 0.2 * (1 - 0.5 * c));
    // Folding is the one trait that rises: 0.136 is 0.16 x 0.85.
    EXPECT_DOUBLE_EQ(t.fold_bias, 0.5 + 0.136);
    // 0.405 is 1 - 0.7 x 0.85, the steepest relative cut apart from the limp looseness and the
    // opening range.
    EXPECT_DOUBLE_EQ(t.bluff_raise_freq, 0.12 * 0.405);
    EXPECT_DOUBLE_EQ(t.aggression, 0.58 * (1 - 0.25 * c));
    EXPECT_DOUBLE_EQ(t.stickiness, 0.22 * (1 - 0.55 * c));
    // Untouched by ICM.
    EXPECT_EQ(t.accuracy, p.accuracy);
    EXPECT_EQ(t.bet_freq, p.bet_freq);
    EXPECT_EQ(t.sizing_tell, p.sizing_tell);
    EXPECT_EQ(t.style, p.style);
}

TEST(TourneyBots, FloorsAndCap) {
    BotProfile p = tag(1.0);
    p.fold_bias = 0.85;
    p.aggression = 0.06;
    p.stickiness = 0.07;
    p.limp_looseness = -0.2; // a hand-made profile: the multiplied ones never go below 0
    // An excess of 9 is still held to 0.85. Unclamped, fold_bias would be 0.85 + 0.136 = 0.986,
    // aggression 0.06 x 0.7875 = 0.047 and stickiness 0.07 x 0.5325 = 0.037, so each value lands
    // on its bound.
    const BotProfile t = icm_tightened_profile(p, 10.0);
    EXPECT_EQ(t.fold_bias, 0.92);
    EXPECT_EQ(t.aggression, 0.05);
    EXPECT_EQ(t.stickiness, 0.05);
    EXPECT_EQ(t.limp_looseness, 0.0);
}

TEST(TourneyReads, ListChecks) {
    std::vector<BotProfile> profiles(3);
    profiles[1].style = Style::Nit;
    profiles[2].style = Style::Lag;
    std::vector<ReadLevel> levels(3, ReadLevel::None);

    // The hero's seat and a seat beyond the lists are never right, whatever the guess.
    profiles[0].style = Style::Reg;
    // The guess matches the stored style, so the refusal can only come from seat 0 being passed as
    // the hero's seat.
    EXPECT_FALSE(check_read_at(levels, profiles, 0, 0, Style::Reg).correct);
    EXPECT_FALSE(check_coarse_read_at(levels, profiles, 0, 0, CoarseStyle::Balanced).correct);
    // Seat 3 is the first index past the three entries, the off-by-one edge.
    EXPECT_FALSE(check_read_at(levels, profiles, 0, 3, Style::Reg).correct);
    EXPECT_FALSE(check_read_at(levels, profiles, 0, 99, Style::Nit).correct);
    EXPECT_EQ(levels, std::vector<ReadLevel>(3, ReadLevel::None));

    // Wrong guesses change nothing.
    EXPECT_EQ(check_read_at(levels, profiles, 0, 1, Style::Tag), ReadResult{});
    EXPECT_EQ(check_coarse_read_at(levels, profiles, 0, 2, CoarseStyle::Loose), ReadResult{});
    EXPECT_EQ(levels, std::vector<ReadLevel>(3, ReadLevel::None));

    // A family read lifts None to Coarse; a full read then sets Full, and a later family read
    // does not lower it.
    const ReadResult coarse = check_coarse_read_at(levels, profiles, 0, 1, CoarseStyle::Tight);
    EXPECT_TRUE(coarse.correct);
    EXPECT_EQ(coarse.exploit, exploit_advice_for_family(CoarseStyle::Tight));
    EXPECT_EQ(levels[1], ReadLevel::Coarse);
    const ReadResult full = check_read_at(levels, profiles, 0, 1, Style::Nit);
    EXPECT_EQ(full.exploit, exploit_advice_for_style(Style::Nit));
    EXPECT_EQ(levels[1], ReadLevel::Full);
    // The guess is still reported as correct at Full; only the stored level stays put.
    EXPECT_TRUE(check_coarse_read_at(levels, profiles, 0, 1, CoarseStyle::Tight).correct);
    EXPECT_EQ(levels[1], ReadLevel::Full);
    EXPECT_EQ(levels[2], ReadLevel::None);

    // A shorter read list bounds the seats as well.
    std::vector<ReadLevel> short_levels(2, ReadLevel::None);
    // The profile at seat 2 exists and the guess is right, so the two-entry level list alone
    // refuses it.
    EXPECT_FALSE(check_read_at(short_levels, profiles, 0, 2, Style::Lag).correct);
}

TEST(TourneyReads, TheTournamentsSeats) {
    Tourney t = tourney_new({90, 15000, 9, 10}, Difficulty::Medium, Rng::from_u64(11));
    // Profiles come from the seeded generator, so the style is fixed here to make the guesses
    // below certain.
    t.profiles[4].style = Style::Nit;
    const Style hero_style = t.profiles[0].style;
    EXPECT_FALSE(tourney_submit_read(t, 0, hero_style).correct);
    EXPECT_FALSE(tourney_submit_read_coarse(t, 0, family_of_style(hero_style)).correct);
    // Seat 9 is one past the last of the nine seats.
    EXPECT_FALSE(tourney_submit_read(t, 9, t.profiles[8].style).correct);
    EXPECT_FALSE(tourney_submit_read(t, 4, Style::Tag).correct);
    EXPECT_EQ(t.read_levels, std::vector<ReadLevel>(9, ReadLevel::None));

    const ReadResult coarse = tourney_submit_read_coarse(t, 4, CoarseStyle::Tight);
    EXPECT_TRUE(coarse.correct);
    EXPECT_EQ(coarse.exploit, exploit_advice_for_family(CoarseStyle::Tight));
    EXPECT_EQ(t.read_levels[4], ReadLevel::Coarse);
    EXPECT_EQ(tourney_submit_read(t, 4, Style::Nit).exploit, exploit_advice_for_style(Style::Nit));
    EXPECT_EQ(t.read_levels[4], ReadLevel::Full);
    EXPECT_TRUE(tourney_submit_read_coarse(t, 4, CoarseStyle::Tight).correct);
    EXPECT_EQ(t.read_levels[4], ReadLevel::Full);
}

// ---- The bot step ----------------------------------------------------------------------------

namespace {

// A 90-player field down to 16 with 14 paid: every seat feels the bubble.
Tourney near_the_bubble(std::uint64_t seed) {
    Tourney t = tourney_new({90, 15000, 9, 10}, Difficulty::Hard, Rng::from_u64(seed));
    // The counts must agree: 9 players at this table plus 7 elsewhere make 16, and the chips
    // elsewhere are the whole field's less nine starting stacks.
    t.field.players_remaining = 16;
    t.field.players_elsewhere = 7;
    t.field.chips_elsewhere = 90 * 15000 - 9 * 15000;
    return t;
}

} // namespace

TEST(TourneyBotStep, DecidesOnTheTightenedCopyOfItsProfile) {
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        Tourney t = near_the_bubble(seed);
        const auto stored = t.profiles;
        std::size_t actions = 0;
        while (t.game.to_act && *t.game.to_act != 0) {
            const std::size_t seat = *t.game.to_act;
            Tourney twin = t;
            // The factor is worked out on the twin, leaving the cache of t for the step itself to
            // fill.
            const double e = seat_bubble_factor(twin, seat);
            EXPECT_GT(e, 1.0);
            const BotProfile used = icm_tightened_profile(twin.profiles[seat], e);
            const Action expected = bot_decide(twin.game, used, twin.rng);
            // apply_action returns a value only when it refuses, so this also proves the choice
            // was legal and no replacement call comes into play.
            ASSERT_FALSE(apply_action(twin.game, expected));

            ASSERT_TRUE(tourney_step_bot(t));
            ++actions;
            EXPECT_EQ(t.game.history.back().action, expected);
            EXPECT_EQ(t.game.history.back().seat, seat);
            EXPECT_EQ(t.bubble_factor_cache.seats.at(seat), e); // memoised for the hand
            // Equal next draws show that both streams used the same number of values. The extra
            // draw from t does no harm, because the next twin is copied after it.
            EXPECT_EQ(t.rng.next_u64(), twin.rng.next_u64());
        }
        // Guards against a loop that never ran and so checked nothing.
        EXPECT_GT(actions, 0u);
        EXPECT_EQ(t.profiles, stored); // the stored profiles never change
    }
}

TEST(TourneyBotStep, OnlyAVillainToActIsStepped) {
    Tourney t = near_the_bubble(3);
    while (t.game.to_act && *t.game.to_act != 0) ASSERT_TRUE(tourney_step_bot(t));
    // The hand can end before the hero's turn, so these checks are conditional.
    if (t.game.to_act == 0) {
        const std::size_t done = t.game.history.size();
        EXPECT_FALSE(tourney_step_bot(t)); // the hero's turn: nothing happens
        EXPECT_EQ(t.game.history.size(), done);
        // The direct call throws where tourney_step_bot returns false: for the hero's own seat,
        // and for a villain whose turn it is not.
        EXPECT_THROW(tourney_bot_step(t, 0), std::invalid_argument);
        EXPECT_THROW(tourney_bot_step(t, 1), std::invalid_argument);
        ASSERT_FALSE(apply_action(t.game, Action::fold()));
    }
    while (t.game.street != Street::Complete) ASSERT_TRUE(tourney_step_bot(t));
    EXPECT_FALSE(tourney_step_bot(t)); // nobody to act in a finished hand

    Tourney fresh = near_the_bubble(4);
    const std::size_t seat = *fresh.game.to_act;
    // Resizing to seat leaves indices 0 to seat - 1, so the seat to act has no profile.
    fresh.profiles.resize(seat);
    EXPECT_THROW(tourney_bot_step(fresh, seat), std::invalid_argument);
}

TEST(TourneyBotStep, ARefusedChoiceIsReplacedByACall) {
    // Blinds 50/100, three seats, the hero on the button raises to 2000 and the small blind holds
    // aces with 3000: with no raise size left its 4-bet comes out at 2000, the current bet, and
    // is refused. The replacement is a call, as at a cash table.
    const std::vector<HoleCards> holes = {
        testutil::parse_hole("2c3d"), testutil::parse_hole("AsAh"), testutil::parse_hole("4c5d")};
    bool reached = false;
    // Whether the bot picks the refused raise depends on its draws, so seeds are tried until one
    // does.
    for (std::uint64_t seed = 1; seed <= 40 && !reached; ++seed) {
        Tourney t = testutil::tourney_spot({15000, 3000, 15000}, 0, holes);
        t.rng = Rng::from_u64(seed);
        ASSERT_FALSE(apply_action(t.game, Action::raise(2000)));
        // Set by hand after the raise, since applying the raise would update it.
        t.game.min_raise = 0;
        ASSERT_EQ(t.game.to_act, std::size_t{1});
        Tourney twin = t;
        const BotProfile used =
            icm_tightened_profile(twin.profiles[1], seat_bubble_factor(twin, 1));
        // A truthy result is a refusal; seeds whose choice is accepted are skipped. Trying it on
        // the twin leaves t ready to take the same decision from the same stream.
        if (!apply_action(twin.game, bot_decide(twin.game, used, twin.rng))) continue;
        reached = true;
        ASSERT_TRUE(tourney_step_bot(t));
        EXPECT_EQ(t.game.history.back().seat, 1u);
        EXPECT_EQ(t.game.history.back().action, Action::call());
        EXPECT_EQ(t.game.seats[1].committed_street, 2000u);
    }
    // Without this the test would pass with the replacement never exercised.
    EXPECT_TRUE(reached) << "no seed made the bot's choice a refused one";
}
