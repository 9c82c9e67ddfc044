// SPDX-License-Identifier: MIT
#include "WaylandWindowSystem.h"

#include "QtEnvironment.h"
#include "base/StartupTrace.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QWidget>

#include <wayland-client.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

std::string DisplayName() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display ? display : "wayland-0";
}

// Long enough for a busy compositor to take the connection and answer it.
constexpr std::chrono::milliseconds kConnectLimit{2000};

// Qt's wayland platform is a plugin of its own (qt6-wayland): without it Qt would abort.
bool QtWaylandInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty();
}

// The cover, handed to the form's window; the part follows it while it lives.
class OwnedCover final : public Cover {
public:
    OwnedCover(std::unique_ptr<WaylandCover> cover, WaylandCover*& live) : cover_(std::move(cover)), live_(live) {
        live_ = cover_.get();
    }
    ~OwnedCover() override { live_ = nullptr; }
    ::Backing& Image() override { return cover_->Image(); }
    QSize PixelSize() const override { return cover_->PixelSize(); }
    qreal Dpr() const override { return cover_->Dpr(); }
    void SetVisible(bool visible) override { cover_->SetVisible(visible); }
    bool Visible() const override { return cover_->Visible(); }
    void TakeDesktop() override { cover_->TakeDesktop(); }
    void Fill(const QColor& color, backend::Pen pen) override { cover_->Fill(color, pen); }

private:
    std::unique_ptr<WaylandCover> cover_;
    WaylandCover*& live_;
};

// The compositor's end, as the user hears of it: one line of the program's own, whoever sees
// it first. Qt's wayland platform, on a connection of its own, says so in its words and ends
// the program from its event thread as soon as its connection breaks, which is mostly before
// the part's next dispatch; so each warning of Qt's first asks whether the part's own
// connection hung up (the compositor's end closes both at once) and, if so, the part's line
// is said instead and the program ends with it. Nothing is decided by a warning's words.
std::atomic<int> linkFd{-1};
std::atomic<bool> endSaid{false};
QtMessageHandler qtMessages = nullptr;

bool HungUp(int fd, int waitMs) {
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, waitMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

std::string GoneLine() {
    return QCoreApplication::applicationName().toStdString() + ": the Wayland compositor at " + DisplayName() +
           " went away\n";
}

void WarnedByQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const int fd = linkFd.load();
    // Qt's thread may read the broken connection a moment before the kernel has closed the
    // part's: a warning waits that moment for the part's too (a warning is rare).
    if (type != QtDebugMsg && type != QtInfoMsg && fd >= 0 && HungUp(fd, 100)) {
        if (endSaid.exchange(true))
            for (;;) pause();  // the part's dispatch said it: the program is ending
        const std::string line = GoneLine();
        (void)!write(STDERR_FILENO, line.data(), line.size());
        _exit(1);
    }
    if (qtMessages) qtMessages(type, context, message);
}

}  // namespace

bool WaylandSession() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform)
        return std::strncmp(platform, "wayland", 7) == 0;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (session && std::strcmp(session, "wayland") == 0);
}

std::unique_ptr<WindowSystem> MakeWaylandWindowSystem() { return std::make_unique<WaylandWindowSystem>(); }

bool WaylandWindowSystem::CanOpen(NativeWindow, std::string& failure) {
    StartupSpan span("connect");
    std::string why;
    link_ = std::make_unique<WaylandLink>(WaitClock::now() + kConnectLimit, why);
    if (!link_->display()) {
        failure = "cannot open Wayland display " + DisplayName();
        return false;
    }
    if (!globals_.Bind(*link_, why)) {
        failure = "the Wayland compositor at " + DisplayName() + " does not answer (" + why + ")";
        return false;
    }
    if (!globals_.compositor || !globals_.shm || (!globals_.wmBase && !globals_.layerShell)) {
        failure = "the Wayland compositor at " + DisplayName() + " offers no surfaces in shared memory (" +
                  std::string(!globals_.compositor ? "wl_compositor"
                              : !globals_.shm      ? "wl_shm"
                                                   : "xdg_wm_base") +
                  ")";
        return false;
    }
    if (globals_.Outputs().empty()) {
        failure = "no monitor is active: the Wayland compositor at " + DisplayName() + " has no output";
        return false;
    }
    if (!QtWaylandInstalled()) {
        failure = "Qt's Wayland platform is not installed (package qt6-wayland)";
        return false;
    }
    globals_.outputsChanged = [this] { outputsChanged_ = true; };
    desktop_ = std::make_unique<WaylandDesktop>(*link_, globals_);
    linkFd = wl_display_get_fd(link_->display());
    qtMessages = qInstallMessageHandler(WarnedByQt);
    SetForQtUnlessSet("QT_QPA_PLATFORM", "wayland");
    // Qt's windows (the settings box, a message box) draw with Qt's raster engine into wl_shm
    // buffers and take no frame of Qt's own: Qt's client-side frame is what would load its
    // client buffer integration, EGL and, with no GPU, Mesa's software renderer (some 50 MB
    // resident) for nothing.
    SetForQtUnlessSet("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    return true;
}

bool WaylandWindowSystem::UseHost(NativeWindow, std::string& failure) {
    failure = "a host's window is an X11 window";
    return false;
}

ScreenFacts WaylandWindowSystem::PrimaryScreen() {
    WaylandOutput* primary = globals_.Primary();
    if (!primary) return {};
    const QRect logical = primary->Logical();
    const QSize pixels = primary->DevicePixels();
    const double dpr = logical.width() > 0 ? double(pixels.width()) / logical.width() : 1.0;
    return {logical, dpr, 96.0, pixels, 1440.0 / 96.0 / dpr};
}

std::unique_ptr<Cover> WaylandWindowSystem::MakeCover(CoverForm& form) {
    if (cover_ || !globals_.Primary()) return nullptr;
    auto made = std::make_unique<OwnedCover>(std::make_unique<WaylandCover>(*link_, globals_, *desktop_, form), cover_);
    cover_->SetPointerHidden(pointerHidden_);
    return made;
}

void WaylandWindowSystem::SetPointerHidden(bool hidden) {
    pointerHidden_ = hidden;
    if (cover_) cover_->SetPointerHidden(hidden);
}

// The compositor gives the keyboard to the window that it maps last or that asks for it.
std::unique_ptr<WindowSystem::Hold> WaylandWindowSystem::HoldScreen(QWidget& window, Windows) {
    window.activateWindow();
    return nullptr;
}

void WaylandWindowSystem::Present() {
    if (cover_) cover_->Present();
}

bool WaylandWindowSystem::Dispatch(std::string& failure) {
    std::string why;
    if (!link_->DispatchNow(why)) {
        // Qt's thread may be saying the same line now: it is said once, and the program ends there.
        if (endSaid.exchange(true))
            for (;;) pause();
        const int fd = wl_display_get_fd(link_->display());
        failure = "the Wayland compositor at " + DisplayName() + " went away";
        if (!HungUp(fd, 0)) failure += " (" + why + ")";
        return false;
    }
    const bool changed = outputsChanged_;
    outputsChanged_ = false;
    if (changed && screensChanged) screensChanged();
    if (cover_) cover_->EventsHandled(changed);
    globals_.ForgetGone();
    return true;
}

void WaylandWindowSystem::Flush() {
    if (link_ && link_->display()) wl_display_flush(link_->display());
}
