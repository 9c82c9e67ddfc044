// SPDX-License-Identifier: MIT
#include "DeviceContext.h"

#include <algorithm>
#include <vector>

namespace {

// The contexts alive now, so that a stale or made-up handle is refused, not followed.
std::vector<DeviceContext*>& Live() {
    static std::vector<DeviceContext*> live;
    return live;
}

}  // namespace

DeviceContext::DeviceContext() { Live().push_back(this); }

DeviceContext::~DeviceContext() { std::erase(Live(), this); }

DeviceContext* DeviceContext::From(HDC hdc) {
    auto* dc = reinterpret_cast<DeviceContext*>(hdc);
    const auto& live = Live();
    return std::find(live.begin(), live.end(), dc) != live.end() ? dc : nullptr;
}
