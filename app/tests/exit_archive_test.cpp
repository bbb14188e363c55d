// The driver's other exits archive like a window close: SIGTERM, SIGINT, SIGHUP and the end of
// batch input each store the live session, in a forked child that runs the driver's own pieces;
// a session that cannot be stored is named on stderr and the status is 1.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/driver.hpp"
#include "app/history_store.hpp"
#include "history_folder.hpp"
#include "poker/cash/session.hpp"

namespace {

poker::Session session_with_a_hand() {
    const poker::TableConfig config{6, 50, 100, 0, 10000, 0, 0, false};
    poker::Session s =
        poker::new_session(config, 0, poker::Difficulty::Easy, poker::Rng::from_u64(21));
    while (s.game.to_act) {
        if (poker::bot_step(s)) continue;
        if (poker::seat_action(s, 0, poker::Action::fold())) std::_Exit(3);
    }
    return s;
}

class ExitArchive : public HistoryFolderTest {
  protected:
    // 0: end of input; else the signal sent while the batch waits for input. `nohup`: the child
    // starts with SIGHUP ignored, and the signal must leave it running until its input ends.
    int run_child(int signal, bool nohup = false) {
        int ready[2], input[2], err[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(input), 0);
        EXPECT_EQ(::pipe(err), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(err[1], 2);
            if (nohup) std::signal(SIGHUP, SIG_IGN);
            app::block_exit_signals();
            app::AppState state;
            state.session_slot.lock()->emplace(session_with_a_hand());
            const app::AppHandle h = handle();
            app::DriverContext context{state, h, {}};
            app::start_exit_signal_thread(context);
            ::close(input[1]);
            std::FILE* in = ::fdopen(input[0], "r");
            const char tick = 1;
            if (::write(ready[1], &tick, 1) != 1) std::_Exit(4);
            std::_Exit(app::run_batch(context, in, stdout));
        }
        ::close(ready[1]);
        ::close(input[0]);
        ::close(err[1]);
        char tick = 0;
        EXPECT_EQ(::read(ready[0], &tick, 1), 1);
        ::close(ready[0]);
        int status = -1;
        if (nohup) {
            ::kill(child, signal);
            ::usleep(300 * 1000);
            EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "ended by an ignored hang-up";
            ::close(input[1]);
            ::waitpid(child, &status, 0);
        } else if (signal != 0) {
            ::kill(child, signal); // the input stays open: only the signal can end the child
            ::waitpid(child, &status, 0);
            ::close(input[1]);
        } else {
            ::close(input[1]);
            ::waitpid(child, &status, 0);
        }
        said_.clear();
        char buffer[4096];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) said_.append(buffer, n);
        ::close(err[0]);
        return status;
    }

    std::string said_; // the child's stderr
};

TEST_F(ExitArchive, SignalsAndEndOfInputArchiveTheLiveSession) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, 0}) {
        std::filesystem::remove_all(folder());
        const int status = run_child(signal);
        ASSERT_TRUE(WIFEXITED(status)) << signal << " " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
        const app::HistoryLock lock(handle());
        const auto list = app::load_session_history(lock, handle());
        ASSERT_EQ(list.state, app::LoadState::Read) << signal;
        ASSERT_EQ(list.value.size(), 1u) << signal;
        EXPECT_EQ(list.value[0].summary.hands_played, 1u) << signal;
    }
}

TEST_F(ExitArchive, AHangUpThatWasIgnoredAtStartStaysIgnored) {
    const int status = run_child(SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const app::HistoryLock lock(handle());
    EXPECT_EQ(app::load_session_history(lock, handle()).value.size(), 1u); // stored at the end
}

TEST_F(ExitArchive, ASessionThatCannotBeStoredIsNamedAndTheStatusIs1) {
    for (int signal : {SIGHUP, 0}) {
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(file("history.lock"));
        const int status = run_child(signal);
        ASSERT_TRUE(WIFEXITED(status)) << signal << " " << status;
        EXPECT_EQ(WEXITSTATUS(status), 1) << signal;
        EXPECT_NE(said_.find("veldrin: could not store the session: cannot lock " +
                             file("history.lock").string() +
                             ": it is a folder, not a regular file; it is lost as the program "
                             "ends\n"),
                  std::string::npos)
            << said_;
        EXPECT_EQ(names(), std::vector<std::string>{"history.lock"}) << signal;
    }
}

} // namespace
