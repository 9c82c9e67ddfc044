// SPDX-License-Identifier: MIT
// The previous-instance test with real processes holding and losing the selections of an X
// server of the test's own.
#include "x11/SelectionLock.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Xvfb servers of the suite's own, each on a display of its own; skipped where there are none.
struct Server {
    pid_t pid = -1;
    std::string display;
};
std::vector<Server> servers;

Server StartServer() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Server server{fork(), {}};
    if (server.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the tests, however they end
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "64x64x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) server.display = ":" + number;
    return server;
}

class InstanceLockTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* display = std::getenv("DISPLAY")) savedDisplay = display;
        for (int i = 0; i < 2; ++i) servers.push_back(StartServer());
    }
    static void TearDownTestSuite() {
        if (savedDisplay.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", savedDisplay.c_str(), 1);
        for (const Server& server : servers) {
            if (server.pid <= 0) continue;
            kill(server.pid, SIGTERM);
            waitpid(server.pid, nullptr, 0);
        }
        servers.clear();
    }
    void SetUp() override {
        for (const Server& server : servers)
            if (server.display.empty()) GTEST_SKIP() << "no Xvfb";
        setenv("DISPLAY", servers[0].display.c_str(), 1);
    }
    void TearDown() override {
        while (!children_.empty()) KillLastCopy();
    }

    // A copy of the program in another process: it takes its selections as a start does,
    // tells us its answer through a pipe, optionally stays running as a settings box would,
    // and sleeps.
    bool StartCopy(bool staysRunning = false) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            SelectionLock lock;
            const char answer = lock.AnotherCopyRuns() ? 'T' : 'F';
            if (staysRunning) lock.RegisterRunningCopy();
            [[maybe_unused]] auto n = write(fds[1], &answer, 1);
            pause();
            _exit(0);
        }
        close(fds[1]);
        children_.push_back(pid);
        char answer = 0;
        [[maybe_unused]] auto n = read(fds[0], &answer, 1);
        close(fds[0]);
        return answer == 'T';
    }

    void KillLastCopy() {
        kill(children_.back(), SIGKILL);
        waitpid(children_.back(), nullptr, 0);
        children_.pop_back();
    }

    // The server frees a dead copy's selections once it has seen its connection close: soon,
    // but not before the next request of another client.
    static bool NoCopySeenSoon() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SelectionLock().AnotherCopyRuns()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Whether the primary selection has no owner, within the same time.
    static bool PrimaryFreedSoon() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const char name[] = "_VELQUINE_S0";
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t primary = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(atom);
        bool freed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!freed && std::chrono::steady_clock::now() < deadline) {
            auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, primary), nullptr);
            freed = owner && owner->owner == XCB_WINDOW_NONE;
            std::free(owner);
            if (!freed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        xcb_disconnect(c);
        return freed;
    }

    std::vector<pid_t> children_;
    static inline std::string savedDisplay;
};

TEST_F(InstanceLockTest, RunningCopyIsSeenAndAKilledOneLeavesNothingStale) {
    EXPECT_FALSE(StartCopy());
    EXPECT_TRUE(SelectionLock().AnotherCopyRuns());
    KillLastCopy();
    EXPECT_TRUE(NoCopySeenSoon());
}

TEST_F(InstanceLockTest, SecondCopyThatStaysRunningCountsAfterTheFirstHasGone) {
    EXPECT_FALSE(StartCopy());     // the first copy, owning the primary selection
    EXPECT_TRUE(StartCopy(true));  // a settings box opened while it runs
    std::swap(children_[0], children_[1]);
    KillLastCopy();  // the first copy ends
    ASSERT_TRUE(PrimaryFreedSoon());
    EXPECT_TRUE(SelectionLock().AnotherCopyRuns());
    KillLastCopy();
    EXPECT_TRUE(NoCopySeenSoon());
}

TEST_F(InstanceLockTest, DisplaysDoNotSeeEachOther) {
    EXPECT_FALSE(StartCopy());
    setenv("DISPLAY", servers[1].display.c_str(), 1);
    EXPECT_FALSE(SelectionLock().AnotherCopyRuns());
    setenv("DISPLAY", servers[0].display.c_str(), 1);
    EXPECT_TRUE(SelectionLock().AnotherCopyRuns());
}

TEST_F(InstanceLockTest, ACopyThatHoldsThePrimaryAsksNoMore) {
    SelectionLock lock;
    EXPECT_FALSE(lock.AnotherCopyRuns());
    EXPECT_FALSE(lock.AnotherCopyRuns());
    EXPECT_TRUE(StartCopy());
}

}  // namespace
