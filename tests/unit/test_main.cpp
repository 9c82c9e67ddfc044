// SPDX-License-Identifier: MIT
// The unit tests run headless where the backend can (Qt's offscreen platform), with one runtime
// opened for all tests.
#include "runtime/testing/Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
#ifndef _WIN32
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    if (!StartRuntimeForTests(argc, argv)) return 1;
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    EndRuntimeForTests();
    return status;
}
