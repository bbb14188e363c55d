// The `veldrin` driver as a user runs it: a child process, its stdin, stdout and exit status.
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.hpp"

namespace {

using namespace subprocess;

Result run(const std::vector<std::string>& args, std::string_view input = "") {
    Child child = spawn(args);
    send(child, input);
    return finish(child);
}

TEST(Driver, OneCommand) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // Status 1 goes with a command that was looked up and answered an error, status 2 with a
    // command line the driver cannot use. An empty `err` beside status 2 stands for the usage
    // text.
    const Case cases[] = {
        {{"--command", "get_view"}, 1, "", "no active session\n"},
        {{"--command", "get_view", "--args", "{\"x\":1}"}, 1, "", "no active session\n"},
        {{"--command", "getView", "--args", "{}"}, 1, "", "Command getView not found\n"},
        {{"--command", "hero_action", "--args", "{}"},
         1,
         "",
         "invalid args `action` for command `hero_action`: command hero_action missing "
         "required key action\n"},
        {{"--command", "get_view", "--args", "{"},
         2,
         "",
         "invalid --args: end of input at line 1 column 2\n"},
        {{"--args", "{}"}, 2, "", ""},
        {{"--batch", "--command", "get_view"}, 2, "", ""},
        {{"--frobnicate"}, 2, "", ""},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ' ' << r.err;
        EXPECT_EQ(r.out, c.out);
        // Malformed --args also end with status 2 but have a message of their own, compared whole;
        // for the usage text only its opening words are looked for.
        if (c.status != 2 || !c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_NE(r.err.find("usage: veldrin"), std::string::npos);
        }
    }
}

TEST(Driver, BatchAnswersEachLineInOrder) {
    // Eight lines give seven replies: the blank one gets none, and the last is answered without a
    // closing newline. The trailing space in "get_view " is kept, so that name is not found.
    const Result r =
        run({"--batch"}, "{\"id\":1,\"cmd\":\"end_lab\",\"args\":{}}\n"
                         "\n"
                         "{\"id\":\"two\",\"cmd\":\"hero_action\"}\n"
                         "{\"id\":[3],\"cmd\":\"get_view \",\"args\":{}}\n"
                         "{\"id\":4,\"cmd\":\"hero_action\",\"args\":{},\"bytes\":true}\n"
                         "not json\n"
                         "{\"id\":6,\"cmd\":7}\n"
                         "{\"id\":7,\"cmd\":\"get_view\",\"args\":{},\"bytes\":true}");
    // Requests that fail leave the batch's status at 0, unlike a single command, which ends with
    // 1.
    EXPECT_EQ(r.status, 0);
    // Each id comes back as the JSON it was sent as, number, string or array. It is null only for
    // the line that does not parse; a `cmd` of the wrong type still keeps its id 6.
    EXPECT_EQ(r.out, "{\"id\":1,\"ok\":null}\n"
                     "{\"id\":\"two\",\"err\":\"invalid args `action` for command `hero_action`: "
                     "command hero_action missing required key action\"}\n"
                     "{\"id\":[3],\"err\":\"Command get_view  not found\"}\n"
                     "{\"id\":4,\"err\":\"invalid args `action` for command `hero_action`: command "
                     "hero_action expected a value for key action but the IPC call used a bytes "
                     "payload\"}\n"
                     "{\"id\":null,\"err\":\"invalid request line: expected value at line 1 column "
                     "2\"}\n"
                     "{\"id\":6,\"err\":\"invalid request line: `cmd` must be a string\"}\n"
                     "{\"id\":7,\"err\":\"no active session\"}\n");
    EXPECT_EQ(r.err, "");
}

TEST(Driver, BatchOfManyLines) {
    std::string input;
    for (int i = 0; i < 2000; ++i)
        input += "{\"id\":" + std::to_string(i) + ",\"cmd\":\"lab_view\",\"args\":{}}\n";
    const Result r = run({"--batch"}, input);
    EXPECT_EQ(r.status, 0);
    std::size_t lines = 0, at = 0;
    // `at` is the offset of the next expected reply: 31 bytes on for ids 0 to 9, 32 from id 10.
    // The first mismatch stops the test, as later offsets would mean nothing.
    for (int i = 0; i < 2000; ++i) {
        const std::string line = "{\"id\":" + std::to_string(i) + ",\"err\":\"no active lab\"}\n";
        ASSERT_EQ(r.out.compare(at, line.size(), line), 0) << i;
        at += line.size();
        ++lines;
    }
    // Catches output left over after the last expected reply.
    EXPECT_EQ(at, r.out.size());
}

TEST(Driver, SignalsDuringABatchEndWithStatusZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        Child child = spawn({"--batch"});
        send(child, "{\"id\":1,\"cmd\":\"end_lab\",\"args\":{}}\n");
        // Waiting for the reply shows that the child is already in its batch; a signal sent
        // earlier could reach it while it is still starting. It also shows that a reply is written
        // out before the input ends.
        EXPECT_EQ(read_line(child), "{\"id\":1,\"ok\":null}");
        kill(child.pid, signal);
        const Result r = finish(child);
        EXPECT_EQ(r.status, 0) << strsignal(signal);
    }
}

} // namespace
