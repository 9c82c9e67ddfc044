// SPDX-License-Identifier: MIT
// The one-copy lock of a Wayland display, beside a socket of the test's own: the copies of one
// compositor find each other however $WAYLAND_DISPLAY names it, a copy that stays running
// without the lock (a settings box) still counts once the first has gone, and a runtime folder
// open to others holds no lock.
#include "CompositorSocket.h"
#include "qtbackend/wayland/SocketLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

using SocketLockTest = CompositorSocketTest;

TEST_F(SocketLockTest, TheCopiesOfOneCompositorFindEachOtherByEverySpellingOfItsSocket) {
    auto first = std::make_unique<SocketLock>();
    EXPECT_FALSE(first->AnotherCopyRuns());
    EXPECT_FALSE(first->AnotherCopyRuns()) << "a copy asking again still holds it";
    const std::string absolute = runtime_ + "/wayland-test";
    for (const auto& [display, runtime] : {std::pair<const char*, const char*>{"wayland-test", runtime_.c_str()},
                                           {absolute.c_str(), nullptr},
                                           {absolute.c_str(), "/nonexistent"}}) {
        SCOPED_TRACE(display);
        Use(display, runtime);
        EXPECT_TRUE(SocketLock().AnotherCopyRuns());
    }
    first.reset();
    Use("wayland-test", runtime_.c_str());
    EXPECT_FALSE(SocketLock().AnotherCopyRuns()) << "the lock went with the copy";
}

TEST_F(SocketLockTest, ASettingsBoxOpenedBesideACopyCountsOnceThatCopyHasGone) {
    auto saver = std::make_unique<SocketLock>();
    ASSERT_FALSE(saver->AnotherCopyRuns());
    SocketLock box;
    EXPECT_TRUE(box.AnotherCopyRuns());
    box.RegisterRunningCopy();
    saver.reset();
    EXPECT_TRUE(SocketLock().AnotherCopyRuns()) << "the box still runs";
}

TEST_F(SocketLockTest, WithoutASafeFolderOrASocketThereIsNoLock) {
    ASSERT_EQ(chmod(runtime_.c_str(), 0777), 0);  // others could put files in it
    testing::internal::CaptureStderr();
    SocketLock open;
    EXPECT_FALSE(open.AnotherCopyRuns());
    EXPECT_FALSE(SocketLock().AnotherCopyRuns()) << "no lock: every copy runs";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no safe place for the one-copy lock"), std::string::npos);
    ASSERT_EQ(chmod(runtime_.c_str(), 0700), 0);
    Use("wayland-none", runtime_.c_str());
    EXPECT_FALSE(SocketLock().AnotherCopyRuns());
}

}  // namespace
