// The cash table view and the hand record against texts typed by hand.
#include <gtest/gtest.h>

#include <limits>

#include "golden.hpp"
#include "record_fixtures.hpp"
#include "records/game_view.hpp"

namespace {

using namespace poker;

// Checks the JSON of the cash table view, its seats, the hand record and the small records they
// are made of. Large texts are compared whole with golden files, whose layout blanks golden()
// drops, and short ones are typed in place. Tests that need one special state change a fixture's
// copy and search for fragments, which often include neighbouring keys so that order is checked
// along with value.
TEST(GameViewForm, EveryOptionalPresent) {
    const std::string text = records::game_view_to_json(fixtures::full_game_view());
    EXPECT_EQ(text, golden("game_view_full.json"));
}

TEST(GameViewForm, NobodyToActAndEveryOptionalAbsentStillWritesAll28Keys) {
    const std::string text = records::game_view_to_json(fixtures::empty_game_view());
    EXPECT_EQ(text, golden("game_view_empty.json"));
    // Stated here as well as in the golden file: an absent optional keeps its key and writes null,
    // so a reader of the text finds the same keys in both states.
    EXPECT_NE(text.find(R"("to_act":null,)"), std::string::npos);
    EXPECT_NE(text.find(R"("legal":null,"recommended_action":null,)"), std::string::npos);
}

TEST(GameViewForm, WritesIntoTheCallersBuffer) {
    const std::string text = records::game_view_to_json(fixtures::full_game_view());
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    std::string appended = "prefix:";
    // The writer appends and leaves what the buffer already holds. Clearing it first would lose
    // the prefix here, and would lose the opening bracket and earlier entries when records are
    // written into a list.
    records::write_game_view(fixtures::full_game_view(), appended);
    EXPECT_EQ(appended, "prefix:" + text);
}

TEST(GameViewForm, VillainToActOnTheFlop) {
    GameView v = fixtures::empty_game_view();
    v.stage = Street::Flop;
    // Seat 3 is to act and the hero sits in seat 0, so hero_to_act must read false although to_act
    // is not null.
    v.to_act = 3;
    v.hand_complete = false;
    const std::string text = records::game_view_to_json(v);
    EXPECT_NE(text.find(R"("to_act":3,"hero_seat":0,)"), std::string::npos);
    EXPECT_NE(text.find(R"("hero_to_act":false,"hand_complete":false,)"), std::string::npos);
    EXPECT_NE(text.find(R"("postflop_opponents":0,)"), std::string::npos);
}

TEST(SeatViewForm, HeroAndReadVillain) {
    EXPECT_EQ(text_of(records::write_seat_view, fixtures::hero_seat_view()),
              golden("seat_view_hero.json"));
    EXPECT_EQ(text_of(records::write_seat_view, fixtures::villain_seat_view()),
              golden("seat_view_villain.json"));
}

TEST(SeatViewForm, VillainBeforeAnyRead) {
    // Fields not set below keep the defaults of SeatView, so the expected text pins those too: no
    // hole cards, read level None, and null for coarse_style and exploit.
    SeatView s;
    s.seat = 4;
    s.stack = 2000;
    s.status = SeatStatus::Folded;
    s.style = "Station";
    s.skill = "Weak";
    // A record that is present but all zero is written as an object of zeros with an empty
    // shown_hands list, not as null.
    s.observed = ObservedStats{};
    EXPECT_EQ(text_of(records::write_seat_view, s),
              R"({"seat":4,"stack":2000,"committed_street":0,"committed_total":0,)"
              R"("status":"Folded","hole":null,"style":"Station","skill":"Weak",)"
              R"("is_button":false,"is_hero":false,"is_to_act":false,"read_correct":false,)"
              R"("read_level":"None","coarse_style":null,"exploit":null,)"
              R"("observed":{"hands_dealt":0,"vpip":0,"pfr":0,"threebets":0,"postflop_aggr":0,)"
              R"("postflop_calls":0,"folds_to_bet":0,"showdowns":0,"shown_hands":[]}})");
    s.status = SeatStatus::AllIn;
    EXPECT_NE(text_of(records::write_seat_view, s).find(R"("status":"AllIn")"), std::string::npos);
}

TEST(HandRecordForm, StraddleRakeSeatWithoutCardsAndNegativeNet) {
    const HandRecord h = fixtures::straddle_hand_record();
    const std::string text = text_of(records::write_hand_record, h);
    EXPECT_EQ(text, golden("hand_record.json"));
    // The fragment holds the four stakes fields side by side, so their order and their integer
    // form are fixed even if the golden file is edited.
    EXPECT_NE(text.find(R"("ante":100,"straddle":true,"rake_bps":500,"rake_cap":300,)"),
              std::string::npos);
}

TEST(HandRecordForm, HistoryList) {
    std::string empty;
    // An empty list must give both brackets and no separator.
    records::write_hand_record_list({}, empty);
    EXPECT_EQ(empty, "[]");
    // The same record twice lets the expected text be built from one golden file: one comma
    // between the entries and none after the last.
    const std::vector<HandRecord> two = {fixtures::straddle_hand_record(),
                                         fixtures::straddle_hand_record()};
    std::string out;
    records::write_hand_record_list(two, out);
    const std::string one = golden("hand_record.json");
    EXPECT_EQ(out, "[" + one + "," + one + "]");
}

TEST(SmallTableRecords, WrittenTexts) {
    // The aggregate is filled by position, with the flags and amounts interleaved. Here check is
    // false and call is true, so swapping those two shows in the text.
    EXPECT_EQ(text_of(records::write_legal_actions,
                      LegalActions{0, true, false, true, 1400, true, 2800, 16800}),
              R"({"seat":0,"can_fold":true,"can_check":false,"can_call":true,)"
              R"("call_amount":1400,"can_raise":true,"min_raise_to":2800,"max_raise_to":16800})");
    EXPECT_EQ(text_of(records::write_pot, Pot{900, {0, 2}, {2}}),
              R"({"amount":900,"eligible":[0,2],"winners":[2]})");
    // A pot without winners still writes the key with an empty list.
    EXPECT_EQ(text_of(records::write_pot, Pot{900, {0, 2}, {}}),
              R"({"amount":900,"eligible":[0,2],"winners":[]})");
    EXPECT_EQ(
        text_of(records::write_action_record, ActionRecord{2, Street::Flop, Action::bet(300), 900}),
        R"({"seat":2,"stage":"Flop","action":{"kind":"Bet","to":300},"pot_after":900})");
    // A bet carries its amount under "to", as 300 above, but a fold writes the kind alone, with no
    // "to" of null or 0.
    EXPECT_EQ(
        text_of(records::write_action_record, ActionRecord{0, Street::Flop, Action::fold(), 900}),
        R"({"seat":0,"stage":"Flop","action":{"kind":"Fold"},"pot_after":900})");
}

// The tournament view writes these two entries through the same functions.
TEST(SharedViewEntries, LegalAndRecommendedAction) {
    // Both functions add a key to an object that is already open, so the lambda supplies that
    // object. It closes the writer before returning, or the text would lack its last brace.
    auto entries = [](const std::optional<LegalActions>& legal,
                      const std::optional<Action>& action) {
        std::string out;
        records::ObjectWriter o(out);
        records::write_legal_field(o, legal);
        records::write_recommended_action_field(o, action);
        o.close();
        return out;
    };
    EXPECT_EQ(entries(std::nullopt, std::nullopt), R"({"legal":null,"recommended_action":null})");
    // Calling is not possible here, yet call_amount is written as 0: the amounts do not depend on
    // their flags.
    EXPECT_EQ(entries(LegalActions{1, true, true, false, 0, true, 200, 5000}, Action::check()),
              R"({"legal":{"seat":1,"can_fold":true,"can_check":true,"can_call":false,)"
              R"("call_amount":0,"can_raise":true,"min_raise_to":200,"max_raise_to":5000},)"
              R"("recommended_action":{"kind":"Check"}})");
}

TEST(GameViewForm, NonFiniteNumbersAnywhereAreNull) {
    // The full view is needed because defence, betting and coach are dereferenced below and must
    // hold values.
    GameView v = fixtures::full_game_view();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    v.defence->hero_equity = nan;
    v.betting->value_threshold = -inf;
    v.stats.ev_bb_per_100 = inf;
    v.coach->actions[0].freq = nan;
    const std::string text = records::game_view_to_json(v);
    EXPECT_NE(text.find(R"("hero_equity":null,"should_continue":true)"), std::string::npos);
    EXPECT_NE(text.find(R"("value_threshold":null,)"), std::string::npos);
    // The closing brace in the fragment shows that this is the last key of its object, with
    // nothing written after the null.
    EXPECT_NE(text.find(R"("ev_bb_per_100":null})"), std::string::npos);
    EXPECT_NE(text.find(R"("label":"3-bet","freq":null,)"), std::string::npos);
    // These searches cover the whole text, strings included, so a fixture label containing "nan"
    // or "inf" in lower case would fail them too.
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
}

} // namespace
