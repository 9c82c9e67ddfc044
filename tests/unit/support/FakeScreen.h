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
    // A screen of width x height pixels at `twips` twips a pixel.
    void SetPixels(int pixelsWide, int pixelsHigh, Single twips) {
        width = static_cast<Single>(pixelsWide) * twips;
        height = static_cast<Single>(pixelsHigh) * twips;
        twipsX = twipsY = twips;
    }
};
