// SPDX-License-Identifier: MIT
#pragma once
// A screen of any size in twips, at 15 twips a pixel unless a test says otherwise.
#include "runtime/testing/Seams.h"

struct FakeScreen : ScreenMetricsService {
    FakeScreen() = default;
    FakeScreen(Single widthTwips, Single heightTwips) : width(widthTwips), height(heightTwips) {}
    Single width = 9600, height = 7200;  // twips
    Single twipsX = 15, twipsY = 15;
    Single Width() override { return width; }
    Single Height() override { return height; }
    Single TwipsX() override { return twipsX; }
    Single TwipsY() override { return twipsY; }
};
