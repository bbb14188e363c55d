// The tournament table view and its coaching records against texts typed by hand.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "golden.hpp"
#include "records/advice_records.hpp"
#include "records/json_value.hpp"
#include "records/replies.hpp"
#include "records/tournament_view.hpp"
#include "tournament_fixtures.hpp"

namespace {

using namespace poker;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Plain substring search: a long part that spans several keys also pins their order and adjacency,
// since nothing may stand between them.
bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(TournamentViewForm, EveryOptionalPresent) {
    const std::string text = records::tournament_view_to_json(fixtures::full_tournament_view());
    EXPECT_EQ(text, golden("tournament_view_full.json"));
    // The trailing comma is part of the match, so these three keys must be consecutive and
    // followed by another key.
    EXPECT_TRUE(has(text, R"("hero_busted":false,"finish_place":12,"hands_played":58,)"));
}

TEST(TournamentViewForm, EveryOptionalAbsentStillWritesAll54Keys) {
    const std::string text = records::tournament_view_to_json(fixtures::empty_tournament_view());
    EXPECT_EQ(text, golden("tournament_view_empty.json"));
    // Runs over the text just written and the golden text of the full view, so a key dropped for
    // an absent optional, or added for a present one, breaks the count. Only top-level keys are
    // counted, not those of nested seats.
    for (const std::string& t : {text, golden("tournament_view_full.json")}) {
        const records::Value tree = records::parse_value(t);
        // ASSERT ends the test here on a null pointer, which the next line would dereference.
        ASSERT_NE(tree.object(), nullptr);
        EXPECT_EQ(tree.object()->size(), 54u);
    }
}

TEST(TournamentViewForm, NonFiniteFiguresAreNull) {
    TournamentView v = fixtures::empty_tournament_view();
    v.hero_stack_bb = kInf;
    v.hero_icm_share = kNaN;
    // Needs the empty fixture to hold at least one seat. Negative infinity covers the sign that
    // the hero's figure leaves out.
    v.seats[0].stack_bb = -kInf;
    const std::string text = records::tournament_view_to_json(v);
    // JSON has no literal for infinity or NaN, so such a figure becomes null while the finite
    // stacks beside it keep their 1500.
    EXPECT_TRUE(has(text, R"("hero_stack":1500,"hero_stack_bb":null,"avg_stack":1500,)"
                          R"("hero_icm_share":null,)"));
    EXPECT_TRUE(has(text, R"("stack":1500,"stack_bb":null,"committed_street":0,)"));
}

TEST(TournamentViewForm, WritesIntoTheCallersBuffer) {
    const TournamentView v = fixtures::full_tournament_view();
    // The buffer starts non-empty because a writer that cleared or assigned it would pass with an
    // empty one.
    std::string appended = "prefix:";
    records::write_tournament_view(v, appended);
    EXPECT_EQ(appended, "prefix:" + records::tournament_view_to_json(v));
}

TEST(TourneySeatViewForm, StackInBigBlindsAfterTheStackAndNoObservedCounts) {
    EXPECT_EQ(text_of(records::write_tourney_seat_view, fixtures::hero_tourney_seat()),
              golden("tourney_seat_hero.json"));
    const std::string villain =
        text_of(records::write_tourney_seat_view, fixtures::villain_tourney_seat());
    EXPECT_EQ(villain, golden("tourney_seat_villain.json"));
    EXPECT_FALSE(has(villain, "observed"));
    EXPECT_EQ(villain.substr(villain.size() - 3), "]}}") << "exploit is the last key";
}

TEST(IcmDefenceForm, ReadFiguresNullWhenNoReadOrNotFinite) {
    IcmDefence d = fixtures::read_icm_defence();
    d.exploit.reset();
    d.read_icm_pot_odds.reset();
    d.read_icm_should_continue.reset();
    // The base goes through its own writer, so the check below is about nesting and key order and
    // does not repeat the base's fields.
    const std::string base = text_of(records::write_defence_math, d.base);
    EXPECT_EQ(text_of(records::write_icm_defence, d),
              R"({"base":)" + base +
                  R"(,"bubble_factor":1.35,"icm_pot_odds":0.31,"icm_should_continue":true,)"
                  R"("exploit":null,"read_icm_pot_odds":null,"read_icm_should_continue":null})");
    // A present NaN gives the same null as an absent figure, while the flag beside it still comes
    // out as true: each is written on its own.
    d.read_icm_pot_odds = kNaN;
    d.read_icm_should_continue = true;
    EXPECT_TRUE(has(text_of(records::write_icm_defence, d),
                    R"("read_icm_pot_odds":null,"read_icm_should_continue":true})"));
}

TEST(IcmDefenceForm, BaseIsAlwaysAWholeObject) {
    const std::string text = text_of(records::write_icm_defence, IcmDefence{});
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // starts with this part.
    EXPECT_EQ(text.rfind(R"({"base":{"bet_frac":0.0,"mdf":0.0,)", 0), 0u);
    EXPECT_TRUE(has(text, R"("implied_break_even":0.0},"bubble_factor":1.0,)"));
}

TEST(PushFoldHintForm, AdvisedActionsAsWritten) {
    PushFoldHint h;
    h.headline = "SB vs BB · 6.0 BB eff";
    h.threshold_pct = kNaN;
    for (const char* action : {"Jam all-in", "Call the jam", "Re-steal jam", "Check", "Fold"}) {
        h.action = action;
        EXPECT_EQ(text_of(records::write_push_fold_hint, h),
                  std::string(R"({"headline":"SB vs BB · 6.0 BB eff","action":")") + action +
                      R"(","threshold_pct":null,"nash_pct":0.0,"hand_pct":0.0,)"
                      R"("in_range":false,"bubble_factor":1.0,"note":""})");
    }
}

TEST(BettingIcmAdviceForm, FiveKeys) {
    // The values are filled in by position and all differ, so swapping two numeric fields in the
    // struct or the writer changes the text.
    EXPECT_EQ(text_of(records::write_betting_icm_advice,
                      BettingIcmAdvice{2.25, 0.33, 0.7, 0.0, "Check back thin value"}),
              R"({"bubble_factor":2.25,"icm_size_frac":0.33,"icm_value_threshold":0.7,)"
              R"("bluff_keep":0.0,"note":"Check back thin value"})");
}

TEST(TourneyStepReply, ActedAndTheViewAsTheViewWriterWritesIt) {
    for (bool acted : {false, true}) {
        const records::StepReply<TournamentView> reply{acted, fixtures::empty_tournament_view()};
        // The view's golden text is embedded unchanged; the last brace closes the reply around it.
        EXPECT_EQ(records::tourney_step_reply_to_json(reply),
                  std::string(acted ? R"({"acted":true,"view":)" : R"({"acted":false,"view":)") +
                      golden("tournament_view_empty.json") + "}");
    }
}

} // namespace
