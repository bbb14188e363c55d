// The coach's advice records: written texts, their places, and coach texts passed through.
#include <gtest/gtest.h>

#include <limits>

#include "golden.hpp"
#include "records/advice_records.hpp"

namespace {

using namespace poker;

// The records are filled by position, so a field moved or inserted in a struct shifts the values
// after it and shows up here as a changed text. The numbers are set by hand; the writers only copy
// them.
TEST(AdviceForms, WrittenTexts) {
    // The sample agrees with itself: equity 0.28 less pot odds 0.3 gives the margin -0.02, hence
    // should_continue is false. Whole doubles keep their fraction, as in 1250.0, while the integer
    // counts of outs have none.
    EXPECT_EQ(text_of(records::write_defence_math,
                      DefenceMath{0.75, 0.5714285714285714, 0.3, 0.3, 0.28, false, -0.02, false,
                                  0.0, false, 8, 0, 2, 1250.0}),
              R"({"bet_frac":0.75,"mdf":0.5714285714285714,"pot_odds":0.3,"alpha":0.3,)"
              R"("hero_equity":0.28,"should_continue":false,"equity_margin":-0.02,)"
              R"("raise_for_value":false,"value_raise_to_x_bet":0.0,"semi_bluff_raise":false,)"
              R"("draw_outs":8,"flush_outs":0,"tainted_outs":2,"implied_break_even":1250.0})");
    EXPECT_EQ(text_of(records::write_defence_exploit,
                      DefenceExploit{"Station", 0.6, 0.4, false, "Stations rarely bluff"}),
              R"({"style":"Station","bluffcatch_mult":0.6,"adjusted_pot_odds":0.4,)"
              R"("should_continue":false,"note":"Stations rarely bluff"})");
    // Both enumerations come out as the names of their enumerators, so renaming one changes the
    // text that readers of the JSON receive.
    EXPECT_EQ(text_of(records::write_betting_advice,
                      BettingAdvice{3, 0.61, 0.7106481481481481, 0.2, Recommendation::ThinValue,
                                    BoardTexture::Paired, 0.33, 0.19760479041916168, 0, 0, 0}),
              R"({"opponents":3,"hero_equity":0.61,"value_threshold":0.7106481481481481,)"
              R"("bluff_per_player_fold":0.2,"recommend":"ThinValue","texture":"Paired",)"
              R"("suggested_size_frac":0.33,"river_bluff_fraction":0.19760479041916168,)"
              R"("draw_outs":0,"flush_outs":0,"tainted_outs":0})");
    EXPECT_EQ(
        text_of(records::write_betting_exploit,
                BettingExploit{"Loose", 0.52, 1.0, 0.0, Recommendation::Trap, "Let them bet"}),
        R"({"style":"Loose","adjusted_value_threshold":0.52,"adjusted_size_frac":1.0,)"
        R"("bluff_freq_mult":0.0,"recommend":"Trap","note":"Let them bet"})");
    EXPECT_EQ(text_of(records::write_preflop_exploit,
                      PreflopExploit{"LAG", "Defend wider", "LAGs open light"}),
              R"({"style":"LAG","lean":"Defend wider","note":"LAGs open light"})");
    EXPECT_EQ(text_of(records::write_feedback, Feedback{false, "Too loose"}),
              R"({"ok":false,"message":"Too loose"})");
    // Only the verdict is an enumeration here. Street, position, situation and action are given as
    // texts and come out unchanged.
    EXPECT_EQ(text_of(records::write_decision_record,
                      DecisionRecord{41, "River", "BTN", "bluff-catch", "Fold", Verdict::Mistake,
                                     2.5, "Folded the best hand"}),
              R"({"hand_number":41,"street":"River","position":"BTN","situation":"bluff-catch",)"
              R"("action":"Fold","verdict":"Mistake","ev_lost_bb":2.5,)"
              R"("note":"Folded the best hand"})");
}

// The closing {} in each record is an empty list. It must appear as [], neither left out nor null,
// so a reader can go through it without a check first.
TEST(AdviceForms, EmptyListsAreWritten) {
    EXPECT_EQ(text_of(records::write_exploit_advice,
                      ExploitAdvice{"Balanced", 1.0, 1.0, 1.0, 1.0, "Play solid", {}}),
              R"({"style":"Balanced","bluffcatch_mult":1.0,"bluff_mult":1.0,)"
              R"("thin_value_mult":1.0,"steal_mult":1.0,"headline":"Play solid","tips":[]})");
    EXPECT_EQ(text_of(records::write_observed_stats, ObservedStats{3, 1, 1, 0, 0, 2, 1, 0, {}}),
              R"({"hands_dealt":3,"vpip":1,"pfr":1,"threebets":0,"postflop_aggr":0,)"
              R"("postflop_calls":2,"folds_to_bet":1,"showdowns":0,"shown_hands":[]})");
}

// The street of a decision is whatever text the coach stored, not the Street enumeration.
TEST(AdviceForms, DecisionStreetIsPlainText) {
    // The lower-case "turn" and the odd "Showdown?" would not survive a lookup by enumerator name,
    // so finding them unchanged shows that no such lookup takes place.
    for (const char* street : {"Preflop", "Flop", "turn", "Showdown?"}) {
        DecisionRecord d;
        d.street = street;
        const std::string text = text_of(records::write_decision_record, d);
        EXPECT_NE(text.find(std::string(R"("street":")") + street + "\""), std::string::npos);
        // The loop sets no verdict, so this also pins the value that a fresh DecisionRecord starts
        // with.
        EXPECT_NE(text.find(R"("verdict":"Mistake")"), std::string::npos);
    }
}

// By kStringByteClass the quote and the line feed are class 1 and need an escape, while the first
// byte of each typographic sign is class 2. The sign ⅓ is E2 85 93, for which utf8_sequence
// returns 3, and · is C2 B7, which gives 2; such valid sequences are copied as they stand.
TEST(AdviceForms, TypographicTextsPassAndQuotesAndLineFeedsAreEscaped) {
    const std::string note = "Bet ⅓ — then → give up · \"trap\"\nnext";
    const std::string text =
        text_of(records::write_preflop_exploit, PreflopExploit{"Reg", "Balanced", note});
    EXPECT_EQ(text, "{\"style\":\"Reg\",\"lean\":\"Balanced\","
                    "\"note\":\"Bet ⅓ — then → give up · \\\"trap\\\"\\nnext\"}");
}

// JSON has no notation for NaN or infinity, so writing them as numbers would make the whole reply
// unreadable to a parser.
TEST(AdviceForms, NonFiniteNumbersAreNull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    DefenceMath d;
    d.pot_odds = inf;
    d.mdf = nan;
    const std::string text = text_of(records::write_defence_math, d);
    // One search covers both fields because the writer puts mdf directly before pot_odds, whatever
    // order they were assigned in.
    EXPECT_NE(text.find(R"("mdf":null,"pot_odds":null,)"), std::string::npos);
    DefenceExploit e;
    e.adjusted_pot_odds = -inf;
    EXPECT_NE(text_of(records::write_defence_exploit, e).find(R"("adjusted_pot_odds":null)"),
              std::string::npos);
}

// Each place writes its own key and null when the record is absent.
TEST(AdviceForms, PlacesWriteKeyAndRecordOrNull) {
    // Wraps one or more field writers in an object of their own, so that the expected text is
    // complete JSON. The text is only whole after close(), which is why it is returned last.
    auto place = [](auto write) {
        std::string out;
        records::ObjectWriter o(out);
        write(o);
        o.close();
        return out;
    };
    using records::ObjectWriter;
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_defence_field(o, std::nullopt); }),
              R"({"defence":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_defence_exploit_field(o, std::nullopt); }),
              R"({"defence_exploit":null})");
    // This place and write_exploit_advice_field further down both use the key "exploit", so the
    // two cannot share one object without repeating a name.
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_icm_exploit_field(o, std::nullopt); }),
              R"({"exploit":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_betting_field(o, std::nullopt); }),
              R"({"betting":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_betting_exploit_field(o, std::nullopt); }),
              R"({"betting_exploit":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_preflop_exploit_field(o, std::nullopt); }),
              R"({"preflop_exploit":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_preflop_steal_field(o, std::nullopt); }),
              R"({"preflop_steal":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_exploit_advice_field(o, std::nullopt); }),
              R"({"exploit":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_observed_field(o, std::nullopt); }),
              R"({"observed":null})");
    EXPECT_EQ(place([](ObjectWriter& o) { records::write_feedback_field(o, std::nullopt); }),
              R"({"feedback":null})");
    // Two places in one object also show the comma between them, and that an empty list still gets
    // its key.
    EXPECT_EQ(place([](ObjectWriter& o) {
                  records::write_decisions_field(o, {});
                  records::write_recent_field(o, {});
              }),
              R"({"decisions":[],"recent":[]})");
    EXPECT_EQ(place([](ObjectWriter& o) {
                  records::write_feedback_field(o, Feedback{true, "ok"});
                  records::write_recommend_field(o, Recommendation::CheckBack);
              }),
              R"({"feedback":{"ok":true,"message":"ok"},"recommend":"CheckBack"})");
    // Here {} stands for a record of default values, not for an absent one: the expected text goes
    // on with an object where an empty optional would give null.
    const std::string base = place([](ObjectWriter& o) { records::write_base_field(o, {}); });
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix and the remaining fields are left open.
    EXPECT_EQ(base.rfind(R"({"base":{"bet_frac":0.0,)", 0), 0u);
}

} // namespace
