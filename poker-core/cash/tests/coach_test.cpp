// The hero's action through the coach: noting, refusals, grading, recording, repeatability.
#include "poker/cash/coach.hpp"
#include "poker/cash/ranges.hpp"
#include "poker/cash/session.hpp"
#include "poker/engine/format.hpp"

#include "coach_internal.hpp"

#include "testutil/cards.hpp"
#include "testutil/lab_hands.hpp"
#include "testutil/sessions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace poker {
namespace {

using testutil::parse_cards;
using testutil::parse_hole;

// Heads-up lab, blinds 50/100: the hero in seat 0 on the button (he acts first preflop, last
// after the flop).
Session heads_up(std::uint32_t rake_bps = 0, Chips rake_cap = 0) {
    TableConfig c;
    c.num_seats = 2;
    c.small_blind = 50;
    c.big_blind = 100;
    c.starting_stack = 10000;
    c.rake_bps = rake_bps;
    c.rake_cap = rake_cap;
    LabDeal d{{parse_hole("Ah Qh"), parse_hole("Kc 9d")}, parse_cards("Qd 7h 2c 5s 8d")};
    return std::get<Session>(
        start_lab_hand(c, 0, 0, std::vector<Chips>{10000, 10000}, d, Rng::from_u64(4)));
}

void act(Session& s, Action a) {
    ASSERT_TRUE(s.game.to_act);
    ASSERT_FALSE(seat_action(s, *s.game.to_act, a));
}

// The hero opens to 300 and the big blind calls: a flop pot of 600.
Session on_the_flop(std::uint32_t rake_bps = 0) {
    Session s = heads_up(rake_bps);
    act(s, Action::raise(300));
    act(s, Action::call());
    return s;
}

TEST(Coach, StickiestOpponentIsTheLowestFoldBiasFirstOnTies) {
    Session s = heads_up();
    s.profiles.resize(5);
    struct Row {
        std::vector<std::size_t> seats;
        std::array<double, 5> fold_bias;
        std::size_t stickiest;
    };
    const Row rows[] = {
        {{1, 2, 3}, {0.5, 0.62, 0.28, 0.40, 0.5}, 2},
        {{1, 2, 3}, {0.5, 0.40, 0.40, 0.50, 0.5}, 1}, // a tie: the earlier seat
        {{3, 1}, {0.5, 0.40, 0.50, 0.40, 0.5}, 3},    // earlier in the list, not in seat order
        {{4}, {0.5, 0.1, 0.1, 0.1, 0.9}, 4},
    };
    for (const Row& r : rows) {
        for (std::size_t i = 0; i < 5; ++i) s.profiles[i].fold_bias = r.fold_bias[i];
        EXPECT_EQ(stickiest_opponent(r.seats, s), r.stickiest);
    }
}

TEST(Coach, NotYourTurnNotesNothing) {
    Session s = on_the_flop();
    ASSERT_EQ(s.game.to_act, 1u);
    const SessionStats before = s.stats;
    EXPECT_EQ(coach_hero_action(s, Action::check()), ActionError::NotYourTurn);
    EXPECT_EQ(s.stats, before);
}

TEST(Coach, RefusedRaiseChangesNothing) {
    Session s = heads_up();
    const SessionStats stats = s.stats;
    const auto history = s.game.history.size();
    EXPECT_EQ(coach_hero_action(s, Action::raise(120)), ActionError::RaiseTooSmall);
    EXPECT_EQ(s.stats, stats);
    EXPECT_FALSE(s.feedback);
    EXPECT_EQ(s.game.history.size(), history);
    EXPECT_EQ(s.game.to_act, 0u);
}

TEST(Coach, PreflopDecisionSetsFeedbackAndTalliesTheMix) {
    Session s = heads_up();
    ASSERT_FALSE(coach_hero_action(s, Action::raise(300)));
    ASSERT_TRUE(s.feedback);
    ASSERT_EQ(s.stats.decisions, 1u);
    const DecisionRecord& d = s.stats.recent.back();
    EXPECT_EQ(d.street, "Preflop");
    EXPECT_EQ(d.position, "BTN");
    EXPECT_EQ(d.situation, "open / RFI");
    EXPECT_EQ(d.action, "Raise 300");
    EXPECT_EQ(d.note, s.feedback->message);
    EXPECT_EQ(d.hand_number, 1u);
    EXPECT_EQ(s.stats.freq.size(), 4u) << "one entry per category of the situation";
    std::uint64_t chosen = 0;
    for (const auto& [key, tally] : s.stats.freq) {
        EXPECT_EQ(tally.n, 1u);
        chosen += tally.actual;
    }
    EXPECT_EQ(chosen, 1u);
}

TEST(Coach, CheckIsInRangeAndAFreeFoldIsNotGraded) {
    Session s = on_the_flop();
    act(s, Action::check());
    const std::uint64_t before = s.stats.decisions;
    ASSERT_FALSE(coach_hero_action(s, Action::check()));
    ASSERT_EQ(s.stats.decisions, before + 1);
    const DecisionRecord& d = s.stats.recent.back();
    EXPECT_EQ(d.street, "Flop");
    EXPECT_EQ(d.situation, "check");
    EXPECT_EQ(d.verdict, Verdict::InRange);
    EXPECT_EQ(d.ev_lost_bb, 0.0);
    EXPECT_EQ(d.note, "Check");
    EXPECT_TRUE(s.stats.mdf.empty());

    act(s, Action::check()); // the turn: the big blind checks to the hero
    const auto feedback = s.feedback;
    ASSERT_FALSE(coach_hero_action(s, Action::fold()));
    EXPECT_EQ(s.stats.decisions, before + 1) << "folding with nothing to call";
    EXPECT_EQ(s.game.street, Street::Complete);
    EXPECT_EQ(s.feedback, feedback) << "postflop decisions leave the feedback";
    EXPECT_EQ(s.hand_records.size(), 1u);
}

TEST(Coach, MdfBucketsByTheRakedPot) {
    struct Case {
        std::uint32_t rake_bps;
        Chips bet;
        std::string bucket;
        double required;
    };
    // Into 600: a third of it; the whole of it; with 5% rake the rest is 570.
    const Case cases[] = {
        {0, 200, "Flop · vs ≤⅓-pot bet", 0.75},
        {0, 600, "Flop · vs ⅔–1×-pot bet", 0.5},
        {500, 190, "Flop · vs ≤⅓-pot bet", 0.75},
        {500, 570, "Flop · vs ⅔–1×-pot bet", 0.5},
        {500, 200, "Flop · vs ⅓–⅔-pot bet", 1 / (1 + 200.0 / 570)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bucket);
        Session s = on_the_flop(c.rake_bps);
        act(s, Action::bet(c.bet));
        ASSERT_FALSE(coach_hero_action(s, Action::call()));
        ASSERT_EQ(s.stats.mdf.size(), 1u);
        const auto& [key, tally] = *s.stats.mdf.begin();
        EXPECT_EQ(key, c.bucket);
        EXPECT_EQ(tally.faced, 1u);
        EXPECT_EQ(tally.continued, 1u);
        EXPECT_NEAR(tally.required_sum, c.required, 1e-12);
        EXPECT_EQ(s.stats.recent.back().situation, "call vs bet");
    }
    // A fold faces the bet too, without continuing.
    Session s = on_the_flop();
    act(s, Action::bet(600));
    ASSERT_FALSE(coach_hero_action(s, Action::fold()));
    EXPECT_EQ(s.stats.mdf.begin()->second.continued, 0u);
    EXPECT_EQ(s.stats.recent.back().situation, "fold vs bet");
}

TEST(Coach, SameSpotSameGrade) {
    Session s = on_the_flop();
    act(s, Action::bet(400));
    Session twin = s;
    twin.rng = Rng::from_u64(999); // the session's own generator plays no part
    ASSERT_FALSE(coach_hero_action(s, Action::call()));
    ASSERT_FALSE(coach_hero_action(twin, Action::call()));
    EXPECT_EQ(s.stats.recent.back(), twin.stats.recent.back());
    EXPECT_EQ(s.stats.recent.back().note.substr(0, 10), "Call with ");
}

TEST(Coach, VillainAggressorIsNotedForTheStatistics) {
    Session s = on_the_flop();
    act(s, Action::bet(400));
    ASSERT_FALSE(coach_hero_action(s, Action::call()));
    EXPECT_EQ(s.villain_style, s.profiles[1].style);
    EXPECT_EQ(s.villain_skill, s.profiles[1].skill);
    const auto& row = s.stats.by_style[static_cast<std::size_t>(s.profiles[1].style)];
    // The open counts too: the small blind faced the big blind's forced bet.
    EXPECT_EQ(row.decisions, 2u);
}

TEST(Coach, ReadOnTheBettorPricesTheCall) {
    Session s = on_the_flop();
    s.read_levels[1] = ReadLevel::Full;
    act(s, Action::bet(300));
    // Facing 300 into 600: 300 / (600 + 600) before the read.
    const double read = seat_defence_exploit(s, 1, 0.25, 0.0, 3).adjusted_pot_odds;
    ASSERT_NE(read, 0.25) << "the read must move the price for this test to show it";
    ASSERT_FALSE(coach_hero_action(s, Action::call()));
    const std::string& note = s.stats.recent.back().note;
    EXPECT_NE(note.find("(needed " + format_fixed(read * 100, 0) + "%)"), std::string::npos)
        << note;
    const double required = std::clamp(1 / 1.5 * 0.25 / read, 0.02, 0.98);
    EXPECT_NEAR(s.stats.mdf.begin()->second.required_sum, required, 1e-12);
}

// ---- The read-based value threshold --------------------------------------------------------

// The equity a bet in this spot is graded with: against the villain ranges, 2000 rounds from
// the bet generator of the hand number, the board and the decisions recorded so far.
double bet_equity(const Session& s) {
    const Game& g = s.game;
    const std::vector<ClassRange> ranges = collect_villain_ranges(range_context(g, s.hero_seat));
    Rng rng =
        Rng::from_u64(coach_spot_seeds(s.hand_number, g.board.size(), 0, s.stats.decisions).bet);
    return equity_vs_ranges(*g.seats[s.hero_seat].hole, g.board, ranges, 2000, rng);
}

struct ThresholdCase {
    std::string name;
    std::size_t seats;
    std::string_view holes;  // the hero's first, in seat 0 on the button
    std::string_view script; // up to the hero's river decision, checked to
    Style read_style;        // of seat 1, the only read opponent
    double lo, hi;           // a window of the graded equity
    bool value;
};

TEST(Coach, ReadValueThresholdIsHeldBetween045And088) {
    // A bet is graded a value bet from value_threshold(opponents) / thin_value_mult of the read
    // opponent, held within 0.45 and 0.88. Heads-up a read Station would lower 0.55 to 0.3333,
    // so the bet needs 0.45; against four opponents a read Nit would raise 0.655324 to 0.936177,
    // so the bet needs only 0.88. Each row finds a hand number whose bet equity (the oracle)
    // lies in its window, on a river every villain checks.
    // clang-format off
    const ThresholdCase cases[] = {
        {"Station, just below 0.45", 2, "Kh3d Kc7d", "r300 c k k k k k", Style::Station, 0.4475, 0.45, false},
        {"Station, 0.45 and just above", 2, "Kh3d Kc7d", "r300 c k k k k k", Style::Station, 0.45, 0.4525, true},
        {"Nit, just below 0.88", 5, "QhQd Kc7d 9c6c JcTc 4d6d", "c c c c k k k k k k k k k k k k k k k", Style::Nit, 0.8775, 0.88, false},
        {"Nit, 0.88 and above", 5, "QhQd Kc7d 9c6c JcTc 4d6d", "c c c c k k k k k k k k k k k k k k k", Style::Nit, 0.88, 0.8825, true},
    };
    // clang-format on
    for (const ThresholdCase& c : cases) {
        const std::vector<Chips> stacks(c.seats, 10000);
        Session base =
            testutil::lab_hand(testutil::cash_table(c.seats), 0, 0, stacks, c.holes, "Qs8h2d5c3s");
        testutil::play(base, c.script);
        ASSERT_EQ(base.game.to_act, 0u) << c.name;
        ASSERT_EQ(base.game.board.size(), 5u) << c.name;
        base.profiles[1].style = c.read_style;
        base.read_levels[1] = ReadLevel::Full;
        bool found = false;
        for (std::uint64_t hand = 1; hand <= 400 && !found; ++hand) {
            Session s = base;
            s.hand_number = hand;
            const double e = bet_equity(s);
            if (e < c.lo || e >= c.hi) continue;
            found = true;
            ASSERT_FALSE(coach_hero_action(s, Action::bet(300)));
            const DecisionRecord& r = s.stats.recent.back();
            EXPECT_EQ(r.note, c.value
                                  ? "Value bet / raise — " + format_fixed(e * 100, 0) + "% equity"
                                  : "Bluff / aggression")
                << c.name << ", equity " << e << ", hand " << hand;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

TEST(Coach, TheSolversAnswerForTheDecisionGradesEveryAction) {
    // Top pair facing a pot-sized bet: the quick estimate calls a fold a mistake.
    Session base = on_the_flop();
    act(base, Action::bet(600));
    Session quick = base;
    ASSERT_FALSE(coach_hero_action(quick, Action::fold()));
    ASSERT_EQ(quick.stats.recent.back().verdict, Verdict::Mistake);

    SolverAnswer solved{base.hand_number,
                        Street::Flop,
                        base.game.history.size(),
                        {{"Fold", 0.7, 0.0}, {"Call", 0.3, -120.0}}};
    struct Case {
        const char* name;
        SolverAnswer answer;
        Action action;
        std::optional<Verdict> verdict; // none: whatever the quick estimate gives
        std::string note;               // "" for the quick estimate's
    };
    SolverAnswer later = solved;
    later.actions_before += 1;
    SolverAnswer next_hand = solved;
    next_hand.hand_number += 1;
    SolverAnswer turn = solved;
    turn.street = Street::Turn;
    const Case cases[] = {
        {"most frequent", solved, Action::fold(), Verdict::Optimal, "Solver: Fold 70% · 0.0bb"},
        {"in range", solved, Action::call(), Verdict::InRange, "Solver: Call 30% · −1.2bb"},
        // No raise row: played 0%, and the estimate prices no raise.
        {"not played", solved, Action::raise(2400), Verdict::Mistake,
         "Solver: Raise 2400 0% — plays Fold 70%"},
        {"a later action's", later, Action::fold(), Verdict::Mistake, ""},
        {"another hand's", next_hand, Action::fold(), Verdict::Mistake, ""},
        {"another street's", turn, Action::fold(), Verdict::Mistake, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s = base;
        Session plain = base;
        ASSERT_FALSE(coach_hero_action(s, c.action, &c.answer));
        ASSERT_FALSE(coach_hero_action(plain, c.action));
        const DecisionRecord& r = s.stats.recent.back();
        if (c.verdict) {
            EXPECT_EQ(r.verdict, *c.verdict);
        }
        if (c.note.empty()) {
            EXPECT_EQ(r, plain.stats.recent.back());
            continue;
        }
        EXPECT_EQ(r.note, c.note);
        EXPECT_EQ(r.ev_lost_bb, 0.0);
        EXPECT_EQ(r.street, "Flop");
        // The rest of the grade's bookkeeping is the quick estimate's.
        EXPECT_EQ(r.situation, plain.stats.recent.back().situation);
        EXPECT_EQ(s.stats.mdf, plain.stats.mdf);
    }
}

} // namespace
} // namespace poker
