// The cash history files: written form, reading back in every accepted form, and the failures
// that must fail the whole file rather than read as an empty history.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "golden.hpp"
#include "records/session_history.hpp"

namespace {

using poker::SessionSummary;
using records::CashOverflow;
using records::JsonError;
using records::SessionRecord;

// NaN is unequal to itself under ==, so a record holding it cannot be checked by comparing whole
// records.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Serves both as the value the golden text must read to and as the value that must write it, so a
// change here needs the same change in session_history.json. The first record fills the rows and
// the all-in part; the second sets only the big blind and the difficulty and leaves the rest to
// the defaults of SessionSummary. Between them, name and notes cover a text, an absent value and
// an empty text.
std::vector<SessionRecord> golden_records() {
    SessionSummary full;
    full.hands_played = 240;
    full.decisions = 180;
    full.accuracy_pct = 87.5;
    full.optimal_pct = 61.25;
    full.ev_lost_bb = 14.75;
    full.net_result_chips = -1500;
    full.bb_per_100 = -31.25;
    full.big_blind = 20;
    full.difficulty = "Hard";
    // 100.0 / 3.0 has no exact decimal form, so the written text must carry enough digits to give
    // back the same double: 33.333333333333336 in the reordered text below. In the next row 100.0
    // * 11 / 12 runs from left to right in double, 1100.0 / 12, and gives 91.66666666666667.
    full.by_style = {{"TAG", 40, 90.0, 2.5, 60, 400, 100.0 / 3.0}};
    full.by_skill = {{"Weak", 12, 100.0 * 11 / 12, 1.5, 40, -250, -31.25}};
    full.by_position = {{"BTN", 30, 80.0, 4.0, 40, 1200, 150.0}};
    full.freq = {{"Unopened (RFI)", "raise", 12, 3.0, 4, 2.25}};
    full.mdf = {{"Flop · vs ≤⅓-pot bet", 9, 6, 6.75, 1.6875}};
    full.allin = {2, 1830.5, 2400.0};
    full.ev_bb_per_100 = -18.5;
    SessionSummary empty;
    empty.big_blind = 2;
    empty.difficulty = "Easy";
    return {
        {1765843200000, 1765843200000, "Friday — 6-max", std::nullopt, full},
        {0, 1765756800000, std::nullopt, "", empty},
    };
}

// The weighted fields hold sums, not percentages: 57312.5 over 655 decisions comes to 87.5, and
// the 10800.0 of the "Nit" row over its 120 comes to 90.0. by_position is left unset, so the
// golden aggregate has to carry an empty list there.
CashOverflow golden_overflow() {
    CashOverflow a;
    a.sessions = 3;
    a.hands_played = 912;
    a.decisions = 655;
    a.ev_lost_bb = 48.25;
    a.net_bb = -12.5;
    a.acc_weighted = 57312.5;
    a.opt_weighted = 40125.0;
    a.by_style = {{"Nit", 120, 10800.0, 6.5, 300, 14.0}};
    a.by_skill = {{"Elite", 55, 4125.0, 9.75, 101, -40.5}};
    a.freq = {{"Facing a 3-bet", "fold", 20, 11.5, 13, 4.75}};
    a.mdf = {{"River · vs pot-size bet", 7, 3, 3.5, 1.75}};
    return a;
}

// The message without its position, or "read" when the text reads.
template <class Read>
std::string failure(Read read, std::string_view text) {
    // Only JsonError is turned into text; an exception of another type leaves the helper and fails
    // the calling test.
    try {
        read(text);
    } catch (const JsonError& e) {
        const std::string m = e.what();
        // Cuts at the first " at line ", so the cases need not spell out positions. A message
        // without one comes back whole: find then returns npos, and substr takes everything.
        return m.substr(0, m.find(" at line "));
    }
    // The value read is thrown away, so "read" proves only that the text was accepted; what it was
    // read as needs its own check.
    return "read";
}

// The view carries its length, so a text with a zero byte inside, such as the three characters of
// "[]\0" below, reaches the reader uncut.
std::string list_failure(std::string_view text) {
    return failure(records::session_history_from_json, text);
}

// A summary with only its first nine keys, in a record of the given text.
constexpr std::string_view kNineKeys =
    R"({"hands_played":10,"decisions":8,"accuracy_pct":75,"optimal_pct":50.0,"ev_lost_bb":1.5,)"
    R"("net_result_chips":-1500,"bb_per_100":-7.5,"big_blind":20,"difficulty":"Medium"})";
// The same nine values by position, so their order has to follow the keys of kNineKeys. 75 is
// written without a fraction on purpose: a whole number must be accepted for a double.
constexpr std::string_view kNineValues = R"([10,8,75,50.0,1.5,-1500,-7.5,20,"Medium"])";

// The summary is spliced in unchecked, which lets the tests pass broken or short ones. id, name
// and notes are left out, so a record that reads shows their defaults too.
std::string record_with(std::string_view summary) {
    return R"([{"ts_ms":5,"summary":)" + std::string(summary) + "}]";
}

TEST(SessionHistory, GoldenFileReadsAndWritesBack) {
    const std::string text = golden("session_history.json");
    const auto records = records::session_history_from_json(text);
    // Reader and writer are each held against the fixture and the golden text; a mistake they
    // share would survive a plain round trip but not this.
    EXPECT_EQ(records, golden_records());
    EXPECT_EQ(records::session_history_to_json(records), text);
    std::string out;
    // The appending writer, started on an empty string, must give the same bytes as
    // session_history_to_json.
    records::write_session_record_list(golden_records(), out);
    EXPECT_EQ(out, text);
}

TEST(SessionHistory, GoldenAggregateReadsAndWritesBack) {
    const std::string text = golden("lifetime_overflow.json");
    EXPECT_EQ(records::cash_overflow_from_json(text), golden_overflow());
    EXPECT_EQ(records::cash_overflow_to_json(golden_overflow()), text);
    // A default aggregate still writes every key: counts as 0, doubles as 0.0 and lists as [],
    // never leaving a key out, because the reader asks for them.
    EXPECT_EQ(records::cash_overflow_to_json(CashOverflow{}),
              R"({"sessions":0,"hands_played":0,"decisions":0,"ev_lost_bb":0.0,"net_bb":0.0,)"
              R"("acc_weighted":0.0,"opt_weighted":0.0,"by_style":[],"by_skill":[],)"
              R"("by_position":[],"freq":[],"mdf":[]})");
}

TEST(SessionHistory, ReordersBlanksUnknownKeysAndArrayRowsReadTheSame) {
    // The first golden record: keys out of order, blanks and line breaks everywhere, unknown
    // keys with nested values, every row and the all-in record in array form.
    const std::string text = "\r\n [ {\"summary\" :\t{ \"ev_bb_per_100\":-18.5,\n"
                             "\"allin\":[2,1830.5,2400],\"mdf\":[[\"Flop · vs ≤⅓-pot bet\",9,6,"
                             "6.75,1.6875]],\"freq\":[[\"Unopened (RFI)\",\"raise\",12,3,4,2.25]],"
                             "\"by_position\":[[\"BTN\",30,80,4,40,1200,150]],\"by_skill\":"
                             "[[\"Weak\",12,91.66666666666667,1.5,40,-250,-31.25]],\"by_style\":"
                             "[[\"TAG\",40,90,2.5,60,400,33.333333333333336]],\"later\":{\"a\":"
                             "[1,{\"b\":null}]},\"difficulty\":\"Hard\",\"big_blind\":20,"
                             "\"bb_per_100\":-31.25,\"net_result_chips\":-1500,\"ev_lost_bb\":"
                             "14.75,\"optimal_pct\":61.25,\"accuracy_pct\":87.5,\"decisions\":180,"
                             "\"hands_played\":240 } , \"notes\" : null, \"colour\":\"red\","
                             "\"name\":\"Friday — 6-max\",\"ts_ms\":1765843200000,"
                             "\"id\":1765843200000 } ]\t\n ";
    const auto records = records::session_history_from_json(text);
    // Stops the test here if the count is wrong, since the next line indexes the vector.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], golden_records()[0]);
}

TEST(SessionHistory, DefaultsOfTheRecordAndTheSummary) {
    // Nine keys, and the same nine as values: every later key takes its default.
    SessionSummary nine;
    nine.hands_played = 10;
    nine.decisions = 8;
    nine.accuracy_pct = 75.0;
    nine.optimal_pct = 50.0;
    nine.ev_lost_bb = 1.5;
    nine.net_result_chips = -1500;
    nine.bb_per_100 = -7.5;
    nine.big_blind = 20;
    nine.difficulty = "Medium";
    // Both forms must end in the same record, so the defaults may not depend on whether the
    // summary came as an object or as an array.
    for (std::string_view summary : {kNineKeys, kNineValues}) {
        const auto records = records::session_history_from_json(record_with(summary));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], (SessionRecord{0, 5, std::nullopt, std::nullopt, nine}));
    }
    // Written back, every key is present: id 0 as stored, name and notes null.
    const auto records = records::session_history_from_json(record_with(kNineKeys));
    EXPECT_EQ(records::session_history_to_json(records),
              R"([{"id":0,"ts_ms":5,"name":null,"notes":null,"summary":{"hands_played":10,)"
              R"("decisions":8,"accuracy_pct":75.0,"optimal_pct":50.0,"ev_lost_bb":1.5,)"
              R"("net_result_chips":-1500,"bb_per_100":-7.5,"big_blind":20,)"
              R"("difficulty":"Medium","by_style":[],"by_skill":[],"by_position":[],"freq":[],)"
              R"("mdf":[],"allin":{"count":0,"expected_chips":0.0,"actual_chips":0.0},)"
              R"("ev_bb_per_100":0.0}}])");
    // A record in array form: id, name and notes may be given as null only where allowed.
    const auto arrayed =
        records::session_history_from_json("[[7,5,\"\",null," + std::string(kNineValues) + "]]");
    // The empty name stays an empty text while the null notes become an absent value; the two must
    // not be merged on reading.
    ASSERT_EQ(arrayed.size(), 1u);
    EXPECT_EQ(arrayed[0].id, 7u);
    EXPECT_EQ(arrayed[0].name, std::optional<std::string>(""));
    EXPECT_EQ(arrayed[0].notes, std::nullopt);
}

TEST(SessionHistory, EdgeCases) {
    const std::string nine(kNineKeys);
    // Erases the first exact match, commas included only if the caller names them. A text that is
    // not found makes erase throw std::out_of_range, so a misspelt key cannot pass unnoticed.
    auto without = [&](std::string_view key_and_value) {
        std::string s = nine;
        s.erase(s.find(key_and_value), key_and_value.size());
        return s;
    };
    const std::string nine_values(kNineValues);
    // text owns its characters because most cases are joined from temporaries; expected may be a
    // view because it points at string literals.
    struct Case {
        std::string text;
        std::string_view expected;
    };
    // An array is short only when a required place is missing, and the length reported is the
    // index of that place. "[[5]]" lacks ts_ms at index 1; "[[1,5,null]]" has three values but
    // reports 4, because notes may be left off and the summary at index 4 may not. A seventeenth
    // summary value is reported as trailing characters. In the missing `difficulty` case the
    // comma's position is taken from the uncut text, which still holds because only text after the
    // comma was erased.
    const std::vector<Case> cases = {
        {record_with(nine), "read"},
        {record_with(nine_values), "read"},
        {record_with(R"([10,8,75,50.0,1.5,-1500,-7.5,20])"),
         "invalid length 8, expected struct SessionSummary with 16 elements"},
        {record_with(R"([10,8,75,50.0,1.5,-1500,-7.5,20,"Medium",[],[],[],[],[],[0,0,0],0,1])"),
         "trailing characters"},
        {record_with(without(R"("big_blind":20,)")), "missing field `big_blind`"},
        {record_with(
             without(R"("difficulty":"Medium")").replace(nine.find(R"(,"difficulty")") - 0, 1, "")),
         "missing field `difficulty`"},
        {R"([{"summary":)" + nine + "}]", "missing field `ts_ms`"},
        {R"([{"ts_ms":5}])", "missing field `summary`"},
        {R"([{"id":null,"ts_ms":5,"summary":)" + nine + "}]", "invalid type: null, expected u64"},
        {R"([{"name":"a","name":"b","ts_ms":5,"summary":)" + nine + "}]", "duplicate field `name`"},
        {R"([{"name":3,"ts_ms":5,"summary":)" + nine + "}]",
         "invalid type: integer `3`, expected a string"},
        {"[[5]]", "invalid length 1, expected struct SessionRecord with 5 elements"},
        {"[[1,5,null]]", "invalid length 4, expected struct SessionRecord with 5 elements"},
        {"[[1,5,null,null]]", "invalid length 4, expected struct SessionRecord with 5 elements"},
        {record_with(R"([10,8,75,50.0,1.5,12.5,-7.5,20,"Medium"])"),
         "invalid type: floating point `12.5`, expected i64"},
        {record_with(R"([10,3.0,75,50.0,1.5,0,-7.5,20,"Medium"])"),
         "invalid type: floating point `3.0`, expected u64"},
        {record_with(R"([10,8,75,50.0,1.5,0,-7.5,20,"Medium",null])"),
         "invalid type: null, expected a sequence"},
        {record_with(R"([10,8,75,50.0,1.5,0,-7.5,20,"Medium",[],[],[],[],[],null])"),
         "invalid type: null, expected struct AllInEv"},
        {record_with(R"([10,8,null,50.0,1.5,0,-7.5,20,"Whatever",[],[],[],[],[],[0,0,null],null])"),
         "read"},
        {record_with(R"([10,8,75,50.0,1.5,0,-7.5,20,7])"),
         "invalid type: integer `7`, expected a string"},
        {"[ \t\r\n]", "read"},
        {"  []  ", "read"},
        {"[]x", "trailing characters"},
        {"[],", "trailing characters"},
        {std::string("[]\0", 3), "trailing characters"},
        {"", "end of input"},
        {" \n ", "end of input"},
        {"\xEF\xBB\xBF[]", "expected value"},
        {"{}", "invalid type: map, expected a sequence"},
        {"null", "invalid type: null, expected a sequence"},
        {"[{}]", "missing field `ts_ms`"},
        {"[1]", "invalid type: integer `1`, expected struct SessionRecord"},
    };
    // The text is printed with a failure, since the loop alone would not tell which case broke.
    for (const Case& c : cases) EXPECT_EQ(list_failure(c.text), c.expected) << c.text;
}

TEST(SessionHistory, AggregateEdgeCases) {
    const std::string text = golden("lifetime_overflow.json");
    auto read = [](std::string_view t) { return records::cash_overflow_from_json(t); };
    std::string no_mdf = text;
    // mdf is the last key, so the cut runs from its comma up to, but not including, the final
    // character. With 500 characters and the comma at 450 it removes 49, and the closing brace at
    // 499 stays. Both finds run before erase changes the text.
    no_mdf.erase(no_mdf.find(R"(,"mdf")"), no_mdf.size() - no_mdf.find(R"(,"mdf")") - 1);
    EXPECT_EQ(failure(read, no_mdf), "missing field `mdf`");
    // The summary's counts are u64: 2^32 is fine there, and in the aggregate's sums.
    std::string big = text;
    // The first "912" is the value of hands_played, which the writer puts second, right after
    // sessions.
    big.replace(big.find("912"), 3, "4294967296");
    EXPECT_EQ(read(big).hands_played, 4294967296u);
    EXPECT_EQ(failure(read, "[3,0,0,0,0,0,0,[],[],[],[],[]]"), "read");
    // Unlike the lists of a session summary, those of the aggregate are all required: seven
    // numbers and four lists make 11 values, and the missing twelfth is an error instead of an
    // empty mdf.
    EXPECT_EQ(failure(read, "[3,0,0,0,0,0,0,[],[],[],[]]"),
              "invalid length 11, expected struct CashOverflow with 12 elements");
    EXPECT_EQ(failure(read, "[3.0,0,0,0,0,0,0,[],[],[],[],[]]"),
              "invalid type: floating point `3.0`, expected u64");
    // The length rule holds for rows inside the lists too, and the message names the row type, not
    // the aggregate around it.
    EXPECT_EQ(failure(read, R"([3,0,0,0,0,0,0,[["Nit",1,2,3,4]],[],[],[],[]])"),
              "invalid length 5, expected struct OverflowPerf with 6 elements");
    EXPECT_EQ(failure(read, R"([3,0,0,0,0,0,0,[],[],[],[],[]] x)"), "trailing characters");
    EXPECT_EQ(failure(read, ""), "end of input");
    EXPECT_EQ(failure(read, "[]"),
              "invalid length 0, expected struct CashOverflow with 12 elements");
}

// Tournament summaries differ here: their counts are u32, and the same number is refused there.
TEST(SessionHistory, SummaryCountAgainstAggregateSum) {
    // 4294967296 fits a summary's u64 count as it fits the aggregate's sums.
    const auto records = records::session_history_from_json(
        record_with(R"([4294967296,8,75,50.0,1.5,0,-7.5,20,"Medium"])"));
    EXPECT_EQ(records[0].summary.hands_played, 4294967296u);
}

TEST(SessionHistory, FullListRoundTripsWithExtremes) {
    std::vector<SessionRecord> list = golden_records();
    SessionRecord extreme = list[0];
    // The largest u64 here and the smallest and largest i64 below need more digits than a double
    // can hold, so these integers have to be written and parsed as integers throughout.
    extreme.id = std::numeric_limits<std::uint64_t>::max();
    extreme.ts_ms = 0;
    // Covers the characters JSON must escape (quote, backslash, line feed, a control character)
    // beside multi-byte ones. The space after \x01 ends the hex escape.
    extreme.name = "quote \" backslash \\ line\nfeed \x01 — ⅓";
    extreme.notes = "";
    extreme.summary.net_result_chips = std::numeric_limits<std::int64_t>::min();
    extreme.summary.by_position.push_back(
        {"SB", 1, 0.1, 1e-300, 2, std::numeric_limits<std::int64_t>::max(), -1e300});
    extreme.summary.difficulty = "";
    list.push_back(extreme);
    list.push_back(list[1]);
    list.back().summary.net_result_chips = -1;
    const std::string text = records::session_history_to_json(list);
    const auto back = records::session_history_from_json(text);
    EXPECT_EQ(back, list);
    // Comparing the texts as well catches what == lets through, such as -0.0 coming back as 0.0.
    EXPECT_EQ(records::session_history_to_json(back), text);
}

// JSON has no NaN or infinity, so null stands in for both, and the reader takes null for a double
// as zero. The trip therefore loses the value, and single fields are checked instead of the whole
// list.
TEST(SessionHistory, NonFiniteWritesNullAndReadsBackZero) {
    std::vector<SessionRecord> list = golden_records();
    list[0].summary.ev_bb_per_100 = kNaN;
    list[0].summary.bb_per_100 = std::numeric_limits<double>::infinity();
    const std::string text = records::session_history_to_json(list);
    // The opening quote matters: without it the search would also match inside
    // "ev_bb_per_100":null, and the infinity would go unchecked.
    EXPECT_NE(text.find(R"("bb_per_100":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("ev_bb_per_100":null)"), std::string::npos);
    const auto back = records::session_history_from_json(text);
    EXPECT_EQ(back[0].summary.ev_bb_per_100, 0.0);
    EXPECT_EQ(back[0].summary.bb_per_100, 0.0);
    // A second write gives 0.0, not null: after one trip the value is an ordinary zero.
    const std::string again = records::session_history_to_json(back);
    EXPECT_NE(again.find(R"("ev_bb_per_100":0.0)"), std::string::npos);
}

// The lookup gives a key's place in the array form, 0 to 15. 16, one past the last, means no such
// key, and the match is case-sensitive, so "Hands_played" ends there.
TEST(SessionHistory, SummaryFieldLookup) {
    EXPECT_EQ(records::read_session_summary_field("hands_played"), 0u);
    EXPECT_EQ(records::read_session_summary_field("difficulty"), 8u);
    EXPECT_EQ(records::read_session_summary_field("ev_bb_per_100"), 15u);
    EXPECT_EQ(records::read_session_summary_field("Hands_played"), 16u);
}

TEST(SessionHistory, ListWriterReservesOnceForTheWholeList) {
    std::vector<SessionRecord> list(100, golden_records()[0]);
    std::string out = records::new_reply_buffer();
    records::write_session_record_list(list, out);
    const std::size_t reserved = out.capacity();
    // The bound holds the text without a second growth, and is not wildly above it.
    EXPECT_GE(reserved, out.size());
    // A text of 1000 bytes, for instance, passes with a capacity of up to 2999. A looser size
    // estimate in the writer breaks this line.
    EXPECT_LT(reserved, out.size() * 3);
}

} // namespace
