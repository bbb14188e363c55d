// The breakdown rows: written form, history-file reading, and write -> read -> equal.
#include <gtest/gtest.h>

#include "records/perf_rows.hpp"
#include "records/rows.hpp"

namespace {

using poker::PositionPerf;
using poker::SkillPerf;
using poker::VillainPerf;
using records::JsonError;

// Takes any of the row or list readers, so one helper serves all three row types. It returns
// `read` when the document parses. An exception other than `JsonError` is not caught and fails the
// test on its own.
template <class Read>
std::string error_of(std::string_view text, Read read) {
    try {
        records::read_document(text, read);
    } catch (const JsonError& e) {
        return e.what();
    }
    return "read";
}

// 12 decisions, 11 without a mistake, 1.5 bb lost, 40 hands, -250 chips at a big blind of 20.
// The cash statistics have no row builder yet: the row is built here with the arithmetic the
// text pins, 100 × 11 / 12 and the net in big blinds per 100 hands.
TEST(VillainPerfRow, WrittenText) {
    // The literals 100.0 and -250.0 keep the arithmetic in doubles; integer division would give 91
    // and -12. The rate works out as -250 / 20 = -12.5 big blinds, / 40 hands × 100 = -31.25.
    const VillainPerf row{"TAG", 12, 100.0 * 11 / 12, 1.5, 40, -250, -250.0 / 20 / 40 * 100};
    std::string out;
    records::write_villain_perf(row, out);
    EXPECT_EQ(out, R"({"style":"TAG","decisions":12,"accuracy_pct":91.66666666666667,)"
                   R"("ev_lost_bb":1.5,"hands":40,"net_chips":-250,"bb_per_100":-31.25})");
    std::string whole;
    // Whole floats are written with `.0` and the integer fields without it, so the two kinds stay
    // distinct in the text even when the value is 0.
    records::write_skill_perf({"Elite", 2, 100.0, 0.0, 2, 0, 0.0}, whole);
    EXPECT_EQ(whole, R"({"skill":"Elite","decisions":2,"accuracy_pct":100.0,"ev_lost_bb":0.0,)"
                     R"("hands":2,"net_chips":0,"bb_per_100":0.0})");
}

TEST(PerfRows, HistoryReading) {
    // The unknown key `note` must be skipped, and the integers 100 and 0 must be accepted where
    // the row holds floats.
    const std::string_view btn =
        R"({"position":"BTN","decisions":3,"accuracy_pct":100,"ev_lost_bb":0,"hands":7,)"
        R"("net_chips":-40,"bb_per_100":-28.5,"note":"x"})";
    const PositionPerf read = records::read_document(btn, records::read_position_perf);
    EXPECT_EQ(read, (PositionPerf{"BTN", 3, 100.0, 0.0, 7, -40, -28.5}));
    // A row may also be stored as a bare array. Its elements then have no keys and are taken in
    // the order in which the object form is written, name first.
    EXPECT_EQ(records::read_document(R"(["Weak",2,50,1.5,4,120,15])", records::read_skill_perf),
              (SkillPerf{"Weak", 2, 50.0, 1.5, 4, 120, 15.0}));

    using R = std::pair<std::string_view, std::string_view>;
    // A wrong value is reported at its first character: `3.5` begins at column 31. A missing field
    // is only known once the object has ended, so its column is one past the closing brace: the
    // text is 101 characters long and the error is at 102. Messages separate a wrong kind of
    // number (`invalid type`) from a right kind out of range (`invalid value`), so -1 for `hands`
    // differs from -4.0 for `net_chips`.
    const R position_cases[] = {
        {R"({"position":"BTN","decisions":3.5,"accuracy_pct":100,"ev_lost_bb":0,"hands":7,)"
         R"("net_chips":-40,"bb_per_100":-28.5})",
         "invalid type: floating point `3.5`, expected u64 at line 1 column 31"},
        {R"({"position":"BTN","decisions":3,"accuracy_pct":100,"ev_lost_bb":0,"hands":-1,)"
         R"("net_chips":-40,"bb_per_100":-28.5})",
         "invalid value: integer `-1`, expected u64 at line 1 column 75"},
        {R"({"position":"BTN","decisions":3,"accuracy_pct":100,"ev_lost_bb":0,)"
         R"("net_chips":-40,"bb_per_100":-28.5})",
         "missing field `hands` at line 1 column 102"},
        {R"({"position":"BTN","decisions":3,"accuracy_pct":100,"ev_lost_bb":0,"hands":7,)"
         R"("net_chips":-4.0,"bb_per_100":-28.5})",
         "invalid type: floating point `-4.0`, expected i64 at line 1 column 89"},
        {R"({"position":"BTN","decisions":3,"accuracy_pct":"100","ev_lost_bb":0,"hands":7,)"
         R"("net_chips":-40,"bb_per_100":-28.5})",
         "invalid type: string \"100\", expected f64 at line 1 column 48"},
        {R"("BTN")",
         "invalid type: string \"BTN\", expected struct PositionPerf at line 1 column 1"},
        {R"(["BTN",3,100,0,7,-40,-28.5,1])", "trailing characters at line 1 column 28"},
    };
    for (const auto& [text, message] : position_cases) {
        EXPECT_EQ(error_of(text, records::read_position_perf), message) << text;
    }
    // net_chips takes any i64, the extremes included; a stored null float reads as 0.0
    EXPECT_EQ(records::read_document(R"(["UTG",0,null,null,0,-9223372036854775808,null])",
                                     records::read_position_perf),
              (PositionPerf{"UTG", 0, 0.0, 0.0, 0, INT64_MIN, 0.0}));
    // This is 2^63, one more than the largest i64. It must be refused rather than wrapped round to
    // the negative extreme that the check above accepts.
    EXPECT_EQ(error_of(R"(["UTG",0,0,0,0,9223372036854775808,0])", records::read_position_perf),
              "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 16");

    // The repeated key is refused even though both values are valid, and the column is where the
    // second value starts, after its colon.
    EXPECT_EQ(error_of(R"({"style":"TAG","style":"LAG","decisions":1,"accuracy_pct":1,)"
                       R"("ev_lost_bb":1,"hands":1,"net_chips":1,"bb_per_100":1})",
                       records::read_villain_perf),
              "duplicate field `style` at line 1 column 24");
    // A short array is reported just past its closing bracket, with the count found and the count
    // wanted. No default fills the four absent elements.
    EXPECT_EQ(error_of(R"(["Weak",2,50])", records::read_skill_perf),
              "invalid length 3, expected struct SkillPerf with 7 elements at line 1 column 14");
    EXPECT_EQ(error_of(R"({"decisions":1,"accuracy_pct":1,"ev_lost_bb":1,"hands":1,)"
                       R"("net_chips":1,"bb_per_100":1})",
                       records::read_villain_perf),
              "missing field `style` at line 1 column 87");
    // the name key is the row's own: a skill row does not take "style"
    EXPECT_EQ(error_of(R"({"style":"Weak","decisions":1,"accuracy_pct":1,"ev_lost_bb":1,)"
                       R"("hands":1,"net_chips":1,"bb_per_100":1})",
                       records::read_skill_perf),
              "missing field `skill` at line 1 column 102");
}

// One bad row makes the whole read throw, so the good `TAG` row before the short one is not
// returned as a partial list. An object in place of a list is an error too, which keeps damaged
// history apart from a real `[]`.
TEST(PerfRows, ListsFailWholeAndNeverReadEmpty) {
    EXPECT_EQ(records::read_document("[]", records::read_villain_perf_list).size(), 0u);
    EXPECT_EQ(
        error_of(R"([["TAG",1,1,1,1,1,1],["LAG",1,1,1,1,1]])", records::read_villain_perf_list),
        "invalid length 6, expected struct VillainPerf with 7 elements at line 1 column 39");
    EXPECT_EQ(error_of("{}", records::read_skill_perf_list),
              "invalid type: map, expected a sequence at line 1 column 1");
    EXPECT_EQ(error_of(R"([["BTN",1,1,1,1,1,1],])", records::read_position_perf_list),
              "trailing comma at line 1 column 22");
}

// Equality is that of the row type, and the written text is printed when it fails. `write` is
// called with the list and the output string, in that order; `read` is handed to `read_document`.
template <class Row, class Write, class Read>
void expect_round_trip(const std::vector<Row>& rows, Write write, Read read) {
    std::string text;
    write(rows, text);
    EXPECT_EQ(records::read_document(text, read), rows) << text;
}

TEST(PerfRows, WriteReadEqual) {
    // The values are picked for where a round trip could lose something: 1e-7 and 1e+16 for
    // exponent forms, a name with quotes, a newline and a non-ASCII character for escapes.
    // INT64_MAX is beyond 2^53, so an integer read by way of a double would come back changed.
    const std::vector<VillainPerf> villains = {
        {"Nit", 0, 0.0, 0.0, 0, 0, 0.0},
        {"Station", 7, 85.71428571428571, 2.25, 31, -1234567, -99.56},
        {"LAG \"x\"\n·", 1, 1e-7, 1e+16, 3, INT64_MAX, -0.0}};
    expect_round_trip(
        villains, [](const auto& r, std::string& o) { records::write_villain_perf_list(r, o); },
        records::read_villain_perf_list);
    const std::vector<SkillPerf> skills = {{"Weak", 12, 91.5, 1.5, 40, -250, -31.25}};
    expect_round_trip(
        skills, [](const auto& r, std::string& o) { records::write_skill_perf_list(r, o); },
        records::read_skill_perf_list);
    std::vector<PositionPerf> positions;
    // All ten rows differ only in the name, so `+` in a position label and the order of a longer
    // list are what this adds. 16.666666666666668 needs all its 17 digits to read back as the same
    // double.
    for (const char* p : {"UTG", "UTG+1", "UTG+2", "MP", "LJ", "HJ", "CO", "BTN", "SB", "BB"}) {
        positions.push_back({p, 5, 80.0, 0.75, 12, 400, 16.666666666666668});
    }
    expect_round_trip(
        positions, [](const auto& r, std::string& o) { records::write_position_perf_list(r, o); },
        records::read_position_perf_list);
}

TEST(PerfRows, ListEntryTakesItsKey) {
    std::string out;
    // The three field calls share this one object writer, which puts the commas between them. An
    // empty list still gets its key with `[]`, not an omitted entry.
    records::ObjectWriter o(out);
    records::write_villain_perf_field(o, "by_style", std::vector<VillainPerf>{});
    records::write_skill_perf_field(o, "by_skill", std::vector<SkillPerf>{});
    records::write_position_perf_field(
        o, "by_position", std::vector<PositionPerf>{{"SB", 1, 0.0, 3.0, 1, -20, -100.0}});
    // The closing brace is only in `out` after this call, so it has to come before the comparison.
    o.close();
    EXPECT_EQ(out, R"({"by_style":[],"by_skill":[],"by_position":[{"position":"SB","decisions":1,)"
                   R"("accuracy_pct":0.0,"ev_lost_bb":3.0,"hands":1,"net_chips":-20,)"
                   R"("bb_per_100":-100.0}]})");
}

} // namespace
