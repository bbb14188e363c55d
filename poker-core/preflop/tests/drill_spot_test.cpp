/*
 * Checks the random generator of preflop drill spots: who sits where, what each seat has bet,
 * which choices are offered and how the prompt reads. Seat 0 is the button and seats run
 * clockwise, so seat 1 is the small blind and seat 2 the big blind, except heads-up, where the
 * button posts the small blind. Helpers read rows back out of a spot and rebuild its prompt, so
 * the text and the table must tell the same story. Every test draws from a seeded generator, which
 * makes results depend on the number and order of draws; a digest at the end pins that order.
 */
#include "poker/preflop/drill.hpp"
#include "poker/preflop/positions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace poker;

namespace {

using S = PreflopSituation;

// The position in this list matters: the table of expected texts is matched to it by index, and
// the digest test draws in this order, so reordering it changes the recorded value.
constexpr S kAll[] = {S::Unopened, S::FacingLimp, S::BbOption,   S::FacingRaise, S::BbDefense,
                      S::Squeeze,  S::Facing3Bet, S::Facing4Bet, S::Facing5Bet};

std::string one_decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The spot must contain a hero row, because the search result is dereferenced directly. The
// reference points into the spot's own seats, which the in-position check relies on to recover the
// seat number.
const DrillSeat& hero_row(const DrillSpot& s) {
    return *std::find_if(s.seats.begin(), s.seats.end(),
                         [](const DrillSeat& r) { return r.role == "hero"; });
}

// The pointers lead into s.seats and stay valid only while that spot is alive and its seats are
// unchanged.
std::vector<const DrillSeat*> rows_with(const DrillSpot& s, std::string_view role) {
    std::vector<const DrillSeat*> out;
    for (const auto& r : s.seats)
        if (r.role == role) out.push_back(&r);
    return out;
}

// Joins each choice as category:label:key, so one vector comparison covers the wording, the key
// and the order of the choices.
std::vector<std::string> choice_texts(const DrillSpot& s) {
    std::vector<std::string> out;
    for (const auto& c : s.choices) out.push_back(c.category + ":" + c.label + ":" + c.key);
    return out;
}

// The prompt every situation writes, rebuilt from the spot's seat rows.
std::string expected_prompt(const DrillSpot& s, std::uint32_t three, std::uint32_t four) {
    const std::string pos = s.position, stack = std::to_string(s.stack_bb) + "bb";
    const std::string open = one_decimal(s.open_bb);
    // Kept as a lambda so that it runs only in the cases that have a raiser; calling front() on
    // the empty list of an unopened or limped pot would be undefined.
    auto raiser = [&] { return rows_with(s, "raiser").front()->label; };
    // Gives "1 limper" but "2 limpers".
    auto count = [](std::size_t k, std::string_view word) {
        return std::to_string(k) + " " + std::string(word) + (k == 1 ? "" : "s");
    };
    switch (s.situation) {
    case S::Unopened:
        return std::to_string(s.num_seats) + "-handed · " + stack + " · folded to you in the " +
               pos + " — open or fold?";
    case S::FacingLimp:
        return pos + " · " + stack + " · " + count(s.limpers, "limper") +
               " to you — isolate, over-limp, or fold?";
    case S::BbOption:
        return "BB · " + stack + " · limped pot (" + count(s.limpers, "limper") +
               "), checked to your option — raise or check?";
    case S::FacingRaise:
        return pos + " · " + stack + " · " + raiser() + " opens to " + open +
               "bb, folded to you — 3-bet, call, or fold?";
    // The big blind can face a caller as well as the raiser, but the prompt mentions one only when
    // callers is not zero.
    case S::BbDefense:
        return "BB · " + stack + " · " + raiser() + " opens to " + open + "bb" +
               (s.callers ? ", one caller behind" : "") +
               ", folded to you — defend (3-bet / call) or fold?";
    case S::Squeeze:
        return pos + " · " + stack + " · " + raiser() + " opens to " + open + "bb, " +
               count(s.callers, "caller") + " — squeeze, call, or fold?";
    case S::Facing3Bet:
        return pos + " · " + stack + " · you open to " + open + "bb, " + raiser() + " 3-bets to " +
               std::to_string(three) + "bb — 4-bet, call, or fold?";
    // The two sizes are the drawn ones, passed in by the caller, since the seat rows may hold
    // smaller amounts capped by the stack.
    case S::Facing4Bet:
        return pos + " · " + stack + " · " + raiser() + " opens, you 3-bet to " +
               std::to_string(three) + "bb, " + raiser() + " 4-bets to " + std::to_string(four) +
               "bb — jam, call, or fold?";
    case S::Facing5Bet:
        return pos + " · " + stack + " · you 4-bet to " + std::to_string(four) + "bb, " + raiser() +
               " jams (5-bet) — call the all-in or fold?";
    }
    return {};
}

} // namespace

TEST(DrillSituations, TextsAndMinimumSeats) {
    const std::pair<const char*, std::uint64_t> want[] = {
        {"Unopened", 2},       {"Facing a limp", 3},  {"BB option", 3},
        {"Facing a raise", 3}, {"Facing a raise", 2}, {"Squeeze spot", 4},
        {"Facing a 3-bet", 3}, {"Facing a 4-bet", 3}, {"Facing a 5-bet", 2}};
    // Facing a raise appears twice in the table because the general case and the big blind's
    // defense share one text, yet they need 3 and 2 seats respectively.
    for (std::size_t i = 0; i < kNumPreflopSituations; ++i) {
        EXPECT_EQ(situation_text(kAll[i]), want[i].first);
        EXPECT_EQ(min_seats(kAll[i]), want[i].second);
    }
}

TEST(DrillSpot, SeatsChoicesAndPromptsHoldForEverySituation) {
    // One generator runs through all the loops, so each spot depends on every draw before it.
    Rng rng = Rng::from_u64(7);
    for (S sit : kAll) {
        for (std::uint64_t n = min_seats(sit); n <= 10; ++n) {
            for (int draw = 0; draw < 40; ++draw) {
                // Odd draws are tournament spots, giving 20 of each format for every situation and
                // table size.
                const bool tourney = draw % 2 == 1;
                const DrillSpot s = drill_spot(rng, sit, tourney, n);
                SCOPED_TRACE(s.prompt);
                // These two are fatal checks because the seat loop below indexes up to n.
                ASSERT_EQ(s.num_seats, n);
                ASSERT_EQ(s.seats.size(), n);
                EXPECT_EQ(rows_with(s, "hero").size(), 1u);
                for (std::uint64_t i = 0; i < n; ++i) {
                    EXPECT_EQ(s.seats[i].btn, i == 0);
                    // The position number is the distance back to the button: with six seats the
                    // button is 0, seat 5 is 1, and the small blind in seat 1 is 5.
                    EXPECT_EQ(s.seats[i].label,
                              position_name(static_cast<std::uint32_t>((n - i) % n),
                                            static_cast<std::uint32_t>(n)));
                }
                EXPECT_EQ(hero_row(s).label, s.position);
                // A factor of exactly 1.0 means no payout pressure, and that must go together with
                // an empty context text, in both directions.
                EXPECT_EQ(s.bubble_factor == 1.0, s.icm_context.empty());

                const std::set<std::uint32_t> stacks = tourney
                                                           ? std::set<std::uint32_t>{60, 35, 15}
                                                           : std::set<std::uint32_t>{100, 40, 20};
                EXPECT_TRUE(stacks.count(s.stack_bb));
                // Open sizes shrink with the stack: 15 and 20 allow only 2.0, 35 allows 2.0 or
                // 2.2, and 40 and up allow 2.0, 2.5 or 3.0.
                const std::set<double> opens = s.stack_bb <= 24   ? std::set<double>{2.0}
                                               : s.stack_bb <= 39 ? std::set<double>{2.0, 2.2}
                                                                  : std::set<double>{2.0, 2.5, 3.0};
                EXPECT_TRUE(opens.count(s.open_bb)) << s.open_bb;

                const auto raisers = rows_with(s, "raiser");
                std::uint32_t three = 0, four = 0;
                switch (sit) {
                case S::Unopened:
                    EXPECT_EQ(choice_texts(s),
                              (std::vector<std::string>{
                                  "raise:Open " + one_decimal(s.open_bb) + "bb:r", "fold:Fold:f"}));
                    EXPECT_TRUE(s.in_position);
                    // The big blind can't be the hero here, since if everyone folds to it the hand
                    // is already over.
                    EXPECT_NE(s.position, "BB");
                    break;
                case S::FacingLimp:
                    EXPECT_EQ(choice_texts(s),
                              (std::vector<std::string>{"raise:Iso-raise:r", "call:Over-limp:c",
                                                        "fold:Fold:f"}));
                    EXPECT_GE(s.limpers, 1u);
                    EXPECT_LE(s.limpers, 3u);
                    EXPECT_EQ(rows_with(s, "limper").size(), s.limpers);
                    EXPECT_TRUE(s.callers_in);
                    break;
                case S::BbOption:
                    EXPECT_EQ(choice_texts(s),
                              (std::vector<std::string>{"raise:Raise:r", "check:Check:k"}));
                    EXPECT_EQ(s.position, "BB");
                    EXPECT_EQ(hero_row(s).bet_bb, 1.0);
                    EXPECT_EQ(rows_with(s, "limper").size(), s.limpers);
                    // Seat 1 is the small blind, which must not be counted among the limpers in
                    // this situation.
                    EXPECT_NE(s.seats[1].role, "limper");
                    EXPECT_FALSE(s.in_position);
                    break;
                case S::FacingRaise:
                case S::BbDefense:
                    EXPECT_EQ(choice_texts(s), (std::vector<std::string>{
                                                   "raise:3-bet:r", "call:Call:c", "fold:Fold:f"}));
                    ASSERT_EQ(raisers.size(), 1u);
                    EXPECT_EQ(raisers[0]->bet_bb, s.open_bb);
                    EXPECT_EQ(s.size_bb, s.open_bb);
                    EXPECT_EQ(rows_with(s, "caller").size(), s.callers);
                    if (sit == S::BbDefense) {
                        EXPECT_EQ(s.position, "BB");
                        EXPECT_FALSE(s.in_position);
                        // With the hero in the big blind, callers_in must be true exactly when one
                        // caller is in the pot.
                        EXPECT_EQ(s.callers_in, s.callers == 1);
                    } else {
                        EXPECT_EQ(s.callers, 0u);
                    }
                    break;
                case S::Squeeze:
                    EXPECT_EQ(choice_texts(s),
                              (std::vector<std::string>{"raise:Squeeze:r", "call:Call:c",
                                                        "fold:Fold:f"}));
                    ASSERT_EQ(raisers.size(), 1u);
                    EXPECT_GE(s.callers, 1u);
                    EXPECT_LE(s.callers, 2u);
                    EXPECT_EQ(rows_with(s, "caller").size(), s.callers);
                    break;
                case S::Facing3Bet:
                    EXPECT_EQ(choice_texts(s), (std::vector<std::string>{
                                                   "raise:4-bet:r", "call:Call:c", "fold:Fold:f"}));
                    ASSERT_EQ(raisers.size(), 1u);
                    EXPECT_EQ(hero_row(s).bet_bb, s.open_bb);
                    // The raiser's row can be used as the 3-bet size because it is at most 10 and
                    // the smallest stack is 15, so the stack never cuts it.
                    three = static_cast<std::uint32_t>(raisers[0]->bet_bb);
                    EXPECT_EQ(s.size_bb, three);
                    EXPECT_TRUE(three >= 8 && three <= 10);
                    break;
                case S::Facing4Bet:
                    EXPECT_EQ(choice_texts(s),
                              (std::vector<std::string>{"raise:5-bet jam:r", "call:Call:c",
                                                        "fold:Fold:f"}));
                    ASSERT_EQ(raisers.size(), 1u);
                    // size_bb keeps the drawn 4-bet even when it exceeds the stack, while the seat
                    // row is capped: a 4-bet to 22 with a 15bb stack shows as 15.
                    four = static_cast<std::uint32_t>(s.size_bb);
                    EXPECT_EQ(raisers[0]->bet_bb, std::min<double>(four, s.stack_bb));
                    // The 3-bet is the one size the rows may cap; read it back from the prompt.
                    three = static_cast<std::uint32_t>(
                        std::stoul(s.prompt.substr(s.prompt.find("3-bet to ") + 9)));
                    EXPECT_EQ(hero_row(s).bet_bb, std::min<double>(three, s.stack_bb));
                    break;
                case S::Facing5Bet:
                    EXPECT_EQ(choice_texts(s),
                              (std::vector<std::string>{"call:Call all-in:c", "fold:Fold:f"}));
                    ASSERT_EQ(raisers.size(), 1u);
                    EXPECT_EQ(raisers[0]->bet_bb, s.stack_bb);
                    // The jam takes over the raiser's row, so the hero's earlier 4-bet is read
                    // from the prompt. The offset 9 is the length of the searched phrase, and
                    // stoul stops at the "bb" after the digits.
                    four = static_cast<std::uint32_t>(
                        std::stoul(s.prompt.substr(s.prompt.find("4-bet to ") + 9)));
                    EXPECT_TRUE(four == 20 || four == 22 || four == 24);
                    EXPECT_EQ(hero_row(s).bet_bb, std::min<double>(four, s.stack_bb));
                    EXPECT_FALSE(s.in_position);
                    break;
                }
                // Has to come after the switch, which fills in three and four; the situations that
                // leave them at 0 don't print them.
                EXPECT_EQ(s.prompt, expected_prompt(s, three, four));
                // In position: the hero acts after the raiser after the flop (small blind first).
                if (sit == S::FacingRaise || sit == S::Squeeze || sit == S::Facing3Bet ||
                    sit == S::Facing4Bet) {
                    // The pointer difference gives the seat number only because both helpers
                    // return rows of this same s.seats.
                    const auto seat_of = [&](const DrillSeat* r) {
                        return static_cast<std::uint64_t>(r - s.seats.data());
                    };
                    // Turns a seat into its turn after the flop: the small blind in seat 1 becomes
                    // 0, the big blind 1, and the button n - 1, the last to act.
                    const auto postflop = [n](std::uint64_t seat) { return (seat + n - 1) % n; };
                    EXPECT_EQ(s.in_position,
                              postflop(seat_of(raisers[0])) < postflop(seat_of(&hero_row(s))));
                }
            }
        }
    }
}

TEST(DrillSpot, HeadsUp) {
    Rng rng = Rng::from_u64(11);
    for (int i = 0; i < 20; ++i) {
        DrillSpot s = drill_spot(rng, S::Unopened, false, 2);
        EXPECT_EQ(s.position, "BTN");
        // Heads-up the button also posts the small blind and acts first, so its row holds 0.5 and
        // only the big blind is left behind it.
        EXPECT_EQ(s.players_behind, 1u);
        EXPECT_EQ(s.seats[0], (DrillSeat{"BTN", "hero", 0.5, true}));
        EXPECT_EQ(s.seats[1], (DrillSeat{"BB", "pending", 1.0, false}));

        s = drill_spot(rng, S::BbDefense, false, 2);
        EXPECT_EQ(s.position, "BB");
        EXPECT_EQ(s.seats[0], (DrillSeat{"BTN", "raiser", s.open_bb, true}));
        // With two players there is nobody besides the raiser and the hero who could call.
        EXPECT_EQ(s.callers, 0u);

        s = drill_spot(rng, S::Facing5Bet, false, 2);
        EXPECT_EQ(s.position, "BTN");
        EXPECT_EQ(s.seats[1].role, "raiser");
    }
}

TEST(DrillSpot, FixedSizeRaisedToSituationMinimum) {
    // A requested size that is too small for the situation is raised to its minimum instead of
    // being rejected: 3 becomes 4 for a squeeze, and 2 becomes 3 for a limp.
    Rng rng = Rng::from_u64(3);
    EXPECT_EQ(drill_spot(rng, S::Squeeze, false, 3).num_seats, 4u);
    EXPECT_EQ(drill_spot(rng, S::FacingLimp, true, 2).num_seats, 3u);
}

TEST(DrillSpot, UnopenedRowsBeforeAndAfterHero) {
    Rng rng = Rng::from_u64(5);
    for (int i = 0; i < 30; ++i) {
        const DrillSpot s = drill_spot(rng, S::Unopened, false, 9);
        // Seats from the first to act (UTG, seat 3) round to the big blind (seat 2).
        std::size_t hero = 0;
        while (s.seats[hero].role != "hero") ++hero;
        // Maps seats to preflop turns at nine-handed: seat 3 becomes 0, the button 6, the small
        // blind 7 and the big blind 8.
        const auto order = [](std::size_t seat) { return (seat + 6) % 9; };
        for (std::size_t seat = 0; seat < 9; ++seat) {
            if (seat == hero) continue;
            if (order(seat) < order(hero)) {
                EXPECT_EQ(s.seats[seat].role, "folded");
                EXPECT_EQ(s.seats[seat].bet_bb, 0.0);
            } else {
                EXPECT_EQ(s.seats[seat].role, "pending");
                // Seats still to act show only their posted blinds, and the rest show nothing.
                EXPECT_EQ(s.seats[seat].bet_bb, seat == 2 ? 1.0 : seat == 1 ? 0.5 : 0.0);
            }
        }
        // Counts the seats from the hero round to the big blind in seat 2: a hero in seat 3 has 8
        // behind, on the button 2, and in the small blind 1.
        EXPECT_EQ(s.players_behind, (9 - hero + 2) % 9);
    }
}

TEST(DrillSpot, SingleLimpCandidate) {
    Rng rng = Rng::from_u64(9);
    for (int i = 0; i < 10; ++i) {
        // Three-handed there is just one possible layout, the button limping into the small blind,
        // so the whole row and prompt can be fixed apart from the stack.
        const DrillSpot s = drill_spot(rng, S::FacingLimp, false, 3);
        EXPECT_EQ(s.position, "SB");
        EXPECT_EQ(s.limpers, 1u);
        EXPECT_EQ(s.seats[0], (DrillSeat{"BTN", "limper", 1.0, true}));
        EXPECT_EQ(s.prompt, "SB · " + std::to_string(s.stack_bb) +
                                "bb · 1 limper to you — isolate, over-limp, or fold?");
    }
}

TEST(DrillSpot, TournamentPressure) {
    Rng rng = Rng::from_u64(13);
    std::set<double> short_tables, mixed;
    for (int i = 0; i < 600; ++i) {
        // Cycles through tables of 2 to 5, below the 6 seats that the factors 1.15 and 1.5
        // require, so short_tables may end up with only 1.0 and 2.2.
        const std::uint64_t fixed = 2 + i % 4;
        DrillSpot s = drill_spot(rng, S::Unopened, true, fixed);
        short_tables.insert(s.bubble_factor);
        if (s.bubble_factor == 2.2) {
            EXPECT_EQ(s.icm_context, "final-table pay jump — " + std::to_string(fixed) + " left");
        }

        s = drill_spot(rng, S::FacingRaise, true, std::nullopt);
        mixed.insert(s.bubble_factor);
        // The size was left to the generator, so the limits below have to use the one it drew.
        const std::uint64_t n = s.num_seats;
        if (s.bubble_factor == 1.15 || s.bubble_factor == 1.5) {
            EXPECT_GE(n, 6u);
        }
        if (s.bubble_factor == 2.2) {
            EXPECT_TRUE(n >= 4 && n <= 9);
            EXPECT_EQ(s.icm_context, "final-table pay jump — " + std::to_string(n) + " left");
        }
        unsigned left = 0, paid = 0;
        // Near the money the field is about two tables: with 6 seats, 12 to 16 players are left
        // and 3 to 5 of them go unpaid. The sscanf result of 2 confirms that both numbers were
        // read.
        if (s.bubble_factor == 1.15) {
            ASSERT_EQ(std::sscanf(s.icm_context.c_str(), "nearing the money — %u left, %u paid",
                                  &left, &paid),
                      2)
                << s.icm_context;
            EXPECT_TRUE(left >= 2 * n && left <= 2 * n + 4);
            EXPECT_TRUE(left - paid >= 3 && left - paid <= 5);
        }
        if (s.bubble_factor == 1.5) {
            ASSERT_EQ(
                std::sscanf(s.icm_context.c_str(), "THE BUBBLE — %u left, %u paid", &left, &paid),
                2)
                << s.icm_context;
            // On the bubble exactly one more player must go out: with 6 seats, 12 left and 11
            // paid, or 13 and 12.
            EXPECT_TRUE(left == 2 * n || left == 2 * n + 1);
            EXPECT_EQ(paid, left - 1);
        }
    }
    // Set equality demands both that every listed factor turned up in the 600 rounds and that no
    // other value did.
    EXPECT_EQ(short_tables, (std::set<double>{1.0, 2.2}));
    EXPECT_EQ(mixed, (std::set<double>{1.0, 1.15, 1.5, 2.2}));

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(drill_spot(rng, S::Squeeze, false, std::nullopt).bubble_factor, 1.0);
}

TEST(DrillSpot, ShortFacing4BetNamesDrawnSizes) {
    Rng rng = Rng::from_u64(17);
    bool found = false;
    // Searches for one particular combination, a 15bb stack with a 3-bet to 9 and a 4-bet to 22.
    // The prompt must name the full 22 while the raiser's row stops at 15; the hero's 9 fits and
    // stays as it is.
    for (int i = 0; i < 5000 && !found; ++i) {
        const DrillSpot s = drill_spot(rng, S::Facing4Bet, true, std::nullopt);
        if (s.stack_bb != 15 || s.size_bb != 22 ||
            s.prompt.find("3-bet to 9bb") == std::string::npos)
            continue;
        found = true;
        EXPECT_NE(s.prompt.find("4-bets to 22bb"), std::string::npos) << s.prompt;
        EXPECT_EQ(hero_row(s).bet_bb, 9.0);
        EXPECT_EQ(rows_with(s, "raiser").front()->bet_bb, 15.0);
    }
    // Without this the test would pass even if no draw ever matched.
    EXPECT_TRUE(found);
}

namespace {

// FNV-1a over everything a spot shows, so one number pins the draws of many spots.
struct SpotDigest {
    std::uint64_t value = 0xCBF29CE484222325ull;
    void bytes(const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // The byte is mixed in before the multiplication; swapping the two steps gives a
            // different hash.
            value ^= static_cast<const unsigned char*>(data)[i];
            value *= 0x100000001B3ull;
        }
    }
    // The extra byte is the string's terminating zero. It marks where one text ends, so "ab"
    // followed by "c" doesn't hash like "a" followed by "bc".
    void text(const std::string& s) { bytes(s.data(), s.size() + 1); }
    template <class T>
    void plain(T v) {
        // Hashes the raw bytes of the value, so the digest also depends on its type's width and
        // byte order. Pass only plain scalars, since padding bytes in a struct could vary.
        bytes(&v, sizeof v);
    }
    // The order and types of these fields are part of the recorded digest; adding, moving or
    // widening one changes it even if the draws stay the same.
    void spot(const DrillSpot& s) {
        plain(s.num_seats);
        plain(s.stack_bb);
        text(s.position);
        text(s.prompt);
        for (const auto& c : s.choices) {
            text(c.category);
            text(c.label);
            text(c.key);
        }
        for (const auto& r : s.seats) {
            text(r.label);
            text(r.role);
            plain(r.bet_bb);
            plain(r.btn);
        }
        text(s.icm_context);
        plain(s.bubble_factor);
        plain(s.players_behind);
        plain(s.open_bb);
        plain(s.size_bb);
        plain(s.callers);
        plain(s.limpers);
        plain(s.in_position);
        plain(s.callers_in);
    }
};

} // namespace

// The draw order is part of the drill's repeatability: 10,800 spots (300 seeds, every situation,
// cash and tournament, mixed and fixed table sizes) and the generator's state after them must
// stay as recorded.
TEST(DrillSpot, DrawsMatchTheRecordedDigest) {
    SpotDigest digest;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        Rng rng = Rng::from_u64(seed);
        for (std::size_t k = 0; k < kNumPreflopSituations; ++k) {
            // Modes 0 and 1 leave the table size open, 2 and 3 fix it, and odd modes are
            // tournaments. Fixed sizes cover 2 to 10 and can fall below a situation's minimum:
            // seed 4 with the squeeze at k = 5 asks for 2 + 9 % 9 = 2 seats.
            for (int mode = 0; mode < 4; ++mode) {
                const std::optional<std::uint64_t> seats =
                    mode < 2 ? std::nullopt : std::optional<std::uint64_t>(2 + (seed + k) % 9);
                digest.spot(drill_spot(rng, kAll[k], mode % 2 == 1, seats));
            }
        }
        // Adds the generator's next value, so an extra or missing draw is noticed even when it
        // leaves the visible spots unchanged.
        digest.plain(rng.next_u64());
    }
    EXPECT_EQ(digest.value, 0xCD6927CFF4BE9B52ull);
}
