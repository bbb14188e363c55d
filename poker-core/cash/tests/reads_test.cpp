// Reads of the villains and the exploit advice they unlock.
#include "poker/cash/session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace poker {
namespace {

// Four seats, the hero in seat 0; the villains' styles are set by hand.
Session table_of(Style s1, Style s2, Style s3) {
    // The seed fixes the lineup and the deal. The styles drawn with the lineup are then
    // overwritten, so each guess in these tests is judged against a known style.
    TableConfig c;
    c.num_seats = 4;
    c.small_blind = 50;
    c.big_blind = 100;
    c.starting_stack = 10000;
    Session s = new_session(c, 0, Difficulty::Medium, Rng::from_u64(4));
    s.profiles[0].style = s1; // the hero's own profile, which nothing uses
    s.profiles[1].style = s1;
    s.profiles[2].style = s2;
    s.profiles[3].style = s3;
    return s;
}

// The seat must be refused before any style is compared. Seat 0 is given Nit too, so guesses of
// Nit or Tight would match there by style alone, and the empty result can only come from the seat
// itself.
TEST(Reads, TheHerosOwnSeatAndSeatsBeyondTheTableAreNeverRight) {
    Session s = table_of(Style::Nit, Style::Lag, Style::Reg);
    EXPECT_EQ(check_read(s, 0, Style::Nit), ReadResult{});
    EXPECT_EQ(check_coarse_read(s, 0, CoarseStyle::Tight), ReadResult{});
    // Seat 4 is the first index past a four-seat table and 99 is far past it; both must be
    // answered without touching the lists that are kept per seat.
    EXPECT_EQ(check_read(s, 4, Style::Nit), ReadResult{});
    EXPECT_EQ(check_coarse_read(s, 99, CoarseStyle::Tight), ReadResult{});
    // Refused reads neither raise a level nor lengthen the list, which keeps one entry for each of
    // the four seats.
    EXPECT_EQ(s.read_levels, std::vector<ReadLevel>(4, ReadLevel::None));
    EXPECT_FALSE(seat_exploit(s, 0));
    EXPECT_FALSE(seat_exploit(s, 4));
}

TEST(Reads, LevelsOnlyRise) {
    Session s = table_of(Style::Station, Style::Lag, Style::Reg);
    // A family read, then the style, then the family again: the level stays Full and the
    // seat keeps showing the style's advice while the answer carries the family's.
    ReadResult r = check_coarse_read(s, 1, CoarseStyle::Loose);
    // A Station belongs to the Loose family, so this guess is right and lifts seat 1 from None to
    // Coarse.
    EXPECT_TRUE(r.correct);
    EXPECT_EQ(r.exploit, exploit_advice_for_family(CoarseStyle::Loose));
    EXPECT_EQ(s.read_levels[1], ReadLevel::Coarse);
    EXPECT_EQ(seat_exploit(s, 1), exploit_advice_for_family(CoarseStyle::Loose));
    r = check_read(s, 1, Style::Station);
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // the macro's arguments.
    EXPECT_EQ(r, (ReadResult{true, exploit_advice_for_style(Style::Station)}));
    EXPECT_EQ(s.read_levels[1], ReadLevel::Full);
    r = check_coarse_read(s, 1, CoarseStyle::Loose);
    EXPECT_EQ(r, (ReadResult{true, exploit_advice_for_family(CoarseStyle::Loose)}));
    EXPECT_EQ(s.read_levels[1], ReadLevel::Full);
    // The seat's advice follows the stored level and not the latest answer, so it is still the
    // Station's after a repeated family read.
    EXPECT_EQ(seat_exploit(s, 1), exploit_advice_for_style(Style::Station));
    // Wrong guesses afterwards change nothing.
    EXPECT_EQ(check_read(s, 1, Style::Nit), ReadResult{});
    EXPECT_EQ(check_coarse_read(s, 1, CoarseStyle::Tight), ReadResult{});
    EXPECT_EQ(s.read_levels[1], ReadLevel::Full);
    // A wrong style guess does not lift an unread seat either.
    EXPECT_EQ(check_read(s, 2, Style::Tag), ReadResult{});
    // Seat 2 plays Lag, so the guess of Tag earns nothing and the level stays where a new session
    // put it.
    EXPECT_EQ(s.read_levels[2], ReadLevel::None);
}

TEST(Reads, FamiliesOfTheStyles) {
    const std::pair<Style, CoarseStyle> rows[] = {{Style::Nit, CoarseStyle::Tight},
                                                  {Style::Tag, CoarseStyle::Tight},
                                                  {Style::Lag, CoarseStyle::Aggressive},
                                                  {Style::Station, CoarseStyle::Loose},
                                                  {Style::Reg, CoarseStyle::Balanced}};
    for (const auto& [style, family] : rows) {
        // A new session for each row starts seat 2 at None, so the Coarse level checked below must
        // come from this row's guesses.
        Session s = table_of(style, style, style);
        // All four families are tried on the same session and exactly one may be right. For a Nit
        // the right guess comes first and three wrong ones follow; for a Station it comes last, so
        // wrong guesses must neither block a later right one nor undo an earlier one.
        for (const CoarseStyle guess : {CoarseStyle::Tight, CoarseStyle::Balanced,
                                        CoarseStyle::Aggressive, CoarseStyle::Loose})
            EXPECT_EQ(check_coarse_read(s, 2, guess).correct, guess == family);
        EXPECT_EQ(s.read_levels[2], ReadLevel::Coarse);
    }
}

TEST(Reads, AdviceTables) {
    struct Row {
        ExploitAdvice advice;
        std::string style;
        double bluffcatch, bluff, thin_value, steal;
        std::size_t tips;
        std::string headline;
    };
    // The multipliers are compared exactly, without a tolerance, so a change to the advice has to
    // be repeated here digit for digit. The style column holds the displayed text, such as TAG,
    // and not the enumerator's spelling.
    const Row rows[] = {
        {exploit_advice_for_style(Style::Nit), "Nit", 0.55, 1.55, 0.7, 1.6, 3,
         "Honest & tight — fold to their aggression, attack relentlessly"},
        {exploit_advice_for_style(Style::Tag), "TAG", 0.92, 1.1, 0.95, 1.15, 3,
         "Solid but tight — take small edges: steal a bit more, respect big bets"},
        {exploit_advice_for_style(Style::Lag), "LAG", 1.15, 0.9, 1.05, 0.9, 2,
         "Wide & aggressive — widen your bluff-catchers, trap more"},
        {exploit_advice_for_style(Style::Station), "Station", 1.35, 0.35, 1.65, 0.8, 3,
         "Calls everything — value bet relentlessly, never bluff"},
        {exploit_advice_for_style(Style::Reg), "Reg", 1.0, 1.0, 1.0, 1.0, 2,
         "Solid & balanced — play close to GTO, take only small edges"},
        {exploit_advice_for_family(CoarseStyle::Tight), "Tight", 0.8, 1.25, 0.85, 1.35, 3,
         "Tight — steal wider, respect their aggression; pin nit-vs-TAG for more"},
        {exploit_advice_for_family(CoarseStyle::Balanced), "Balanced", 1.0, 1.0, 1.0, 1.0, 1,
         "Balanced — stay at GTO; no standing exploit"},
        {exploit_advice_for_family(CoarseStyle::Aggressive), "Aggressive", 1.1, 0.95, 1.05, 0.95, 2,
         "Aggressive — widen your bluff-catchers, let them hang themselves"},
        {exploit_advice_for_family(CoarseStyle::Loose), "Loose", 1.2, 0.55, 1.45, 0.85, 2,
         "Loose & sticky — value bet thinner, cut the bluffs"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.advice.style, r.style);
        EXPECT_EQ(r.advice.bluffcatch_mult, r.bluffcatch) << r.style;
        EXPECT_EQ(r.advice.bluff_mult, r.bluff) << r.style;
        EXPECT_EQ(r.advice.thin_value_mult, r.thin_value) << r.style;
        EXPECT_EQ(r.advice.steal_mult, r.steal) << r.style;
        // Only the number of tips is checked for each row; the wording is sampled after the loop.
        EXPECT_EQ(r.advice.tips.size(), r.tips) << r.style;
        EXPECT_EQ(r.advice.headline, r.headline);
    }
    // Index 2 is the last of the Station's three tips.
    EXPECT_EQ(exploit_advice_for_style(Style::Station).tips[2],
              "Their raises mean it — fold your bluff-catchers when they finally raise.");
    EXPECT_EQ(exploit_advice_for_family(CoarseStyle::Balanced).tips[0],
              "Play the equilibrium — deviating vs a balanced player only costs EV.");
}

// Levels and profiles come in as separate lists, so a seat gets advice only if both lists reach it
// and its level is above None.
TEST(Reads, TourneyListsOfDifferentLengths) {
    std::vector<ReadLevel> levels = {ReadLevel::None, ReadLevel::Full, ReadLevel::Coarse};
    std::vector<BotProfile> profiles(2);
    profiles[1].style = Style::Lag;
    EXPECT_EQ(tourney_seat_exploit(levels, profiles, 1), exploit_advice_for_style(Style::Lag));
    // Seat 0 has a profile, but its level is None, so there is nothing to show.
    EXPECT_FALSE(tourney_seat_exploit(levels, profiles, 0));
    EXPECT_FALSE(tourney_seat_exploit(levels, profiles, 2)); // a level but no profile
    // With a third profile the same Coarse level now yields advice: Tag falls into the Tight
    // family, and the family's advice is given instead of the style's.
    profiles.resize(3);
    profiles[2].style = Style::Tag;
    EXPECT_EQ(tourney_seat_exploit(levels, profiles, 2),
              exploit_advice_for_family(CoarseStyle::Tight));
    // Seat 3 lies past the end of both lists.
    EXPECT_FALSE(tourney_seat_exploit(levels, profiles, 3));
}

} // namespace
} // namespace poker
