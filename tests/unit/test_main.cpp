// SPDX-License-Identifier: MIT
// The unit tests run headless where the backend can (Qt's offscreen platform), with one runtime
// opened for all tests.
#include "runtime/testing/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Listing the tests (as the build does, with no display to open) needs no runtime.
bool OnlyListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    const bool listing = OnlyListing(argc, argv);
    if (!listing && !StartRuntimeForTests(argc, argv)) return 1;
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (!listing) EndRuntimeForTests();
    return status;
}
