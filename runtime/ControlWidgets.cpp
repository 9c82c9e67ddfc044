/*
 * Gives the Qt widgets behind the controls their painting and input behaviour. The button paints
 * itself from its palette, font and pressed state when graphical, and otherwise leaves that to Qt.
 * The picture widget stores no image: each paint reads the current picture and stretch setting
 * from its control, so whoever changes them must call update().
 */
#include "runtime/ControlWidgets.h"

#include "runtime/PictureData.h"

#include <QKeyEvent>
#include <QPainter>

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void ButtonWidget::SetGraphical(bool graphical) {
    graphical_ = graphical;
    update();
}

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
    // The dark lines come second and so take the two corners both colours share, bottom left and
    // top right.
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

    // The caption moves one pixel right and down with the press, while the edge and focus mark
    // stay put.
    const QRect textArea = down ? r.translated(1, 1) : r;
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QPen dotted(QColor(0, 0, 0), 1, Qt::DotLine);
        p.setPen(dotted);
        // drawRect paints one pixel past the rectangle's width and height, so -4 leaves the same
        // margin as 3 does: on a button 100 wide the mark runs from column 3 to column 96.
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Holding Enter down clicks once; the repeats are swallowed here too and do not reach the
        // base class.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    // Clicks on the label go to the widget beneath it, as if the label were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

PictureWidget::PictureWidget(QWidget* parent, Control& control) : QWidget(parent), control_(control) {
    setFocusPolicy(Qt::NoFocus);
}

void PictureWidget::paintEvent(QPaintEvent*) {
    const auto& d = control_.GetImpl();
    QPainter p(this);
    if (d.picture.IsNone()) return;
    const QImage& image = d.picture.GetData()->image;
    if (d.stretch) {
        p.drawImage(rect(), image);
    } else {
        // One image pixel covers one device pixel: at a ratio of 1.5 an image 300 wide is drawn
        // 200 logical units wide.
        const qreal dpr = devicePixelRatioF();
        p.drawImage(QRectF(0, 0, image.width() / dpr, image.height() / dpr), image);
    }
}
