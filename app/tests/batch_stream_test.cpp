// `veldrin --batch` under clients that write before they read and under inputs far larger than
// any request: every answer still comes, in order, and the program's memory stays bounded.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "records/json_value.hpp"

namespace {

using namespace subprocess;
namespace fs = std::filesystem;

constexpr std::size_t kMaxLine = std::size_t{4} << 20;
constexpr long kMemoryBoundKib = 400L * 1024;
constexpr int kPatienceMs = 60000; // only a hang takes this long
const std::string kTooLong =
    R"({"id":null,"err":"invalid request line: longer than 4194304 bytes"})";

std::string request(std::size_t id, std::string_view cmd, std::string_view args = "{}") {
    return "{\"id\":" + std::to_string(id) + ",\"cmd\":\"" + std::string(cmd) +
           "\",\"args\":" + std::string(args) + "}\n";
}

// A line of exactly `size` bytes (newline not counted): lab_view with an ignored array of
// zeros, the input that grows most when parsed.
std::string zeros_line(std::size_t id, std::size_t size) {
    const std::string head =
        "{\"id\":" + std::to_string(id) + ",\"cmd\":\"lab_view\",\"args\":{\"x\":[0";
    const std::string tail = "]}}";
    std::string line = head;
    const std::size_t pairs = (size - head.size() - tail.size()) / 2;
    line.reserve(size + 1);
    for (std::size_t i = 0; i < pairs; ++i) line += ",0";
    if (line.size() + tail.size() < size) line += ' ';
    line += tail;
    EXPECT_EQ(line.size(), size);
    return line + "\n";
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

constexpr std::string_view kSixSeats =
    R"({"config":{"num_seats":6,"small_blind":1,"big_blind":2,"ante":0,"starting_stack":200},)"
    R"("heroSeat":0,"difficulty":"Medium"})";

// Sessions played blind, as a script that never looks at an answer would: three hands of bot
// steps around a hero fold, each hand's history asked for.
void add_sessions(std::string& stream, std::vector<std::string>& cmds, int sessions) {
    auto add = [&](std::string_view cmd, std::string_view args = "{}") {
        cmds.emplace_back(cmd);
        stream += request(cmds.size(), cmd, args);
    };
    for (int s = 0; s < sessions; ++s) {
        add("start_session", kSixSeats);
        for (int hand = 0; hand < 3; ++hand) {
            for (int i = 0; i < 6; ++i) add("step_bot");
            add("hero_action", R"({"action":{"kind":"Fold"}})");
            for (int i = 0; i < 6; ++i) add("step_bot");
            add("hand_history");
            add("next_hand");
        }
        add("end_session");
    }
}

TEST(BatchStream, AStreamWrittenBeforeAnyAnswerIsReadIsAnsweredInFull) {
    // Sessions whose answers (tens of MB) fill the output long before the input ends, then
    // large lines, then more sessions: over 10 MB written while nothing is read.
    std::string stream;
    std::vector<std::string> cmds;
    add_sessions(stream, cmds, 40);
    const std::string pad(256 * 1024, 'x');
    for (int i = 0; i < 40; ++i) {
        cmds.emplace_back("lab_view");
        stream += request(cmds.size(), "lab_view", "{\"pad\":\"" + pad + "\"}");
    }
    add_sessions(stream, cmds, 40);
    ASSERT_GE(stream.size(), std::size_t{10} << 20);

    // The sessions are stored at their end: in a folder of the test's own.
    const fs::path data_home =
        fs::temp_directory_path() / ("veldrin-batch-stream-" + std::to_string(::getpid()));
    fs::remove_all(data_home);
    fs::create_directories(data_home);
    Child child = spawn({"--batch"}, data_home.string());
    const bool sent = send_unless_stalled(child, stream, kPatienceMs);
    if (!sent) kill(child.pid, SIGKILL);
    ASSERT_TRUE(sent) << "the driver stopped reading while its answers were not read";
    const std::vector<std::string> answers =
        split_lines(read_lines(child, cmds.size(), kPatienceMs));
    const long peak = peak_memory_kib(child);
    const Result r = finish(child);
    fs::remove_all(data_home);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");

    ASSERT_EQ(answers.size(), cmds.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const records::Value answer = records::parse_value(answers[i]);
        ASSERT_EQ(*answer.find("id"), records::Value{i + 1}) << "answers out of order";
        const bool ok = answer.find("ok") != nullptr;
        if (cmds[i] == "lab_view") {
            EXPECT_EQ(answers[i],
                      "{\"id\":" + std::to_string(i + 1) + ",\"err\":\"no active lab\"}");
        } else if (cmds[i] != "hero_action") { // a fold can come after the hero's hand is over
            EXPECT_TRUE(ok) << cmds[i] << ": " << answers[i].substr(0, 200);
        }
        if (cmds[i] == "end_session") {
            EXPECT_TRUE(answer.find("ok")->array()) << answers[i].substr(0, 200);
        }
    }
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryBoundKib);
}

TEST(BatchStream, OverlongLinesAreRefusedUnreadAndTheNextLineIsAnswered) {
    struct Case {
        std::string line;
        std::string answer;
    };
    const Case cases[] = {
        {zeros_line(1, std::size_t{50} << 20), kTooLong},
        {request(2, "lab_view"), R"({"id":2,"err":"no active lab"})"},
        {zeros_line(3, kMaxLine), R"({"id":3,"err":"no active lab"})"},
        {zeros_line(4, kMaxLine + 1), kTooLong},
        {std::string(kMaxLine + 1, ' ') + "\n", kTooLong},
        {request(6, "lab_view"), R"({"id":6,"err":"no active lab"})"},
    };
    Child child = spawn({"--batch"});
    std::string expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(send_unless_stalled(child, c.line, kPatienceMs));
        expected += c.answer + "\n";
    }
    EXPECT_EQ(read_lines(child, std::size(cases), kPatienceMs), expected);
    // The largest accepted line parsed, the 50 MB one skipped: memory stays far below their
    // sizes grown by parsing (2.9 GB for the 50 MB line when it was parsed).
    const long peak = peak_memory_kib(child);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryBoundKib);
    // An overlong last line without its newline is refused as the input ends.
    send(child, zeros_line(7, kMaxLine + 10).substr(0, kMaxLine + 10));
    const Result r = finish(child);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kTooLong + "\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
