// SPDX-License-Identifier: MIT
#pragma once
// A draw observer that keeps every DrawPicture call, for the tests of what a form draws.
#include "runtime/testing/Seams.h"

#include <functional>
#include <vector>

struct DrawRecorder : DrawObserver {
    struct Draw {
        const Form* form;
        Picture picture;
        Single x, y, width, height;
    };
    std::vector<Draw> draws;
    std::function<void()> onDraw;  // after the draw is recorded
    void DrawPicture(const Form& form, const Picture& picture, Single x, Single y, Single width,
                     Single height) override {
        draws.push_back({&form, picture, x, y, width, height});
        if (onDraw) onDraw();
    }
};
