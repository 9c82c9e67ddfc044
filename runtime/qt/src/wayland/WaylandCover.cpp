// SPDX-License-Identifier: MIT
#include "WaylandCover.h"

#include "base/StartupTrace.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>

namespace {

// Long enough for a busy compositor to configure a surface.
constexpr std::chrono::milliseconds kConfigureLimit{2000};
// Long enough for a compositor to draw the desktop on an output that came.
constexpr std::chrono::milliseconds kSettle{1000};
// About a frame: a compositor that holds both buffers longer gets a third.
constexpr std::chrono::milliseconds kReleaseLimit{20};

}  // namespace

WaylandCover::WaylandCover(WaylandLink& link, WaylandGlobals& globals, WaylandDesktop& desktop, CoverForm& form)
    : link_(link),
      globals_(globals),
      desktop_(desktop),
      form_(form),
      seat_(globals, *this),
      image_(globals.shm, [this](const std::function<bool()>& released) { AwaitRelease(released); }) {
    if (WaylandOutput* primary = globals.Primary()) primary_ = primary->global;
    for (WaylandOutput* output : globals.Outputs()) {
        auto monitor = std::make_unique<Monitor>();
        monitor->output = output;
        monitors_.push_back(std::move(monitor));
    }
}

WaylandCover::~WaylandCover() {
    monitors_.clear();
    wl_display_flush(link_.display());
}

WaylandCover::Monitor* WaylandCover::Primary() const {
    for (const auto& m : monitors_)
        if (m->output->global == primary_) return m.get();
    return nullptr;
}

WaylandCover::Monitor* WaylandCover::Of(wl_surface* surface) const {
    for (const auto& m : monitors_)
        if (m->surface && m->surface->Surface() == surface) return m.get();
    return nullptr;
}

QSize WaylandCover::PixelSize() const {
    const Monitor* primary = Primary();
    if (!primary) return {};
    return primary->surface ? primary->surface->PixelSize() : primary->output->DevicePixels();
}

qreal WaylandCover::Dpr() const {
    const Monitor* primary = Primary();
    if (!primary) return 1.0;
    if (primary->surface) return primary->surface->Scale();
    const QRect logical = primary->output->Logical();
    return logical.width() > 0 ? qreal(primary->output->DevicePixels().width()) / logical.width() : 1.0;
}

// Showing -----------------------------------------------------------------------------------------

void WaylandCover::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!visible) {
        for (auto& m : monitors_) m->surface.reset();
        pointerOn_ = keyboardOn_ = nullptr;
        wl_display_flush(link_.display());
        return;
    }
    StartupSpan span("cover");
    for (auto& m : monitors_)
        if (!m->coveredFrom) Show(*m);
    // The first frame goes before the program's next wait, with what the form draws until then
    // (the tint over the desktop): a backdrop committed now, and filled then, would need a second
    // buffer while the compositor holds the first.
    WaitForConfigures();
}

void WaylandCover::Show(Monitor& monitor) {
    if (!monitor.surface)
        monitor.surface = std::make_unique<CoverSurface>(globals_, *monitor.output, form_.Caption(), *this);
}

// The surfaces are shown once the compositor has configured them: waited for, within a limit,
// so that the first frame covers every output.
void WaylandCover::WaitForConfigures() {
    std::string why;
    link_.SetDeadline(WaitClock::now() + kConfigureLimit);
    link_.DispatchUntil(
        [this] {
            return std::all_of(monitors_.begin(), monitors_.end(),
                               [](const auto& m) { return !m->surface || m->surface->Configured(); });
        },
        why);
}

void WaylandCover::Present() {
    // The first frame that goes with the form drawn ends the start-up's trace.
    StartupSpan span("paint");
    CoverOutputsThatCame();
    for (auto& m : monitors_) {
        if (!m->surface) continue;
        if (m->output->global == primary_) {
            // The form's image going to the compositor is its paint, for the start-up's trace.
            StartupSpan span("paint");
            m->surface->Present(image_);
            continue;
        }
        if (!m->backdrop) MakeBackdrop(*m, QImage());
        FitBackdrop(*m);
        m->surface->Present(*m->backdrop);
    }
    wl_display_flush(link_.display());
}

void WaylandCover::Configured(CoverSurface&) {}

// A toplevel asked to close, or a layer surface ended: the form's own surface asks the form, an
// other output's goes.
void WaylandCover::Closed(CoverSurface& surface) {
    Monitor* monitor = Of(surface.Surface());
    if (!monitor) return;
    if (monitor->output->global == primary_) {
        gone_ = true;
        Queue([this] { form_.Events().CloseRequested(); });
        return;
    }
    if (pointerOn_ == surface.Surface()) pointerOn_ = nullptr;
    if (keyboardOn_ == surface.Surface()) keyboardOn_ = nullptr;
    monitor->surface.reset();
}

// Something came over a surface whole (the compositor no longer shows it on its output): seen
// once the connection's events are handled, when the outputs are not settling.
void WaylandCover::Hidden(CoverSurface& surface) {
    if (Of(surface.Surface())) hidden_ = true;
}

// Backdrops ---------------------------------------------------------------------------------------

void WaylandCover::MakeBackdrop(Monitor& monitor, const QImage& desktop) {
    const QSize size = monitor.surface ? monitor.surface->PixelSize() : monitor.output->DevicePixels();
    monitor.backdrop = std::make_unique<SurfaceImage>(globals_.shm);
    // White where no desktop comes over it whole.
    monitor.backdrop->Resize(size, desktop.isNull() ? QColor(Qt::white) : QColor());
    if (!desktop.isNull())
        monitor.backdrop->Write(
            desktop.size() == size ? desktop : desktop.scaled(size).convertToFormat(QImage::Format_RGB32),
            QPoint(0, 0));
    for (const auto& [color, pen] : form_.Fills()) monitor.backdrop->Fill(QRect(QPoint(0, 0), size), color, pen);
}

// An output that changed its size keeps what fits; the rest is the plain backdrop under the fills.
void WaylandCover::FitBackdrop(Monitor& monitor) {
    const QSize size = monitor.surface->PixelSize();
    const QSize before = monitor.backdrop->Size();
    if (size == before || size.isEmpty()) return;
    monitor.backdrop->Resize(size, Qt::white);
    const QRegion grown = QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), before));
    for (const QRect& r : grown)
        for (const auto& [color, pen] : form_.Fills()) monitor.backdrop->Fill(r, color, pen);
}

void WaylandCover::TakeDesktop() {
    desktopTaken_ = true;
    // The form's image is the primary's desktop as grabbed: a copy of it (the form's picture)
    // need not be made, and each other output's snapshot goes once its backdrop has it.
    image_.SameAs(desktop_.Grabbed());
    for (auto& m : monitors_)
        if (m->output->global != primary_) MakeBackdrop(*m, desktop_.TakeOut(m->output->Name()));
    desktop_.Release();
}

// The compositor shows the form's latest frame: the buffer it showed before comes back then.
void WaylandCover::AwaitRelease(const std::function<bool()>& released) {
    std::string why;
    link_.SetDeadline(WaitClock::now() + kReleaseLimit);
    link_.DispatchUntil(released, why);
}

void WaylandCover::Fill(const QColor& color, backend::Pen pen) {
    for (auto& m : monitors_)
        if (m->backdrop) m->backdrop->Fill(QRect(QPoint(0, 0), m->backdrop->Size()), color, pen);
}

// Outputs that come, go and change ----------------------------------------------------------------

void WaylandCover::OutputsChanged() {
    settleUntil_ = std::chrono::steady_clock::now() + kSettle;
    const std::vector<WaylandOutput*> outputs = globals_.Outputs();
    const auto present = [&](const WaylandOutput* o) {
        return std::find(outputs.begin(), outputs.end(), o) != outputs.end();
    };
    for (auto& m : monitors_) {
        if (present(m->output) || !m->surface) continue;
        if (pointerOn_ == m->surface->Surface()) pointerOn_ = nullptr;
        if (keyboardOn_ == m->surface->Surface()) keyboardOn_ = nullptr;
    }
    std::erase_if(monitors_, [&](const auto& m) { return !present(m->output); });
    if (!Primary()) {
        // The primary went: the form's image moves to the new one, over that output's backdrop.
        WaylandOutput* chosen = globals_.Primary();
        primary_ = chosen ? chosen->global : 0;
        if (Monitor* primary = Primary(); primary && primary->backdrop) {
            const QImage backdrop = primary->backdrop->Read(QRect(QPoint(0, 0), primary->backdrop->Size()));
            image_.Resize(backdrop.size(), Qt::white);
            image_.Write(backdrop, QPoint(0, 0));
            primary->backdrop.reset();
        }
    }
    for (WaylandOutput* output : outputs) {
        if (std::any_of(monitors_.begin(), monitors_.end(), [&](const auto& m) { return m->output == output; }))
            continue;
        auto monitor = std::make_unique<Monitor>();
        monitor->output = output;
        monitor->coveredFrom = std::chrono::steady_clock::now() + kSettle;
        monitors_.push_back(std::move(monitor));
    }
    for (auto& m : monitors_)
        if (m->surface) m->surface->KeepOnOutput();
}

// Each output that came and has settled: its desktop taken, before the saver covers it.
void WaylandCover::CoverOutputsThatCame() {
    const auto now = std::chrono::steady_clock::now();
    bool shown = false;
    for (auto& m : monitors_) {
        if (!m->coveredFrom || now < *m->coveredFrom) continue;
        m->coveredFrom.reset();
        if (desktopTaken_) MakeBackdrop(*m, desktop_.TakeShot(*m->output));
        if (!visible_) continue;
        Show(*m);
        shown = true;
    }
    if (shown) WaitForConfigures();
}

// Input -------------------------------------------------------------------------------------------

// A point of a surface in the form's coordinates: device pixels of the primary output, from its
// top-left corner, wherever the surface lies in the layout.
QPointF WaylandCover::FormPoint(wl_surface* surface, QPointF at) const {
    const Monitor* on = Of(surface);
    const Monitor* primary = Primary();
    if (!on || !primary) return at;
    const QPointF layout = QPointF(on->output->Logical().topLeft()) + at;
    return (layout - QPointF(primary->output->Logical().topLeft())) * Dpr();
}

void WaylandCover::PointerEntered(wl_surface* surface, uint32_t serial, QPointF at) {
    if (!Of(surface)) return;
    pointerOn_ = surface;
    pointerHad_ = true;
    enterSerial_ = serial;
    if (pointerHidden_) seat_.HidePointer(serial);
    // An enter is no move: the form samples the pointer at its first move, as on X11.
    (void)at;
}

void WaylandCover::PointerLeft(wl_surface* surface) {
    if (pointerOn_ == surface) pointerOn_ = nullptr;
}

void WaylandCover::PointerMoved(wl_surface* surface, QPointF at, int buttons, int shift) {
    if (!Of(surface)) return;
    const QPointF p = FormPoint(surface, at);
    Queue([this, p, buttons, shift] { form_.Events().MouseMove(buttons, shift, p.x(), p.y()); });
}

void WaylandCover::PointerPressed(wl_surface* surface, QPointF at, int button, int shift) {
    if (!Of(surface)) return;
    const QPointF p = FormPoint(surface, at);
    Queue([this, p, button, shift] { form_.Events().MouseDown(button, shift, p.x(), p.y()); });
}

void WaylandCover::KeyboardEntered(wl_surface* surface) {
    if (!Of(surface)) return;
    keyboardOn_ = surface;
    keyboardHad_ = true;
}

void WaylandCover::KeyboardLeft(wl_surface* surface) {
    if (keyboardOn_ == surface) keyboardOn_ = nullptr;
}

void WaylandCover::KeyPressed(int key, int shift) {
    if (keyboardOn_) Queue([this, key, shift] { form_.Events().KeyDown(key, shift); });
}

void WaylandCover::SetPointerHidden(bool hidden) {
    pointerHidden_ = hidden;
    if (hidden && pointerOn_) seat_.HidePointer(enterSerial_);
}

// The connection's listeners only note what came: the form hears of it once the connection's
// events are all handled, never from inside one.
void WaylandCover::Queue(std::function<void()> event) { queued_.push_back(std::move(event)); }

void WaylandCover::EventsHandled(bool outputsChanged) {
    if (outputsChanged) OutputsChanged();
    std::vector<std::function<void()>> events;
    events.swap(queued_);
    for (const auto& event : events) event();
    // What had the pointer or the keyboard and lost it to another client's surface: the user
    // is looking at something else, and the saver ends as it would for a move.
    if (!visible_ || gone_) return;
    if (std::chrono::steady_clock::now() < settleUntil_) {
        // What left while the outputs settle is taken as never had: it ends the saver only
        // once it came back and went again.
        if (!pointerOn_) pointerHad_ = false;
        if (!keyboardOn_) keyboardHad_ = false;
        hidden_ = false;
        return;
    }
    if ((pointerHad_ && !pointerOn_) || (keyboardHad_ && !keyboardOn_) || hidden_) {
        gone_ = true;
        form_.Events().CloseRequested();
    }
}
