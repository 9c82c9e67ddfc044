// SPDX-License-Identifier: MIT
#include "QtControls.h"

#include "Pixels.h"
#include "QtWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

// Button ----------------------------------------------------------------------------------------

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
    // The button takes focus by Tab and by click, which the focus frame and the key handling below
    // depend on.
    setFocusPolicy(Qt::StrongFocus);
    // With this off, QPushButton itself does not click on Return; keyPressEvent does it instead.
    setAutoDefault(false);
}

void ButtonWidget::SetGraphical(bool graphical) {
    graphical_ = graphical;
    update();
}

// Only a graphical button is drawn by hand, so that its palette colour fills the whole face;
// others keep the style's look. The fill comes first because edge, text and focus frame lie on top
// of it.
void ButtonWidget::paintEvent(QPaintEvent* event) {
    if (!graphical_) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));

    // Two-pixel edge: light above and left, dark below and right; the other way round pressed.
    const bool down = isDown();
    const QColor outerLight = down ? QColor(0, 0, 0) : QColor(255, 255, 255);
    const QColor outerDark = down ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const QColor innerLight = down ? QColor(128, 128, 128) : QColor(227, 227, 227);
    const QColor innerDark = down ? QColor(227, 227, 227) : QColor(128, 128, 128);
    // The dark lines come second, so the two corners that both colours share, bottom left and top
    // right, end up dark.
    auto edge = [&p](QRect box, const QColor& light, const QColor& dark) {
        p.setPen(light);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(dark);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    edge(r, outerLight, outerDark);
    edge(r.adjusted(1, 1, -1, -1), innerLight, innerDark);

    const QRect textArea = down ? r.translated(1, 1) : r;
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QPen dotted(QColor(0, 0, 0), 1, Qt::DotLine);
        p.setPen(dotted);
        // A one-pixel pen draws one pixel beyond a rectangle's width and height, hence 4 and not
        // 3: in a button 100 wide the frame runs from 3 to 96, three pixels clear on both sides.
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held key clicks once; its repeats are swallowed here. Space goes on to Qt's own
        // handling.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// Label -----------------------------------------------------------------------------------------

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent) {
    // Without this QLabel guesses the format, and a caption that looks like markup would be
    // rendered as such.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    // Clicks on a label reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Picture ---------------------------------------------------------------------------------------

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PictureWidget::SetPicture(std::shared_ptr<const QtImage> picture, bool stretch) {
    picture_ = std::move(picture);
    stretch_ = stretch;
    update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A null picture is allowed and leaves just the background.
    if (!picture_) return;
    const QImage& image = picture_->Pixels();
    if (stretch_) {
        p.drawImage(rect(), image);
    } else {
        const qreal dpr = devicePixelRatioF();
        // One image pixel covers one device pixel: at a ratio of 1.5, an image 300 wide is drawn
        // 200 logical pixels wide.
        p.drawImage(QRectF(0, 0, image.width() / dpr, image.height() / dpr), image);
    }
}

// Peer ------------------------------------------------------------------------------------------

namespace {

QWidget* MakeWidget(QWidget* parent, backend::ControlKind kind) {
    switch (kind) {
    case backend::ControlKind::CommandButton: return new ButtonWidget(parent);
    case backend::ControlKind::Label: return new LabelWidget(parent);
    case backend::ControlKind::PictureBox:
    case backend::ControlKind::Image: break;
    }
    return new PictureWidget(parent);
}

int Logical(int devicePixels, qreal dpr) { return static_cast<int>(std::lround(devicePixels / dpr)); }

}  // namespace

QtControlPeer::QtControlPeer(QtWindow& window, backend::ControlKind kind, std::function<void()> onClick)
    : window_(window), widget_(MakeWidget(&window.Widget(), kind)) {
    // Only a button reports clicks; for other kinds onClick is dropped. The connection ends with
    // the button.
    if (auto* button = dynamic_cast<ButtonWidget*>(widget_); button && onClick)
        QObject::connect(button, &QPushButton::clicked, [click = std::move(onClick)] { click(); });
    window_.AddControl(widget_);
}

QtControlPeer::~QtControlPeer() {
    // The window forgets the widget while the pointer is still valid. The peer must go before the
    // window's widget, which as parent would delete this child too.
    window_.ForgetControl(widget_);
    delete widget_;
}

// The window keeps logical pixels; an edge falls on the nearest one.
void QtControlPeer::SetGeometry(backend::Rect area) {
    const qreal dpr = window_.Dpr();
    const int x = Logical(area.x, dpr), y = Logical(area.y, dpr);
    // The size is the difference of rounded edges, so neighbours meet: at 1.5, device edges 5 and
    // 10 become 3 and 7, width 4, where rounding the width alone gives 3 and a gap.
    widget_->setGeometry(x, y, Logical(area.Right(), dpr) - x, Logical(area.Bottom(), dpr) - y);
}

void QtControlPeer::SetVisible(bool visible) { widget_->setVisible(visible); }
// This reads the control's own flag; isVisible() would be false while the window is not shown.
bool QtControlPeer::IsVisible() const { return !widget_->isHidden(); }

void QtControlPeer::SetColors(backend::Rgb back, backend::Rgb fore) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, ToQColor(back));
    palette.setColor(QPalette::Button, ToQColor(back));
    palette.setColor(QPalette::WindowText, ToQColor(fore));
    palette.setColor(QPalette::ButtonText, ToQColor(fore));
    widget_->setPalette(palette);
    widget_->update();
}

void QtControlPeer::SetFont(const Font& font) {
    // An empty name or a size of zero or less falls back to Qt's defaults, the application font's
    // for the former.
    QFont f = font.name.empty() ? QApplication::font() : QFont(QString::fromStdString(font.name));
    if (font.size > 0) f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    widget_->setFont(f);
}

void QtControlPeer::SetCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    if (auto* button = dynamic_cast<ButtonWidget*>(widget_)) button->setText(text);
    else if (auto* label = dynamic_cast<LabelWidget*>(widget_)) label->setText(text);
}

void QtControlPeer::SetGraphical(bool graphical) {
    if (auto* button = dynamic_cast<ButtonWidget*>(widget_)) button->SetGraphical(graphical);
}

void QtControlPeer::SetOpaque(bool opaque) { widget_->setAutoFillBackground(opaque); }

void QtControlPeer::Focus() { widget_->setFocus(Qt::TabFocusReason); }

void QtControlPeer::SetPicture(std::shared_ptr<const backend::Image> picture, bool stretch) {
    // The cast is unchecked: pictures must be QtImage objects, as DecodePicture makes them.
    if (auto* view = dynamic_cast<PictureWidget*>(widget_))
        view->SetPicture(std::static_pointer_cast<const QtImage>(std::move(picture)), stretch);
}
