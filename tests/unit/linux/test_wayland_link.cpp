// SPDX-License-Identifier: MIT
// The Wayland part's bounded waits: the time left to a deadline as a wait takes it, and a
// compositor's socket that takes the connection and never answers, which ends the wait at its
// deadline and not before.
#include "CompositorSocket.h"
#include "qtbackend/wayland/WaylandLink.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <climits>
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

// Listening, never accepting: the kernel takes the connection, nothing ever answers.
class SilentCompositorTest : public CompositorSocketTest {
protected:
    void SetUp() override {
        CompositorSocketTest::SetUp();
        ASSERT_EQ(listen(socket_, 4), 0);
    }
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
