// SPDX-License-Identifier: MIT
// A form's window: its backing image, and the device context over it.
#include "FormWidget.h"
#include "MemoryBacking.h"
#include "Pixels.h"
#include "QtBackend.h"
#include "QtWindow.h"
#include "WindowSystem.h"

#include <QWidget>

#include <algorithm>

void QtWindow::SetAutoRedraw(bool on) {
    autoRedraw_ = on;
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, on);
    if (on) EnsureBacking();
    widget_->setAttribute(Qt::WA_PaintOnScreen, on && backing_ && backing_->PaintsOnScreen());
}

// The window system shows a backing that it keeps by copying it onto the window, so nothing
// else may paint there: no control that shows. The saver's form has none.
bool QtWindow::BackingMayBeKept() const {
    if (!autoRedraw_) return false;
    return std::none_of(controls_.begin(), controls_.end(), [](const QWidget* c) { return !c->isHidden(); });
}

QRect QtWindow::BackingRect() const { return backing_ ? QRect(QPoint(0, 0), backing_->Size()) : QRect(); }

void QtWindow::EnsureBacking() {
    const QSize size = DevicePixelSize();
    if (!backing_) {
        BackingWindow& window = *this;
        if (cover_) {
            backing_ = &cover_->Image();
        } else {
            if (BackingMayBeKept()) {
                widget_->winId();
                ownBacking_ = backend_.System().KeptBacking(window, size);
            }
            if (!ownBacking_) ownBacking_ = std::make_unique<MemoryBacking>(window);
            backing_ = ownBacking_.get();
            widget_->setAttribute(Qt::WA_PaintOnScreen, autoRedraw_ && backing_->PaintsOnScreen());
        }
        backing_->Resize(size, backColor_);
        return;
    }
    const QSize before = backing_->Size();
    if (before == size) return;
    backing_->Resize(size, backColor_);
    if (desktopBackdrop_) FillWithBackdrop(QRect(QPoint(0, 0), before));
}

// Where the window grew beyond `kept`, the backdrop it would have had: the desktop under it as
// it is now (a host's screenshot read again for the window's new size, or else what is
// there), given the backdrop's fills.
void QtWindow::FillWithBackdrop(const QRect& kept) {
    const QSize size = backing_->Size();
    const QImage desktop = backend_.DesktopCapture().Grab();
    if (desktop.isNull()) return;
    QImage backdrop = DesktopPixels(desktop, QRect(backend_.DesktopOrigin(), size));
    ApplyFills(backdrop, backdropFills_);
    for (const QRect& r : QRegion(QRect(QPoint(0, 0), size)) - QRegion(kept))
        backing_->Write(backdrop.copy(r), r.topLeft());
}

void QtWindow::FillBox(backend::Rect box, backend::Rgb color, backend::Pen pen) {
    EnsureBacking();
    const QRect area = ToQRect(box) & BackingRect();
    if (area.isEmpty()) return;
    backing_->Fill(area, ToQColor(color), pen);
    if (area == BackingRect()) NoteWholeFill(ToQColor(color), pen);
}

void QtWindow::NoteWholeFill(const QColor& color, backend::Pen pen) {
    if (!desktopBackdrop_) return;
    backdropFills_.emplace_back(color, pen);
    if (panels_) panels_->Fill(color, pen);
    if (cover_) cover_->Fill(color, pen);
}

void QtWindow::CopiedScreen(const QRect& area) {
    if ((area & BackingRect()) != BackingRect()) return;
    desktopBackdrop_ = true;
    backdropFills_.clear();
    if (panels_) panels_->TakeDesktop();
    if (cover_) cover_->TakeDesktop();
}

void QtWindow::DrawImage(const backend::Image& image, backend::Rect target) {
    EnsureBacking();
    backing_->Draw(static_cast<const QtImage&>(image), ToQRect(target));
}

QImage QtWindow::ReadBacking(const QRect& area) {
    EnsureBacking();
    return backing_->Read(area);
}

void QtWindow::WriteBacking(const QImage& pixels, QPoint at) {
    EnsureBacking();
    backing_->Write(pixels, at);
}

bool QtWindow::CopyKept(const KeptPixels& source, const QRect& area, QPoint at) {
    EnsureBacking();
    return backing_->Copy(source, area, at);
}

HDC QtWindow::BackingDC() {
    if (!dc_) dc_ = std::make_unique<FormDeviceContext>(*this);
    return dc_->Handle();
}

std::shared_ptr<const backend::Image> QtWindow::CopyOfBacking() {
    EnsureBacking();
    return backing_->Snapshot();
}

// The form's device context ---------------------------------------------------------------------

QImage FormDeviceContext::Read(const QRect& area) {
    if (!window_.AutoRedraw()) return {};
    return window_.ReadBacking(area);
}

bool FormDeviceContext::IsSurface() const { return window_.AutoRedraw(); }

void FormDeviceContext::Write(const QImage& pixels, QPoint at) { window_.WriteBacking(pixels, at); }

bool FormDeviceContext::CopyKept(const KeptPixels& source, const QRect& area, QPoint at) {
    return window_.CopyKept(source, area, at);
}

void FormDeviceContext::CopiedScreen(const QRect& area) { window_.CopiedScreen(area); }
