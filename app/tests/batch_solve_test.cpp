// One real solve through `veldrin --batch`: a lab hand played to the river, then
// solve_lab_postflop, answered after the input has ended.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "records/json_value.hpp"

namespace {

using subprocess::batch_line;

std::string act(int id, int seat, const char* kind) {
    return batch_line(id, "lab_action",
                      "{\"seat\":" + std::to_string(seat) + ",\"action\":{\"kind\":\"" + kind +
                          "\"}}");
}

TEST(BatchSolve, ALabRiverSpotAnswersTheHerosMix) {
    subprocess::Child child = subprocess::spawn({"--batch"});
    // The button calls and the big blind checks; both check the flop and the turn (the big
    // blind first); on the river the big blind, the hero, is to act.
    std::string script = batch_line(1, "start_lab", subprocess::heads_up_lab_args(1000));
    script += act(2, 0, "Call");
    script += act(3, 1, "Check");
    int id = 4;
    for (int street = 0; street < 2; ++street) {
        script += act(id++, 1, "Check");
        script += act(id++, 0, "Check");
    }
    script += batch_line(id, "solve_lab_postflop");
    subprocess::send(child, script);
    // End of input: the driver waits for the solve's answer before it exits.
    const subprocess::Result r = subprocess::finish(child);
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<records::Value> answers;
    std::size_t start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        answers.push_back(records::parse_value(r.out.substr(start, end - start)));
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(id)) << r.out;
    for (const records::Value& a : answers) ASSERT_NE(a.find("ok"), nullptr) << r.out;
    const records::Value& solved = answers.back();
    ASSERT_EQ(*solved.find("id"), records::Value{static_cast<std::uint64_t>(id)});
    const records::Value* actions = solved.find("ok")->find("actions");
    ASSERT_TRUE(actions && actions->array() && !actions->array()->empty()) << r.out;
    double sum = 0.0;
    for (const records::Value& row : *actions->array())
        sum += std::get<double>(row.find("freq")->data);
    EXPECT_NEAR(sum, 1.0, 0.01) << r.out;
}

} // namespace
