#pragma once
// A draw observer that keeps every DrawPicture call, for the tests of what a form draws.
#include "runtime/Seams.h"

#include <functional>
#include <vector>

struct DrawRecorder : DrawObserver {
    struct Draw {
        const void* form;
        const void* picture;
        Single x, y, width, height;
    };
    std::vector<Draw> draws;
    std::function<void()> onDraw;  // after the draw is recorded
    void DrawPicture(const void* form, const void* picture, Single x, Single y, Single width,
                     Single height) override {
        draws.push_back({form, picture, x, y, width, height});
        if (onDraw) onDraw();
    }
};
