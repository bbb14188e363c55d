#include "testutil/case_names.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace {

TEST(CaseIdentifier, KeepsLettersAndDigitsAndMarksTheRest) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"AsKsQsJsTs2c3d", "AsKsQsJsTs2c3d"},
        {"9h8h on Th7c2h", "9h8h_on_Th7c2h"},
        {"0.5 to 0 places", "0p5_to_0_places"},
        {"-1.25 to 1 places", "minus1p25_to_1_places"},
        {"-0.4", "minus0p4"},                    // apart from 0.4
        {"1e+20", "1e_20"},
        {"1 villain, equity 0.56 on Ks8d3c", "1_villain_equity_0p56_on_Ks8d3c"},
        {"a - b", "a_b"},                        // a dash not before a digit is a separator
        {".5", "5"},                             // a point needs a digit before it
        {"vs ≤⅓-pot bet", "vs_pot_bet"},         // bytes outside ASCII are separators
        {"  x  ", "x"},
        {"", "empty"},
        {"—", "empty"},
    };
    // clang-format on
    for (const auto& [text, name] : cases) EXPECT_EQ(testutil::case_identifier(text), name) << text;
}

struct Named {
    std::string name;
};

struct Printed {
    int value;
};

void PrintTo(const Printed& p, std::ostream* os) {
    *os << "value " << p.value;
}

TEST(CaseName, TakesTheNameOrThePrintedCase) {
    EXPECT_EQ(testutil::CaseName{}(::testing::TestParamInfo<Named>(Named{"Heads-up 2"}, 0)),
              "Heads_up_2");
    EXPECT_EQ(testutil::CaseName{}(::testing::TestParamInfo<Printed>(Printed{-3}, 4)),
              "value_minus3");
}

} // namespace
