// SPDX-License-Identifier: MIT
// A stand-in desktop for a compositor whose own is black: `kwindesk NAME=RRGGBB ...` opens a
// full-screen window on each output named, filled with its colour inside a one-pixel frame of
// the inverse colour, so that a picture off by a pixel shows. Prints "shown NAME" once a window
// is drawn, then what input reaches the windows: "motion NAME X Y" (in the window on output
// NAME, logical pixels),
// "button N", "wheel DY" and "key CODE" (the evdev code). Run on Qt's wayland platform.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QWheelEvent>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Desk : public QRasterWindow {
public:
    Desk(QScreen* screen, QColor color) : color_(color) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor frame(255 - color_.red(), 255 - color_.green(), 255 - color_.blue());
        p.fillRect(QRect(QPoint(0, 0), size()), frame);
        p.fillRect(QRect(QPoint(0, 0), size()).adjusted(1, 1, -1, -1), color_);
        if (!shown_) Say("shown " + screen()->name());
        shown_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        Say(QString("motion %1 %2 %3").arg(screen()->name()).arg(e->position().x()).arg(e->position().y()));
    }
    void mousePressEvent(QMouseEvent* e) override { Say(QString("button %1").arg(int(e->button()))); }
    void wheelEvent(QWheelEvent* e) override { Say(QString("wheel %1").arg(e->angleDelta().y())); }
    // Qt's scan codes on Wayland are xkb's, the evdev code plus 8.
    void keyPressEvent(QKeyEvent* e) override { Say(QString("key %1").arg(int(e->nativeScanCode()) - 8)); }

private:
    QColor color_;
    bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::vector<std::unique_ptr<Desk>> desks;
    for (const QString& arg : app.arguments().mid(1)) {
        const QString name = arg.section('=', 0, 0);
        const QColor color("#" + arg.section('=', 1));
        QScreen* screen = nullptr;
        for (QScreen* s : QGuiApplication::screens())
            if (s->name() == name) screen = s;
        if (!screen || !color.isValid()) {
            std::fprintf(stderr, "kwindesk: no output %s, or no colour\n", qPrintable(name));
            return 2;
        }
        desks.push_back(std::make_unique<Desk>(screen, color));
        desks.back()->showFullScreen();
    }
    return app.exec();
}
