// SPDX-License-Identifier: MIT
// The previous-instance test with real processes holding and losing the locks.
#include "qtbackend/x11/InstanceLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velquine-lock-test-XXXXXX";
        folder_ = mkdtemp(tmpl);
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        setenv("DISPLAY", ":4711", 1);
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(folder_);
    }

    // A copy of the program in another process: it takes its locks as a start does, tells us
    // its answer through a pipe, optionally stays running as a settings box would, and sleeps.
    bool StartCopy(bool staysRunning = false) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            InstanceLock lock;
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

    std::string folder_;
    std::vector<pid_t> children_;
};

TEST_F(InstanceLockTest, RunningCopyIsSeenAndAKilledOneLeavesNothingStale) {
    EXPECT_FALSE(StartCopy());
    EXPECT_TRUE(InstanceLock().AnotherCopyRuns());
    KillLastCopy();
    EXPECT_FALSE(InstanceLock().AnotherCopyRuns());
}

TEST_F(InstanceLockTest, SecondCopyThatStaysRunningCountsAfterTheFirstHasGone) {
    EXPECT_FALSE(StartCopy());     // the first copy, holding the primary lock
    EXPECT_TRUE(StartCopy(true));  // a settings box opened while it runs
    std::swap(children_[0], children_[1]);
    KillLastCopy();  // the first copy ends
    EXPECT_TRUE(InstanceLock().AnotherCopyRuns());
    KillLastCopy();
    EXPECT_FALSE(InstanceLock().AnotherCopyRuns());
}

TEST_F(InstanceLockTest, DisplaysDoNotSeeEachOther) {
    EXPECT_FALSE(StartCopy());
    for (const char* other : {":4712", "otherhost:4711", ":4711x"}) {
        setenv("DISPLAY", other, 1);
        EXPECT_FALSE(InstanceLock().AnotherCopyRuns()) << other;
    }
}

TEST_F(InstanceLockTest, UnsafeFolderIsRefused) {
    chmod(folder_.c_str(), 0755);
    EXPECT_EQ(InstanceLock::LockFolder(), "/tmp/velquine-" + std::to_string(getuid()));
    const std::string link = folder_ + "-link";
    chmod(folder_.c_str(), 0700);
    std::filesystem::create_directory_symlink(folder_, link);
    setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_NE(InstanceLock::LockFolder(), link);
    std::filesystem::remove(link);
}

}  // namespace
