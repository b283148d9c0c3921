#include "platform/system/ending_signals.h"
#include "platform/system/process_launch.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// And a tied run the same, as one number: the code, 128 + the signal, or -1.
TEST(RunAndWait, ReportsHowTheProgramEnded) {
    const qtest::DefaultEndingSignalsHere defaults;
    struct Case {
        std::vector<std::string> argv;
        bool started, signalled;
        int code;
    } cases[] = {
        {{"/bin/sh", "-c", "exit 0"}, true, false, 0},
        {{"sh", "-c", "exit $#", "sh", "a", "b c"}, true, false, 2},  // found in PATH, arguments kept whole
        {{"/bin/sh", "-c", "exit 137"}, true, false, 137},
        {{"/bin/sh", "-c", "kill -9 $$"}, true, true, SIGKILL},
        {{"sh", "-c", "kill -TERM $$"}, true, true, SIGTERM},
        {{"/nonexistent/program"}, false, false, 0},
        {{"quillon-no-such-program"}, false, false, 0},
        {{""}, false, false, 0},
        {{}, false, false, 0},
    };
    for (const Case& c : cases) {
        const psys::exit_status s = psys::run_and_wait(c.argv);
        const std::string what = c.argv.empty() ? "no arguments" : c.argv.back();
        EXPECT_EQ(s.started, c.started) << what;
        EXPECT_EQ(s.signalled, c.signalled) << what;
        EXPECT_EQ(s.code, c.code) << what;
        EXPECT_EQ(psys::run_tied(c.argv), !c.started ? -1 : c.signalled ? 128 + c.code : c.code) << what;
    }
}

TEST(RunTied, TheProgramEndsWithItsStarter) {
    qtest::TempDir dir;
    const std::string pidFile = dir.str() + "/pid";
    // The tie ends the program with SIGTERM.
    const qtest::DefaultEndingSignalsHere defaults;
    // The starter is a process of its own, killed without a chance to clean up.
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        psys::run_tied({"sh", "-c", "echo $$ > '" + pidFile + "'.new && mv '" + pidFile + "'.new '" + pidFile +
                                        "' && exec sleep 60"});
        _exit(0);
    }
    pid_t program = 0;
    qtest::Eventually([&] { return bool(std::ifstream(pidFile) >> program); });
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    ASSERT_NE(program, 0) << "the program never started";
    EXPECT_TRUE(qtest::Eventually([&] { return qtest::ProcessGone(program); }))
        << "the program outlived its starter";
    if (!qtest::ProcessGone(program)) kill(program, SIGKILL);

    // And with an ending signal the starter takes on another thread than the
    // one that waits in poll (a game's box, the signal taken by its audio
    // thread), which nothing else wakes before the program ends; what the
    // program started goes with it (SDL's box draws in a process of its own).
    const std::string startedFile = dir.str() + "/started";
    const pid_t catcher = fork();
    ASSERT_GE(catcher, 0);
    if (catcher == 0) {
        qtest::DefaultEndingSignals();
        psys::catch_ending_signals();
        std::atomic<pid_t> waiterId{0};
        int status = -2;
        std::thread waiter([&] {
            waiterId = pid_t(syscall(SYS_gettid));
            status = psys::run_tied({"sh", "-c", "sleep 60 & echo $! > '" + startedFile + "'; wait"});
        });
        const auto polling = [&] {
            std::ifstream at("/proc/self/task/" + std::to_string(waiterId.load()) + "/syscall");
            long number = -1;
            return waiterId.load() != 0 && (at >> number) && (number == SYS_poll || number == SYS_ppoll);
        };
        pid_t started = 0;
        const auto running = [&] { return bool(std::ifstream(startedFile) >> started); };
        const bool waits = qtest::Eventually(polling) && qtest::Eventually(running);
        // This thread's own, which the waiting one never takes.
        raise(SIGTERM);
        waiter.join();
        _exit(!waits ? 2 : status == 128 + SIGTERM ? 0 : 1);
    }
    EXPECT_EQ(qtest::WaitExit(catcher), 0)
        << "2: the wait was never seen in poll; 1: not ended by the signal; -1: the wait slept through it";
    pid_t started = 0;
    ASSERT_TRUE(std::ifstream(startedFile) >> started);
    EXPECT_TRUE(qtest::Eventually([&] { return qtest::ProcessGone(started); }))
        << "what the program started outlived it";
    if (!qtest::ProcessGone(started)) kill(started, SIGKILL);
}

} // namespace
