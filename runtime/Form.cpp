#include "runtime/FormImpl.h"

#include "platform/StartupTrace.h"
#include "runtime/Events.h"
#include "runtime/FramePacer.h"
#include "runtime/PictureData.h"
#include "runtime/ProgramState.h"
#include "runtime/RuntimeError.h"
#include "runtime/Screen.h"
#include "runtime/SeamsImpl.h"
#include "runtime/WindowSystem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <sys/mman.h>

Form::Form(const std::string& name) : d_(std::make_unique<Impl>(*this, name)) {}
Form::~Form() = default;

// Settings ------------------------------------------------------------------------------------

void Form::SetCaption(const std::string& caption) {
    d_->widget->setWindowTitle(QString::fromStdString(caption));
}
std::string Form::Caption() const { return d_->widget->windowTitle().toStdString(); }

void Form::SetBorderStyle(int style) {
    d_->borderless = style == vbBSNone;
    d_->ApplyWindowFlags();
}
void Form::SetShowInTaskbar(bool show) {
    d_->showInTaskbar = show;
    d_->ApplyWindowFlags();
}
void Form::SetControlBox(bool box) {
    (void)box;  // a borderless window has none anyway; framed forms keep the system's buttons
}
void Form::SetIcon(const Picture& icon) {
    if (icon.IsNone()) return;
    const auto& data = *icon.GetData();
    d_->widget->setWindowIcon(data.icon.isNull() ? QIcon(QPixmap::fromImage(data.image)) : data.icon);
}
void Form::SetFillColor(OLE_COLOR color) { d_->fillColor = color; }
void Form::SetBackColor(OLE_COLOR color) {
    d_->backColor = color;
    QPalette palette = d_->widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    d_->widget->setPalette(palette);
}
OLE_COLOR Form::BackColor() const { return d_->backColor; }

void Form::Move(Single left, Single top, Single width, Single height) {
    const qreal tx = PixelTwipsX() * d_->Dpr(), ty = PixelTwipsY() * d_->Dpr();
    d_->placed = true;
    d_->widget->setGeometry(static_cast<int>(std::lround(left / tx)), static_cast<int>(std::lround(top / ty)),
                            static_cast<int>(std::lround(width / tx)), static_cast<int>(std::lround(height / ty)));
}
void Form::SetClientSize(Single width, Single height) {
    const qreal tx = PixelTwipsX() * d_->Dpr(), ty = PixelTwipsY() * d_->Dpr();
    d_->widget->resize(static_cast<int>(std::lround(width / tx)), static_cast<int>(std::lround(height / ty)));
}

// Positions are kept by the window in logical pixels; a logical pixel is dpr device pixels.
Single Form::Left() const { return static_cast<Single>(d_->widget->x() * d_->Dpr() * d_->TwipsPerPixelX()); }
Single Form::Top() const { return static_cast<Single>(d_->widget->y() * d_->Dpr() * d_->TwipsPerPixelY()); }
Single Form::Width() const { return static_cast<Single>(d_->widget->width() * d_->Dpr() * d_->TwipsPerPixelX()); }
Single Form::Height() const { return static_cast<Single>(d_->widget->height() * d_->Dpr() * d_->TwipsPerPixelY()); }

// Lifecycle -----------------------------------------------------------------------------------

void Form::Load() {
    if (d_->loaded) return;
    d_->loaded = true;
    d_->widget->winId();  // the native window exists, hidden, from the load on
    FormEvents::Load(*this);
}

void LoadForm(Form& form) { form.Load(); }

void Form::Show() {
    Load();
    if (!d_->loaded) return;  // Form_Load unloaded it
    const bool first = !d_->widget->isVisible();
    ShowFormWindow(*d_);
    if (first) d_->ApplyTabOrder();
}

void Form::Hide() { d_->widget->hide(); }

void Form::Maximize() {
    d_->maximized = true;
    MaximizeFormWindow(*d_);
    if (d_->autoRedraw) d_->EnsureBacking();
}

bool Form::IsLoaded() const { return d_->loaded; }
bool Form::IsVisible() const { return d_->widget->isVisible(); }
HWND Form::hWnd() {
    // QWidget::winId() can still name the window a change of flags replaced; the QWindow knows
    // the one that exists.
    const WId made = d_->widget->winId();
    const QWindow* window = d_->widget->windowHandle();
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window ? window->winId() : made));
}

// Drawing -------------------------------------------------------------------------------------

void Form::SetAutoRedraw(bool on) {
    d_->autoRedraw = on;
    d_->widget->setAttribute(Qt::WA_OpaquePaintEvent, on);
    if (on) d_->EnsureBacking();
    d_->widget->setAttribute(Qt::WA_PaintOnScreen, on && d_->shared);
}
bool Form::AutoRedraw() const { return d_->autoRedraw; }

HDC Form::hdc() {
    if (!d_->dc) d_->dc = std::make_unique<FormDeviceContext>(*d_);
    return d_->dc->Handle();
}

namespace {

// A copy in memory that is faulted in all at once: a full-screen copy written page by page
// takes a page fault every 4 KB, which costs more than the copying itself.
QImage PopulatedCopy(const QImage& image) {
    const auto bytes = static_cast<size_t>(image.sizeInBytes());
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) return image.copy();
    std::memcpy(memory, image.constBits(), bytes);
    auto* mapping = new std::pair<void*, size_t>(memory, bytes);
    return QImage(
        static_cast<uchar*>(memory), image.width(), image.height(), image.bytesPerLine(), image.format(),
        [](void* info) {
            auto* m = static_cast<std::pair<void*, size_t>*>(info);
            munmap(m->first, m->second);
            delete m;
        },
        mapping);
}

}  // namespace

Picture Form::Image() {
    d_->EnsureBacking();
    // A share of a shared backing would make the next drawing move it out of the shared memory.
    return MakePicture(d_->shared ? PopulatedCopy(d_->backing) : d_->backing);
}

void Form::SetPicture(const Picture& picture) {
    d_->picture = picture;
    if (!d_->autoRedraw) d_->widget->update();
}
Picture Form::GetPicture() const { return d_->picture; }

void Form::SetDrawMode(int mode) {
    if (mode < 1 || mode > 16) RaiseError(ErrInvalidProcedureCall);
    d_->drawMode = mode;
}
int Form::DrawMode() const { return d_->drawMode; }
void Form::SetForeColor(OLE_COLOR color) { d_->foreColor = color; }
OLE_COLOR Form::ForeColor() const { return d_->foreColor; }

namespace {

// The pens that map onto Qt's raster operations; the others have no use here.
QPainter::CompositionMode PenMode(int drawMode) {
    switch (drawMode) {
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case vbMaskPen: return QPainter::RasterOp_SourceAndDestination;
    case vbCopyPen: return QPainter::CompositionMode_Source;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: RaiseError(ErrInvalidProcedureCall);
    }
}

// A filled box under a pen. The mask pen on RGB32 is done here, pixel by pixel, since Qt's
// raster operation takes several times longer over a full screen, and the saver's tint is one.
void FillPixels(QImage& image, const QRect& area, const QColor& color, QPainter::CompositionMode mode) {
    if (mode != QPainter::RasterOp_SourceAndDestination || image.format() != QImage::Format_RGB32) {
        QPainter p(&image);
        p.setCompositionMode(mode);
        p.fillRect(area, color);
        return;
    }
    const QRgb mask = color.rgb();  // alpha 255: the pixels stay opaque
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) row[x] &= mask;
    }
}

// An opaque copy of `source` of `from` to `at` of `to`. Rows of the same format are copied as
// they are, which is what a painter would do, without its set-up: the saver does it every frame.
void CopyPixels(QImage& to, QPoint at, const QImage& from, const QRect& source) {
    if (to.format() != from.format() || to.depth() != 32) {
        QPainter p(&to);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at, from, source);
        return;
    }
    const auto rowBytes = static_cast<size_t>(source.width()) * 4;
    for (int row = 0; row < source.height(); ++row)
        std::memcpy(to.scanLine(at.y() + row) + at.x() * 4, from.constScanLine(source.y() + row) + source.x() * 4,
                    rowBytes);
}

}  // namespace

void Form::Line(Single x1, Single y1, Single x2, Single y2, LineForm) {
    StartupSpan span("fill");
    const auto mode = PenMode(d_->drawMode);
    // Both corners are inside the box, as the system's filled boxes expect.
    const qreal tx = d_->TwipsPerPixelX(), ty = d_->TwipsPerPixelY();
    const int left = static_cast<int>(std::lround(std::min(x1, x2) / tx));
    const int top = static_cast<int>(std::lround(std::min(y1, y2) / ty));
    const int right = static_cast<int>(std::lround(std::max(x1, x2) / tx));
    const int bottom = static_cast<int>(std::lround(std::max(y1, y2) / ty));
    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom));
    const QColor color = ToQColor(d_->foreColor);

    if (d_->autoRedraw) {
        d_->EnsureBacking();
        const QRect area = box & d_->backing.rect();
        if (area.isEmpty()) return;
        FillPixels(d_->backing, area, color, mode);
        d_->BackingChanged(area);
    } else if (d_->paintPainter) {
        d_->paintPainter->save();
        d_->paintPainter->setCompositionMode(mode);
        const qreal dpr = d_->Dpr();
        d_->paintPainter->fillRect(QRectF(box.x() / dpr, box.y() / dpr, box.width() / dpr, box.height() / dpr), color);
        d_->paintPainter->restore();
    }
}

void Form::DrawPicture(const Picture& picture, Single x, Single y, Single width, Single height) {
    TraceStartupPoint("draw");
    if (auto* observer = CurrentDrawObserver())
        observer->DrawPicture(this, picture.GetData().get(), x, y, width, height);
    if (picture.IsNone()) RaiseError(ErrInvalidPicture);
    const QRect target = d_->ToDevice(x, y, width, height);
    if (target.width() <= 0 || target.height() <= 0) return;
    const QImage& scaled = picture.GetData()->ScaledTo(target.size());

    if (d_->autoRedraw) {
        d_->EnsureBacking();
        const QRect area = target & d_->backing.rect();
        if (area.isEmpty()) return;
        CopyPixels(d_->backing, area.topLeft(), scaled, area.translated(-target.topLeft()));
        d_->BackingChanged(area);
    } else if (d_->paintPainter) {
        const qreal dpr = d_->Dpr();
        d_->paintPainter->drawImage(
            QRectF(target.x() / dpr, target.y() / dpr, target.width() / dpr, target.height() / dpr), scaled);
    }
}

// Handlers' defaults --------------------------------------------------------------------------

void Form::Form_MouseDown(Integer, Integer, Single, Single) {}
void Form::Form_MouseMove(Integer, Integer, Single, Single) {}
void Form::Form_KeyDown(Integer, Integer) {}
void Form::Form_QueryUnload(Integer&, Integer) {}

// Impl ----------------------------------------------------------------------------------------

Form::Impl::Impl(Form& o, const std::string& n) : owner(o), name(n) {
    widget = std::make_unique<FormWidget>(*this);
    ApplyWindowFlags();
}

Form::Impl::~Impl() = default;

qreal Form::Impl::Dpr() const {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}
qreal Form::Impl::TwipsPerPixelX() const { return PixelTwipsX(); }
qreal Form::Impl::TwipsPerPixelY() const { return PixelTwipsY(); }

QRect Form::Impl::ToDevice(Single x, Single y, Single w, Single h) const {
    const qreal tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    return QRect(static_cast<int>(std::lround(x / tx)), static_cast<int>(std::lround(y / ty)),
                 static_cast<int>(std::lround(w / tx)), static_cast<int>(std::lround(h / ty)));
}

QSize Form::Impl::DevicePixelSize() const {
    const qreal dpr = Dpr();
    return QSize(static_cast<int>(std::lround(widget->width() * dpr)),
                 static_cast<int>(std::lround(widget->height() * dpr)));
}

void Form::Impl::EnsureBacking() {
    const QSize size = DevicePixelSize();
    if (backing.size() != size) {
        QImage grown;
        std::unique_ptr<SharedBacking> memory = MayShareBacking() ? SharedBacking::Create(size, grown) : nullptr;
        if (!memory) grown = QImage(size, QImage::Format_RGB32);
        grown.fill(ToQColor(backColor));
        if (!backing.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, backing);
        }
        backing = std::move(grown);
        shared = std::move(memory);
        widget->setAttribute(Qt::WA_PaintOnScreen, autoRedraw && shared);
    }
    if (shared) {
        if (!shared->Holds(backing)) shared->Adopt(backing);
        shared->WaitForPuts();
    }
}

// The window shows a shared backing by itself, so nothing else may paint on it: no control
// that shows. The saver's form has none.
bool Form::Impl::MayShareBacking() const {
    if (!autoRedraw) return false;
    return std::none_of(controls.begin(), controls.end(), [](const Control* c) { return c->Visible(); });
}

void Form::Impl::PutOnWindow(const QRegion& logicalArea) {
    const qreal dpr = Dpr();
    QRegion device;
    for (const QRect& r : logicalArea) {
        const int x0 = static_cast<int>(std::floor(r.left() * dpr));
        const int y0 = static_cast<int>(std::floor(r.top() * dpr));
        const int x1 = static_cast<int>(std::ceil((r.right() + 1) * dpr));
        const int y1 = static_cast<int>(std::ceil((r.bottom() + 1) * dpr));
        device += QRect(x0, y0, x1 - x0, y1 - y0);
    }
    // The window's own id: QWidget::winId() can still name the window that a change of flags
    // replaced.
    if (QWindow* window = widget->windowHandle()) shared->Put(window->winId(), device);
}

void Form::Impl::BackingChanged(const QRect& area) {
    NoteFrameDrawn();
    if (!widget->isVisible()) return;
    // A shared backing goes to the window whole once the window is exposed: an update before
    // that would send the whole screen a second time.
    if (shared && widget->windowHandle() && !widget->windowHandle()->isExposed()) return;
    const qreal dpr = Dpr();
    const int x0 = static_cast<int>(std::floor(area.left() / dpr));
    const int y0 = static_cast<int>(std::floor(area.top() / dpr));
    const int x1 = static_cast<int>(std::ceil((area.right() + 1) / dpr));
    const int y1 = static_cast<int>(std::ceil((area.bottom() + 1) / dpr));
    widget->update(QRect(x0, y0, x1 - x0, y1 - y0));
}

void Form::Impl::ApplyWindowFlags() { ApplyFormWindowFlags(*this); }

void Form::Impl::Unload() {
    if (!loaded) return;
    loaded = false;
    widget->hide();
    EndIfNoFormLoaded();
}

void Form::Impl::CloseForEnd() {
    loaded = false;
    widget->hide();
}

// The form's device context -------------------------------------------------------------------

QImage FormDeviceContext::Read(const QRect& area) {
    if (!form_.autoRedraw) return {};
    form_.EnsureBacking();
    return form_.backing.copy(area & form_.backing.rect());
}

QImage* FormDeviceContext::Surface() {
    if (!form_.autoRedraw) return nullptr;
    form_.EnsureBacking();
    return &form_.backing;
}

void FormDeviceContext::Changed(const QRect& area) { form_.BackingChanged(area & form_.backing.rect()); }

// Colours -------------------------------------------------------------------------------------

QColor ToQColor(OLE_COLOR color) {
    if (color & 0x80000000u) {
        switch (color & 0xFF) {
        case 5: return QColor(255, 255, 255);    // window background
        case 8: return QColor(0, 0, 0);          // window text
        case 15: return QColor(240, 240, 240);   // button face
        case 18: return QColor(0, 0, 0);         // button text
        default: return QColor(240, 240, 240);
        }
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
