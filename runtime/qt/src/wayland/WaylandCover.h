// SPDX-License-Identifier: MIT
#pragma once
// A full-screen form on Wayland, on surfaces of the Wayland part's own (CoverSurface), one on
// each output: the form's image on the primary output, on each other one its backdrop. Outputs
// that come get a surface with their own desktop under the form's fills; outputs that go take
// theirs with them; an output that changes keeps what fits and shows the plain backdrop in the
// rest. What the user does over any of them goes to the form, in the form's coordinates; when
// the pointer or the keyboard goes to another client's surface (a window that came above, where
// the compositor lets one), or the compositor says a surface no longer shows on its output, the
// form is asked to close: the saver is not what the user sees.
#include "Cover.h"
#include "CoverSurface.h"
#include "SurfaceImage.h"
#include "WaylandDesktop.h"
#include "WaylandSeat.h"
#include "qtbackend/wayland/WaylandGlobals.h"
#include "qtbackend/wayland/WaylandLink.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WaylandCover final : public Cover, public CoverSurface::Owner, public WaylandSeat::Owner {
public:
    WaylandCover(WaylandLink& link, WaylandGlobals& globals, WaylandDesktop& desktop, CoverForm& form);
    ~WaylandCover() override;

    ::Backing& Image() override { return image_; }
    QSize PixelSize() const override;
    qreal Dpr() const override;
    void SetVisible(bool visible) override;
    bool Visible() const override { return visible_; }
    void TakeDesktop() override;
    void Fill(const QColor& color, backend::Pen pen) override;
    void SetPointerHidden(bool hidden);

    // What was drawn since goes to the compositor.
    void Present();
    // After the connection's events were handled (and the outputs changed): the form hears what
    // the user did, the outputs are followed, and whether the user went elsewhere is seen.
    void EventsHandled(bool outputsChanged);

private:
    struct Monitor {
        WaylandOutput* output = nullptr;
        std::unique_ptr<SurfaceImage> backdrop;  // none on the primary: it shows the form's image
        std::unique_ptr<CoverSurface> surface;   // while the cover shows
        // An output that came during the run is covered once the compositor has had time to
        // draw its desktop on it, which is then its backdrop.
        std::optional<std::chrono::steady_clock::time_point> coveredFrom;
    };

    void Configured(CoverSurface& surface) override;
    void Closed(CoverSurface& surface) override;
    void Hidden(CoverSurface& surface) override;
    void PointerEntered(wl_surface* surface, uint32_t serial, QPointF at) override;
    void PointerLeft(wl_surface* surface) override;
    void PointerMoved(wl_surface* surface, QPointF at, int buttons, int shift) override;
    void PointerPressed(wl_surface* surface, QPointF at, int button, int shift) override;
    void KeyboardEntered(wl_surface* surface) override;
    void KeyboardLeft(wl_surface* surface) override;
    void KeyPressed(int key, int shift) override;

    void OutputsChanged();
    void Queue(std::function<void()> event);
    Monitor* Primary() const;
    Monitor* Of(wl_surface* surface) const;
    QPointF FormPoint(wl_surface* surface, QPointF at) const;
    // A monitor's backdrop: its desktop, else the plain one, under the form's fills.
    void MakeBackdrop(Monitor& monitor, const QImage& desktop);
    void FitBackdrop(Monitor& monitor);
    void Show(Monitor& monitor);
    void CoverOutputsThatCame();
    void AwaitRelease(const std::function<bool()>& released);
    void WaitForConfigures();

    WaylandLink& link_;
    WaylandGlobals& globals_;
    WaylandDesktop& desktop_;
    CoverForm& form_;
    WaylandSeat seat_;
    SurfaceImage image_;  // the form's
    std::vector<std::unique_ptr<Monitor>> monitors_;
    uint32_t primary_ = 0;  // the primary's output global
    bool visible_ = false;
    bool desktopTaken_ = false;
    bool pointerHidden_ = false;
    wl_surface* pointerOn_ = nullptr;
    wl_surface* keyboardOn_ = nullptr;
    std::vector<std::function<void()>> queued_;
    uint32_t enterSerial_ = 0;
    bool pointerHad_ = false, keyboardHad_ = false, gone_ = false, hidden_ = false;
    // Until then the outputs are settling: the pointer and the keyboard may leave the saver's
    // surfaces as the compositor moves them, and that is no sign of another client's.
    std::chrono::steady_clock::time_point settleUntil_;
};
