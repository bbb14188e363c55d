#pragma once
// Names for the rows of parameterised tests, so a failing row names itself in the test list:
//
//     INSTANTIATE_TEST_SUITE_P(Cases, EvaluateNamed, ::testing::Values(...), testutil::CaseName{});
//
// A case with a `name` member is named by it, any other by the text its PrintTo writes (the
// cards, the spot). Test names hold letters, digits and '_' only; case_identifier makes one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testutil {

// `text` as a test name: a '-' before a digit becomes "minus", a '.' between digits 'p', and
// every other run of characters outside [A-Za-z0-9] one '_' ("0.5 to -1" gives "0p5_to_minus1").
// Nothing usable gives "empty".
std::string case_identifier(std::string_view text);

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { info.param.name; })
            return case_identifier(info.param.name);
        else
            return case_identifier(::testing::PrintToString(info.param));
    }
};

} // namespace testutil
