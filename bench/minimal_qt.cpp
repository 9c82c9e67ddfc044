// SPDX-License-Identifier: MIT
// The least a Qt 6 Widgets program that covers the screen can be: an application object and
// one frameless full-screen widget, flagged as the saver's window is, that paints one solid
// colour. What it costs to start and how much memory it holds is what Qt itself costs; the
// saver is measured beside it.
//
//     velquine_bench_minimal_qt        runs until it is ended (SIGTERM)
//
// The colour is 0x336699 (red, green, blue), which velquine_bench_first_frame --colour waits for.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Solid : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x33, 0x66, 0x99));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Solid window;
    window.setWindowTitle("velquine minimal Qt window");  // for the benchmark to find it
    // The saver's own window flags: on top, unmanaged, no frame.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint);
    window.setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: no background first
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}
