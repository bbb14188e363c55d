// Discipline rows: written form, history-file reading, and failures that must not pass as empty.
#include <gtest/gtest.h>

#include <limits>

#include "records/rows.hpp"

namespace {

using poker::FreqBucket;
using records::JsonError;
using records::JsonReader;

// Goes through `read_document`, so text left over after the list is an error as well: `[] []`
// fails at column 4.
std::vector<FreqBucket> read_list(std::string_view text) {
    return records::read_document(text, records::read_freq_bucket_list);
}

// The rows are dropped, since only the outcome matters: the message of the `JsonError`, or `read`
// when the list was accepted.
std::string list_error(std::string_view text) {
    try {
        read_list(text);
    } catch (const JsonError& e) {
        return e.what();
    }
    return "read";
}

// Compares the doubles exactly, because a written number has to read back as the same double. A
// row holding NaN would not even equal itself here.
bool same(const FreqBucket& a, const FreqBucket& b) {
    return a.situation == b.situation && a.category == b.category && a.n == b.n &&
           a.expected == b.expected && a.actual == b.actual && a.var == b.var;
}

TEST(FreqBucketRow, WrittenFormAndRoundTrip) {
    const std::vector<FreqBucket> rows = {
        {"Unopened (RFI)", "raise", 12, 3.0, 4, 2.25},
        {"Facing a 3-bet", "fold", 0, 0.1, 0, 1e-7},
    };
    std::string out;
    records::write_freq_bucket_list(rows, out);
    // The raw strings use the delimiter `x` because the text contains `(RFI)` followed by a quote,
    // which would end a plain raw string early.
    EXPECT_EQ(out, R"x([{"situation":"Unopened (RFI)","category":"raise","n":12,"expected":3.0,)x"
                   R"x("actual":4,"var":2.25},{"situation":"Facing a 3-bet","category":"fold",)x"
                   R"x("n":0,"expected":0.1,"actual":0,"var":1e-7}])x");
    const auto back = read_list(out);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(same(back[0], rows[0]));
    EXPECT_TRUE(same(back[1], rows[1]));
    // Writing the rows again must give the same bytes, so a stored file does not drift through
    // repeated load and save.
    std::string again;
    records::write_freq_bucket_list(back, again);
    EXPECT_EQ(again, out);
}

TEST(FreqBucketRow, NonFiniteIsWrittenNullAndStoredNullReadsZero) {
    std::string out;
    records::write_freq_bucket({"s", "c", 1, 0.5, 1, std::numeric_limits<double>::quiet_NaN()},
                               out);
    EXPECT_EQ(out,
              R"({"situation":"s","category":"c","n":1,"expected":0.5,"actual":1,"var":null})");
    // The way back is lossy: NaN was written as null and returns as 0.0, so a caller cannot see
    // that the value was once not finite.
    JsonReader reader(out);
    const FreqBucket back = records::read_freq_bucket(reader);
    EXPECT_EQ(back.var, 0.0);
}

TEST(FreqBucketRow, HistoryReading) {
    // Keys may come in any order, and blanks and unknown keys are accepted, but a known key given
    // twice is not. The same array fails in two ways by length: five elements are reported after
    // the bracket, at column 17, and a seventh at its own position, column 19.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"[]", "read"},
        {" [ ] ", "read"},
        {R"([{"var":1,"actual":2,"expected":3,"n":4,"category":"c","situation":"s","x":[1]}])",
         "read"},
        {R"([["s","c",4,3,2,1]])", "read"},
        // a repeated key the row does not know is skipped
        {R"([{"situation":"s","category":"c","n":4,"expected":3,"actual":2,"var":1,"x":1,"x":2}])",
         "read"},
        {R"([{"situation":"s","category":"c","n":4,"expected":3,"actual":2}])",
         "missing field `var` at line 1 column 64"},
        {R"([{"situation":"s","category":"c","n":4,"n":4,"expected":3,"actual":2,"var":1}])",
         "duplicate field `n` at line 1 column 44"},
        {R"([["s","c",4,3,2]])",
         "invalid length 5, expected struct FreqBucket with 6 elements at line 1 column 17"},
        {R"([["s","c",4,3,2,1,0]])", "trailing characters at line 1 column 19"},
        {R"([["s","c",4,3,2,1,]])", "trailing comma at line 1 column 19"},
        {R"([["s","c",3.0,3,2,1]])",
         "invalid type: floating point `3.0`, expected u64 at line 1 column 11"},
        {R"([["s","c",-3,3,2,1]])",
         "invalid value: integer `-3`, expected u64 at line 1 column 11"},
        {R"([["s","c",3,"3",2,1]])",
         "invalid type: string \"3\", expected f64 at line 1 column 13"},
        {R"([["s",1,3,3,2,1]])", "invalid type: integer `1`, expected a string at line 1 column 7"},
        {R"([7])", "invalid type: integer `7`, expected struct FreqBucket at line 1 column 2"},
        {R"(null)", "invalid type: null, expected a sequence at line 1 column 1"},
        {R"({})", "invalid type: map, expected a sequence at line 1 column 1"},
        {R"([] [])", "trailing characters at line 1 column 4"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(list_error(text), message) << text;
}

TEST(FreqBucketRow, IntegersReadAsFloatsAndArraysCountOneLevel) {
    const auto rows = read_list(R"([["s","c",4,3,2,1]])");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].expected, 3.0);
    // a list at depth 126 holding rows (one more level) still reads; one level more fails
    std::string deep(125, '[');
    deep += R"([["s","c",4,3,2,1]])";
    deep += std::string(125, ']');
    JsonReader ok(deep);
    // Each `next_element` moves on to the value inside the bracket just opened, leaving the reader
    // at the start of the list. The closing brackets outside the list are not read here.
    for (int i = 0; i < 125; ++i) ok.begin_array(), ok.next_element();
    EXPECT_EQ(records::read_freq_bucket_list(ok).size(), 1u);
    std::string deeper = "[" + deep + "]";
    JsonReader bad(deeper);
    for (int i = 0; i < 126; ++i) bad.begin_array(), bad.next_element();
    EXPECT_THROW(records::read_freq_bucket_list(bad), JsonError);
}

TEST(FreqBucketRow, LongListsGetAboutTheRoomTheyNeed) {
    std::vector<FreqBucket> rows(5000, FreqBucket{"Unopened (RFI)", "raise", 12, 3.5, 4, 2.25});
    std::string out;
    records::write_freq_bucket_list(rows, out);
    const auto back = read_list(out);
    EXPECT_EQ(back.size(), rows.size());
    // The limit is 5000 × 5 / 4 = 6250 rows. Growing by doubling from one row would end at 8192
    // and fail, so the reader has to size its storage more closely than that.
    EXPECT_LE(back.capacity(), rows.size() * 5 / 4);
}

TEST(MdfAndAllInRows, RoundTripAndLimits) {
    // The second bucket is all zeros: a situation that was never faced must still be written and
    // read back, not dropped.
    const std::vector<poker::MdfBucket> rows = {{"vs ≤⅓-pot bet", 10, 7, 6.5, 1.25},
                                                {"vs >1×-pot bet", 0, 0, 0.0, 0.0}};
    std::string out;
    records::write_mdf_bucket_list(rows, out);
    EXPECT_EQ(out, R"([{"bucket":"vs ≤⅓-pot bet","faced":10,"continued":7,"required_sum":6.5,)"
                   R"("var_sum":1.25},{"bucket":"vs >1×-pot bet","faced":0,"continued":0,)"
                   R"("required_sum":0.0,"var_sum":0.0}])");
    EXPECT_EQ(records::read_document(out, records::read_mdf_bucket_list), rows);

    std::string allin;
    records::write_all_in_ev({3, 1234.5, -200.0}, allin);
    EXPECT_EQ(allin, R"({"count":3,"expected_chips":1234.5,"actual_chips":-200.0})");
    EXPECT_EQ(records::read_document(allin, records::read_all_in_ev),
              (poker::AllInEv{3, 1234.5, -200.0}));

    // The return type is spelled out so that the message is copied into a string. A deduced type
    // would be `const char*`, pointing into an exception that is gone once the handler ends.
    auto allin_error = [](std::string_view text) -> std::string {
        try {
            records::read_document(text, records::read_all_in_ev);
        } catch (const JsonError& e) {
            return e.what();
        }
        return "read";
    };
    // The count is 32 bits wide, unlike the u64 counts of the discipline rows: 2^32 - 1 reads, and
    // 2^32 on the next line is refused instead of wrapping to 0.
    EXPECT_EQ(allin_error(R"({"count":4294967295,"expected_chips":1,"actual_chips":2})"), "read");
    EXPECT_EQ(allin_error(R"({"count":4294967296,"expected_chips":1,"actual_chips":2})"),
              "invalid value: integer `4294967296`, expected u32 at line 1 column 10");
    EXPECT_EQ(allin_error(R"([1,2])"),
              "invalid length 2, expected struct AllInEv with 3 elements at line 1 column 6");
    // a stored null (a sum that was not finite when written) reads as 0.0
    const auto stored = records::read_document(
        R"({"count":1,"expected_chips":null,"actual_chips":5})", records::read_all_in_ev);
    EXPECT_EQ(stored.expected_chips, 0.0);
    EXPECT_EQ(stored.actual_chips, 5.0);
    std::string nan_row;
    // Despite the name of the variable, the value is an infinity; it is written as null just as
    // NaN is, while the finite 0.0 beside it stays a number.
    records::write_all_in_ev({1, std::numeric_limits<double>::infinity(), 0.0}, nan_row);
    EXPECT_EQ(nan_row, R"({"count":1,"expected_chips":null,"actual_chips":0.0})");
}

} // namespace
