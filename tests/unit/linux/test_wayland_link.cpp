// SPDX-License-Identifier: MIT
// The Wayland part's bounded waits: the time left to a deadline as a wait takes it, and a
// compositor's socket that takes the connection and never answers, which ends the wait at its
// deadline and not before.
#include "qtbackend/wayland/WaylandLink.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(DeadlineTest, TheTimeLeftIsRoundedUpAndNoneOncePassed) {
    EXPECT_EQ(MsLeft(WaitClock::now() - 1s), 0);
    EXPECT_EQ(MsLeft(WaitClock::now() - 1ns), 0);
    // Less than a millisecond left is still a wait, not a deadline passed.
    EXPECT_GE(MsLeft(WaitClock::now() + 500us), 1);
    const int twoSeconds = MsLeft(WaitClock::now() + 2s);
    EXPECT_LE(twoSeconds, 2000);
    EXPECT_GT(twoSeconds, 1000);
    EXPECT_EQ(MsLeft(Deadline::max()), INT_MAX);
}

class SilentCompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/velquine-wayland-link-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime_ = folder;
        listening_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const std::string path = runtime_ + "/wayland-silent";
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        ASSERT_EQ(bind(listening_, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
        // Listening, never accepting: the kernel takes the connection, nothing ever answers.
        ASSERT_EQ(listen(listening_, 4), 0);
        setenv("WAYLAND_DISPLAY", "wayland-silent", 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        unsetenv("WAYLAND_SOCKET");
    }
    void TearDown() override {
        close(listening_);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime_);
    }

    std::string runtime_;
    int listening_ = -1;
};

TEST_F(SilentCompositorTest, ARoundTripEndsAtTheDeadlineAndSaysSo) {
    const Deadline deadline = WaitClock::now() + 200ms;
    std::string why;
    WaylandLink link(deadline, why);
    ASSERT_NE(link.display(), nullptr) << why;
    EXPECT_FALSE(link.RoundTrip(why));
    EXPECT_EQ(why, "timed out waiting for the compositor");
    EXPECT_EQ(MsLeft(deadline), 0) << "gave up before its deadline";
}

TEST_F(SilentCompositorTest, EachWaitOfALastingConnectionHasTheDeadlineItIsGiven) {
    std::string why;
    WaylandLink link(WaitClock::now() + 10s, why);
    ASSERT_NE(link.display(), nullptr) << why;
    const Deadline later = WaitClock::now() + 100ms;
    link.SetDeadline(later);
    EXPECT_FALSE(link.DispatchUntil([] { return false; }, why));
    EXPECT_EQ(why, "timed out waiting for the compositor");
    EXPECT_EQ(MsLeft(later), 0);
}

}  // namespace
