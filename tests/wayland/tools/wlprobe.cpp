// SPDX-License-Identifier: MIT
// A client that shows what reaches it: a full-screen window of one colour (Qt over Wayland)
// that prints one line for each key and pointer event it gets, as they come.
//
//     wlprobe [--title TITLE] [--colour RRGGBB] [--size WxH]   (with a size: an ordinary window)
//         key NAME            a key press (Qt's name of the key: Esc, A, Return)
//         press X Y BUTTON    a button press at window coordinates (1 left, 2 right, 4 middle)
//         move X Y            the pointer moved over the window
//         wheel STEPS         vertical wheel steps (positive: away from the user)
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class Probe : public QRasterWindow {
public:
    explicit Probe(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), colour_); }
    void keyPressEvent(QKeyEvent* e) override { Print("key %s", qPrintable(QKeySequence(e->key()).toString())); }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        Print("press %d %d %d", p.x(), p.y(), static_cast<int>(e->button()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        Print("move %d %d", p.x(), p.y());
    }
    void wheelEvent(QWheelEvent* e) override {
        if (e->angleDelta().y() != 0) Print("wheel %d", e->angleDelta().y() / 120);
    }

private:
    template <typename... Args>
    static void Print(const char* format, Args... args) {
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }
    QColor colour_;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName("velquine-wlprobe");  // the window's app_id
    QString title = "velquine wlprobe";
    QColor colour(0x20, 0x80, 0x40);
    QSize size;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--title") title = args[i + 1];
        else if (args[i] == "--colour") colour = QColor("#" + args[i + 1]);
        else if (args[i] == "--size")
            size = QSize(args[i + 1].section('x', 0, 0).toInt(), args[i + 1].section('x', 1).toInt());
    }
    Probe probe(colour);
    probe.setTitle(title);
    if (size.isValid()) {
        probe.resize(size);
        probe.show();
    } else {
        probe.showFullScreen();
    }
    return app.exec();
}
