// SPDX-License-Identifier: MIT
#include "runtime/Screen.h"

#include "Runtime.h"

namespace {

// The screen as the backend measures it: its device pixels, each so many twips.
struct BackendMetrics : ScreenMetricsService {
    // Fetched at each call, so constructing the static backendMetrics does not create the runtime
    // during static initialisation.
    static backend::Backend& Backend() { return Runtime::Get().Backend(); }
    // 1920 pixels at 15 twips each give 28800. The product is formed first and converted to Single
    // once.
    Single Width() override { return static_cast<Single>(Backend().ScreenPixels().width * Backend().TwipsPerPixelX()); }
    Single Height() override {
        return static_cast<Single>(Backend().ScreenPixels().height * Backend().TwipsPerPixelY());
    }
    Single TwipsX() override { return static_cast<Single>(Backend().TwipsPerPixelX()); }
    Single TwipsY() override { return static_cast<Single>(Backend().TwipsPerPixelY()); }
};

BackendMetrics backendMetrics;

// Chosen anew for every query, so a service put into the seam later takes effect at once.
ScreenMetricsService& Metrics() { return Seam<ScreenMetricsService>::Or(backendMetrics); }

}  // namespace

Single ScreenWidth() { return Metrics().Width(); }
Single ScreenHeight() { return Metrics().Height(); }
Single PixelTwipsX() { return Metrics().TwipsX(); }
Single PixelTwipsY() { return Metrics().TwipsY(); }
