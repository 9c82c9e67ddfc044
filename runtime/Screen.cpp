/*
 * Answers screen and pixel sizes in twips, from an installed service or from Qt. The Qt answers
 * are worked out at each call, so a changed screen or host window shows at once.
 */
#include "runtime/Screen.h"

#include "runtime/HostWindow.h"
#include "runtime/ProgramState.h"
#include "runtime/SeamsImpl.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The screen of the program, or what Qt knows of it; 96 DPI and 1:1 without one.
struct QtScreenMetrics : ScreenMetricsService {
    static QScreen* Screen() { return qGuiApp ? QGuiApplication::primaryScreen() : nullptr; }
    static qreal TwipsPerLogicalPixel() {
        QScreen* s = Screen();
        // An inch has 1440 twips, so 96 DPI gives 15 per logical pixel.
        return 1440.0 / (s ? s->logicalDotsPerInch() : 96.0);
    }
    static qreal Dpr() {
        QScreen* s = Screen();
        return s ? s->devicePixelRatio() : 1.0;
    }
    // In a host's window the screen is that window.
    static QSize HostSize() { return State().hostWindow ? HostWindowPixelSize(State().hostWindow) : QSize(); }
    Single Width() override {
        // The host's size is in device pixels, hence TwipsX: 800 pixels at 7.5 twips are 6000.
        // Screen geometry below is in logical pixels: 1920 at 15 are 28800. With no screen the
        // width is 0.
        if (State().hostWindow) return static_cast<Single>(HostSize().width() * TwipsX());
        QScreen* s = Screen();
        return static_cast<Single>((s ? s->geometry().width() : 0) * TwipsPerLogicalPixel());
    }
    Single Height() override {
        if (State().hostWindow) return static_cast<Single>(HostSize().height() * TwipsY());
        QScreen* s = Screen();
        return static_cast<Single>((s ? s->geometry().height() : 0) * TwipsPerLogicalPixel());
    }
    // Twips per device pixel: 15 at a ratio of 2 gives 7.5.
    Single TwipsX() override { return static_cast<Single>(TwipsPerLogicalPixel() / Dpr()); }
    Single TwipsY() override { return static_cast<Single>(TwipsPerLogicalPixel() / Dpr()); }
};

QtScreenMetrics qtMetrics;
ScreenMetricsService* installed = nullptr;

}  // namespace

// The service is not owned and must outlive its use here.
void InstallScreenMetrics(ScreenMetricsService* service) { installed = service; }
ScreenMetricsService& CurrentScreenMetrics() { return installed ? *installed : qtMetrics; }

Single ScreenWidth() { return CurrentScreenMetrics().Width(); }
Single ScreenHeight() { return CurrentScreenMetrics().Height(); }
Single PixelTwipsX() { return CurrentScreenMetrics().TwipsX(); }
Single PixelTwipsY() { return CurrentScreenMetrics().TwipsY(); }
