// The tournament history files: texts typed by hand, round trips, the array-form lengths, widths
// and required keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "golden.hpp"
#include "records/tournament_history.hpp"

namespace {

using poker::TournamentSummary;
using records::JsonError;
using records::TournamentRecord;
using records::TourneyOverflow;

TournamentSummary full_summary() {
    TournamentSummary s;
    s.field_size = 180;
    s.paid_places = 27;
    s.finish_place = 4;
    s.completed = true;
    s.in_the_money = true;
    s.prize_fraction = 0.0725;
    s.cash_buyins = 13.05;
    s.roi_pct = 1205.0;
    s.finish_pct = 98.32402234636872;
    s.hands_played = 412;
    s.levels_reached = 14;
    s.start_stack_bb = 75.0;
    s.peak_stack_bb = 61.5;
    s.final_stack_bb = 0.0;
    s.pf_decisions = 160;
    s.pf_accuracy = 83.75;
    // The five rows add up to the totals below: 185 decisions, 21 mistakes and 21.25 lost. (185 -
    // 21) / 185 gives the 88.648... of decision_accuracy, and the regime rows add up to the same
    // three totals. Change a row and the totals need changing too.
    s.leaks = {{"Push/fold", 40, 6, 9.5},
               {"Preflop open", 70, 4, 2.0},
               {"Preflop defense", 30, 7, 5.25},
               {"Postflop call/fold", 25, 3, 4.0},
               {"Postflop bet", 20, 1, 0.5}};
    s.biggest_leak = "Push/fold";
    s.decisions_graded = 185;
    s.decision_accuracy = 88.64864864864865;
    s.ev_lost_bb = 21.25;
    s.regime_stats = {{"Off the bubble", 120, 10, 11.0},
                      {"Bubble pressure", 40, 8, 7.25},
                      {"Pay-jump / high ICM", 25, 3, 3.0}};
    s.by_style = {{"LAG", 30, 80.0, 3.5, 90, -4000, -22.2}};
    // The smallest i64 tests the integer path at its limit, where the magnitude alone would not
    // fit a positive i64.
    s.by_skill = {{"Elite", 10, 70.0, 2.0, 40, std::numeric_limits<std::int64_t>::min(), 0.0}};
    s.by_position = {{"BB", 44, 75.0, 6.0, 46, 1500, 16.3}};
    s.freq = {{"Facing a raise", "call", 9, 2.5, 3, 1.75}};
    s.mdf = {{"Turn · vs ½-pot bet", 5, 2, 3.33, 0.8}};
    s.allin = {3, 4210.5, 9000.0};
    s.difficulty = "Hard";
    return s;
}

std::vector<TournamentRecord> full_list() {
    // Starts from the full summary and empties some parts, so by_skill, by_position, freq and mdf
    // still hold rows in the second record. Its ts_ms is the largest u64, beyond what a signed
    // 64-bit value can take.
    TournamentSummary bare = full_summary();
    bare.leaks.clear();
    bare.regime_stats.clear();
    bare.by_style.clear();
    bare.biggest_leak.reset();
    bare.difficulty = "";
    return {{1765843200000, 1765843200000, "Sunday 180 — 4th", "Jam ⅔ wider", full_summary()},
            {0, std::numeric_limits<std::uint64_t>::max(), std::nullopt, "", bare}};
}

template <class Read>
std::string failure(Read read, const std::string& text) {
    try {
        read(text);
    } catch (const JsonError& e) {
        const std::string m = e.what();
        return m.substr(0, m.find(" at line "));
    }
    return "read";
}

// Goes through the list reader, so even a fault deep inside a summary has to come out as the
// failure of the whole file.
std::string list_failure(const std::string& text) {
    return failure(records::tournament_history_from_json, text);
}

// The first `n` values of the full summary in array form.
std::string summary_values(std::size_t n) {
    std::string all;
    records::write_tournament_summary(full_summary(), all);
    // Read the object, write its values back as an array through the list of keys.
    static const char* const kValues[] = {"180",
                                          "27",
                                          "4",
                                          "true",
                                          "false",
                                          "true",
                                          "0.0725",
                                          "13.05",
                                          "1205.0",
                                          "98.3",
                                          "412",
                                          "14",
                                          "75.0",
                                          "61.5",
                                          "0.0",
                                          "160",
                                          "83.75",
                                          "[]",
                                          "null",
                                          "185",
                                          "88.6",
                                          "21.25",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[]",
                                          "[3,4210.5,9000]",
                                          "\"Hard\""};
    // The values stand in the order of the summary's keys, and n may be at most 30, the length of
    // the table. The comma goes before each value but the first, so 3 gives [180,27,4] and 0 gives
    // [].
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0) out += ',';
        out += kValues[i];
    }
    return out + "]";
}

std::string record_with(const std::string& summary) {
    return R"([{"ts_ms":9,"summary":)" + summary + "}]";
}

TourneyOverflow golden_overflow() {
    // The four dist_ counts add up to the completed tournaments, 1 + 2 + 0 + 3 = 6, with the
    // seventh tournament not completed.
    TourneyOverflow a;
    a.tournaments = 7;
    a.completed = 6;
    a.wins = 1;
    a.itm = 2;
    a.final_tables = 3;
    a.deep_runs = 2;
    a.dist_won = 1;
    a.dist_ft = 2;
    a.dist_itm = 0;
    a.dist_bust = 3;
    a.cash_buyins_sum = 21.5;
    a.finish_place_pct_sum = 211.25;
    a.hands_played = 2400;
    a.pf_decisions = 700;
    a.pf_correct = 588.5;
    a.decisions_graded = 900;
    a.acc_weighted = 79650.0;
    a.ev_lost_bb = 88.0;
    a.leaks = {{"Push/fold", 40, 6, 9.5}, {"Preflop open", 70, 4, 2.0}};
    a.regime_stats = {{"Off the bubble", 120, 10, 11.0}};
    // by_skill is left unset between these rows, so the golden aggregate shows an empty list
    // there.
    a.by_style = {{"Nit", 12, 1020.0, 1.5, 30, 4.25}};
    a.by_position = {{"CO", 50, 4000.0, 3.0, 80, -2.5}};
    // Borrowed from full_summary(), so changing those two rows changes the texts of both golden
    // files, the history and the aggregate.
    a.freq = full_summary().freq;
    a.mdf = full_summary().mdf;
    return a;
}

TEST(TournamentHistory, FullListRoundTrips) {
    const auto list = full_list();
    const std::string text = records::tournament_history_to_json(list);
    const auto back = records::tournament_history_from_json(text);
    EXPECT_EQ(back, list);
    EXPECT_EQ(records::tournament_history_to_json(back), text);
    // Both searches are met by the second record, which has no biggest leak and an empty note; the
    // absent value must be written as null and the empty text as "".
    EXPECT_NE(text.find(R"("biggest_leak":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("notes":"")"), std::string::npos);
    EXPECT_EQ(records::tournament_history_to_json({}), "[]");
}

TEST(TournamentHistory, ArrayFormLengths) {
    struct Case {
        std::size_t values;
        std::string_view expected;
    };
    const std::string_view e = "expected struct TournamentSummary with 30 elements";
    // The number reported is the index of the first missing value that is required. With 22 values
    // that is regime_stats at index 22. With 23 or 25 the lists from by_style to mdf, indices 23
    // to 27, are filled in as empty, and the reader stops only at allin, index 28. With 29 just
    // the difficulty is missing.
    const std::vector<Case> cases = {
        {30, "read"},
        {29, "invalid length 29, "},
        {28, "invalid length 28, "},
        {25, "invalid length 28, "},
        {23, "invalid length 28, "},
        {22, "invalid length 22, "},
        {3, "invalid length 3, "},
    };
    for (const Case& c : cases) {
        const std::string expected =
            c.expected == "read" ? std::string("read") : std::string(c.expected) + std::string(e);
        EXPECT_EQ(list_failure(record_with(summary_values(c.values))), expected) << c.values;
    }
    const std::string s = summary_values(30);
    EXPECT_EQ(list_failure("[[1,9,null,null," + s + "]]"), "read");
    // A missing id is accepted, so "[]" fails at ts_ms, index 1, just as "[1]" does.
    for (std::string_view short_record : {"[]", "[1]"}) {
        EXPECT_EQ(list_failure("[" + std::string(short_record) + "]"),
                  "invalid length 1, expected struct TournamentRecord with 5 elements");
    }
    // Name and notes may be missing too, so two, three or four values all fail at the summary,
    // index 4.
    for (std::string_view short_record : {"[1,9]", "[1,9,null]", "[1,9,null,\"n\"]"}) {
        EXPECT_EQ(list_failure("[" + std::string(short_record) + "]"),
                  "invalid length 4, expected struct TournamentRecord with 5 elements");
    }
}

TEST(TournamentHistory, ObjectFormRules) {
    std::string text;
    records::write_tournament_summary(full_summary(), text);
    // Cuts one key with its value out of the written object. The key is searched with the comma
    // before it, so it cannot be the first key of the object.
    auto without = [&](std::string_view key) {
        std::string s = text;
        const std::size_t at = s.find(std::string(",\"") + std::string(key) + "\":");
        // A list ends at its closing bracket, anything else at the next key.
        const bool list = s[at + key.size() + 4] == '[';
        // For a list the + 1 steps over the bracket and keeps the comma, which then joins the
        // neighbours. The other search starts at at + 2 to get past the key's own comma and quote.
        const std::size_t end = list ? s.find("],\"", at) + 1 : s.find(",\"", at + 2);
        s.erase(at, end - at);
        return s;
    };
    // The object form follows the array form: by_style may be missing from both and reads as
    // empty, while regime_stats is required in both.
    EXPECT_EQ(list_failure(record_with(without("biggest_leak"))), "read");
    EXPECT_EQ(list_failure(record_with(without("by_style"))), "read");
    EXPECT_EQ(list_failure(record_with(without("allin"))), "missing field `allin`");
    EXPECT_EQ(list_failure(record_with(without("regime_stats"))), "missing field `regime_stats`");
    // The summary's counts are u32, the aggregate's sums u64.
    std::string wide = text;
    // 18 is the length of "hands_played":412 with its quotes, and 16 below that of
    // "hands_played":0. The new number is 2^32, one more than a u32 can hold; being an integer of
    // the wrong size, it is an invalid value, not an invalid type.
    wide.replace(wide.find("\"hands_played\":412"), 18, "\"hands_played\":4294967296");
    EXPECT_EQ(list_failure(record_with(wide)), "invalid value: integer `4294967296`, expected u32");
    std::string aggregate = records::tourney_overflow_to_json(TourneyOverflow{});
    aggregate.replace(aggregate.find("\"hands_played\":0"), 16, "\"hands_played\":4294967296");
    EXPECT_EQ(records::tourney_overflow_from_json(aggregate).hands_played, 4294967296u);
    auto read_overflow = [](const std::string& t) {
        return records::tourney_overflow_from_json(t);
    };
    EXPECT_EQ(failure(read_overflow, "[]"),
              "invalid length 0, expected struct TourneyOverflow with 25 elements");
    EXPECT_EQ(failure(read_overflow, ""), "end of input");
    // The summary is missing here as well, but the repeated key is reported first, as soon as it
    // is met.
    EXPECT_EQ(list_failure(R"([{"ts_ms":9,"ts_ms":9}])"), "duplicate field `ts_ms`");
    EXPECT_EQ(list_failure("[]x"), "trailing characters");
    EXPECT_EQ(list_failure("{}"), "invalid type: map, expected a sequence");
}

TEST(TournamentHistory, AggregateRoundTrips) {
    TourneyOverflow a = golden_overflow();
    // Fills what the golden aggregate leaves short: all five leak rows, all three regimes and a
    // by_skill row with a negative loss and the largest finite double.
    a.leaks = full_summary().leaks;
    a.regime_stats = full_summary().regime_stats;
    a.by_skill = {{"Weak", 3, 300.0, -0.5, 9, std::numeric_limits<double>::max()}};
    const std::string text = records::tourney_overflow_to_json(a);
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // with these keys in this order.
    EXPECT_EQ(text.rfind(R"({"tournaments":7,"completed":6,"wins":1,"itm":2,"final_tables":3,)", 0),
              0u);
    EXPECT_EQ(records::tourney_overflow_from_json(text), a);
    EXPECT_EQ(records::tourney_overflow_to_json(records::tourney_overflow_from_json(text)), text);
}

TEST(TournamentHistory, GoldenFileReadsAndWritesBack) {
    const std::string text = golden("tournament_history.json");
    const auto list = records::tournament_history_from_json(text);
    EXPECT_EQ(list, full_list());
    // Writes the fixture, not the list just read, so that a reading fault cannot hide a writing
    // fault.
    EXPECT_EQ(records::tournament_history_to_json(full_list()), text);
    std::string out;
    records::write_tournament_record_list(full_list(), out);
    EXPECT_EQ(out, text);
}

TEST(TournamentHistory, GoldenAggregateReadsAndWritesBack) {
    const std::string text = golden("tournament_lifetime_overflow.json");
    EXPECT_EQ(records::tourney_overflow_from_json(text), golden_overflow());
    EXPECT_EQ(records::tourney_overflow_to_json(golden_overflow()), text);
}

TEST(TournamentHistory, ReordersBlanksUnknownKeysAndArrayRowsReadTheSame) {
    // The second golden record: keys out of order, blanks and line breaks between tokens,
    // unknown keys with nested values, every row and the all-in record in array form, and
    // "biggest_leak" left out of the object.
    const std::string text =
        " \n[\t{ \"summary\" : {\"difficulty\":\"\",\"allin\":[3,4210.5,9000],\r\n"
        "\"mdf\":[[\"Turn · vs ½-pot bet\",5,2,3.33,0.8]],\"freq\":[[\"Facing a raise\","
        "\"call\",9,2.5,3,1.75]],\"by_position\":[[\"BB\",44,75,6,46,1500,16.3]],\"by_skill\":"
        "[[\"Elite\",10,70,2,40,-9223372036854775808,0]],\"by_style\":[],\"regime_stats\":[],"
        "\"ev_lost_bb\":21.25,\"decision_accuracy\":88.64864864864865,\"decisions_graded\":185,"
        "\"leaks\" :[ ],\"pf_accuracy\":83.75,\"pf_decisions\":160,\"final_stack_bb\":0,"
        "\"peak_stack_bb\":61.5,\"start_stack_bb\":75,\"levels_reached\":14,\"hands_played\":412,"
        "\"finish_pct\":98.32402234636872,\"roi_pct\":1205,\"cash_buyins\":13.05,"
        "\"prize_fraction\":0.0725,\"in_the_money\":true,\"won\":false,\"completed\":true,"
        "\"finish_place\":4,\"paid_places\":27,\"field_size\":180,\"seen\":{\"x\":[null,[1]]}},"
        "\"notes\":\"\",\"ts_ms\":18446744073709551615,\"flag\":true,\"id\":0}\n]\n";
    const auto list = records::tournament_history_from_json(text);
    ASSERT_EQ(list.size(), 1u);
    // The equality also covers the integer limits: -9223372036854775808 and 18446744073709551615
    // must arrive exactly, and the whole numbers typed for doubles, such as 1205 and 75, must
    // equal their fractional spelling.
    EXPECT_EQ(list[0], full_list()[1]);
}

TEST(TournamentHistory, EdgeCases) {
    std::string summary;
    records::write_tournament_summary(full_summary(), summary);
    struct Case {
        std::string text;
        std::string_view expected;
    };
    // The altered cases each patch a fresh copy of the valid summary, and every replace length
    // must equal the text it removes: 19 for "levels_reached":14, 12 for "mistakes":6, 26 for the
    // biggest leak, 69 for the whole object of the first leak row. A wrong length leaves scraps
    // behind and changes the message. 3.0 is the wrong type for a count even though it is whole,
    // while -1 is an integer and so an invalid value.
    const std::vector<Case> cases = {
        {record_with(summary), "read"},
        {R"([{"summary":)" + summary + "}]", "missing field `ts_ms`"},
        {R"([{"id":null,"ts_ms":5,"summary":)" + summary + "}]",
         "invalid type: null, expected u64"},
        {R"([{"name":"a","name":"b","ts_ms":5,"summary":)" + summary + "}]",
         "duplicate field `name`"},
        {R"([{"ts_ms":5,"notes":null,"name":null,"summary":)" + summary + "}]", "read"},
        {record_with(std::string(summary).replace(summary.find("\"levels_reached\":14"), 19,
                                                  "\"levels_reached\":3.0")),
         "invalid type: floating point `3.0`, expected u32"},
        {record_with(
             std::string(summary).replace(summary.find("\"mistakes\":6"), 12, "\"mistakes\":-1")),
         "invalid value: integer `-1`, expected u32"},
        {record_with(std::string(summary).replace(summary.find(R"({"category":"Push/fold")"), 69,
                                                  R"(["Push/fold",40,6])")),
         "invalid length 3, expected struct TourneyLeakRow with 4 elements"},
        {record_with(std::string(summary).replace(summary.find("\"biggest_leak\":\"Push/fold\""),
                                                  26, "\"biggest_leak\":7")),
         "invalid type: integer `7`, expected a string"},
        {"[ \t\r\n]", "read"},
        {"[]x", "trailing characters"},
        {"", "end of input"},
        {"\xEF\xBB\xBF[]", "expected value"},
    };
    for (const Case& c : cases) EXPECT_EQ(list_failure(c.text), c.expected) << c.text;
}

TEST(TournamentHistory, AggregateEdgeCases) {
    const std::string text = golden("tournament_lifetime_overflow.json");
    auto read = [](const std::string& t) { return records::tourney_overflow_from_json(t); };
    // Meant for lists that have another key after them: the cut ends at the first bracket followed
    // by a comma and a quote. mdf is the last key and has no such ending, so it is cut separately
    // below, up to the closing brace.
    auto without = [&](std::string_view key) {
        std::string s = text;
        const std::size_t at = s.find(std::string(",\"") + std::string(key) + "\":");
        const std::size_t end = s.find("],\"", at) + 1;
        s.erase(at, end - at);
        return s;
    };
    EXPECT_EQ(failure(read, without("leaks")), "missing field `leaks`");
    // by_skill is an empty list in the golden text, and leaving it out is still an error: the
    // aggregate does not fill in missing lists, whereas a summary does so for by_style.
    EXPECT_EQ(failure(read, without("by_skill")), "missing field `by_skill`");
    std::string no_mdf = text;
    no_mdf.erase(no_mdf.find(R"(,"mdf")"), no_mdf.size() - no_mdf.find(R"(,"mdf")") - 1);
    EXPECT_EQ(failure(read, no_mdf), "missing field `mdf`");
    std::string fractional = text;
    // The 8 covers "wins":1 exactly. A fraction of zero does not make 1.0 acceptable as a count.
    fractional.replace(fractional.find("\"wins\":1"), 8, "\"wins\":1.0");
    EXPECT_EQ(failure(read, fractional), "invalid type: floating point `1.0`, expected u64");
    // Blanks after the closing brace are accepted; anything else there fails the file, even when
    // the aggregate before it is complete.
    EXPECT_EQ(failure(read, text + " \n"), "read");
    EXPECT_EQ(failure(read, text + "}"), "trailing characters");
}

} // namespace
