// SPDX-License-Identifier: MIT
// The Windows previous-instance test: copies of the program stand here as InstanceMutex objects
// over names of the test's own, since a named mutex is as visible in one process as in two.
#include "win32backend/InstanceMutex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class InstanceMutexTest : public testing::Test {
protected:
    std::unique_ptr<InstanceMutex> Copy() {
        return std::make_unique<InstanceMutex>(primary_.c_str(), presence_.c_str());
    }

private:
    // Names no other run shares.
    const std::string base_ = "Local\\velquine-test." + std::to_string(GetCurrentProcessId()) + "." +
                              testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string primary_ = base_ + ".primary";
    const std::string presence_ = base_ + ".presence";
};

TEST_F(InstanceMutexTest, TheFirstCopyRunsAloneAndLaterOnesSeeIt) {
    auto first = Copy();
    EXPECT_FALSE(first->AnotherCopyRuns());
    auto second = Copy();
    EXPECT_TRUE(second->AnotherCopyRuns());
    second.reset();
    EXPECT_TRUE(Copy()->AnotherCopyRuns()) << "a refused copy did not take the lock over";
    first.reset();
    EXPECT_FALSE(Copy()->AnotherCopyRuns()) << "the lock goes with its copy";
}

TEST_F(InstanceMutexTest, ASettingsBoxThatStaysCountsAfterTheFirstCopyHasGone) {
    auto saver = Copy();
    EXPECT_FALSE(saver->AnotherCopyRuns());
    auto settings = Copy();
    EXPECT_TRUE(settings->AnotherCopyRuns());
    settings->RegisterRunningCopy();
    saver.reset();
    EXPECT_TRUE(Copy()->AnotherCopyRuns());
    settings.reset();
    EXPECT_FALSE(Copy()->AnotherCopyRuns());
}

}  // namespace
