// SPDX-License-Identifier: MIT
// The least a Qt 6 Widgets program that covers the screen can be: an application object and
// one frameless full-screen widget, flagged as the saver's window is, that paints one solid
// colour. What it costs to start and how much memory it holds is what Qt itself costs; the
// saver is measured beside it.
//
//     velquine_bench_minimal_qt           runs until it is ended (SIGTERM)
//     velquine_bench_minimal_qt --paced   also, every 20 ms on a Qt timer, copies a 300 x 300
//                                         pixmap of the X server's onto the window at the next
//                                         place of a bouncing path: the floor program's work
//                                         without its backing (--direct), in Qt's event loop
//     velquine_bench_minimal_qt --full-screen one such window on each screen, shown full screen
//                                         there: on Wayland, where a client cannot place its
//                                         window, the least that covers every output
//
// The colour is 0x336699 (red, green, blue), which velquine_bench_first_frame --colour waits for.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class Solid : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x33, 0x66, 0x99));
    }
};

// One copy a tick straight onto the window, as the floor's --direct does, with nothing kept.
class Paced {
public:
    explicit Paced(QWidget& window) : window_(window) {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        c_ = x11 ? x11->connection() : nullptr;
        if (!c_) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        picture_ = xcb_generate_id(c_);
        xcb_create_pixmap(c_, screen->root_depth, picture_, screen->root, kSize, kSize);
        gc_ = xcb_generate_id(c_);
        const uint32_t values[] = {0xcc8844, 0};
        xcb_create_gc(c_, gc_, screen->root, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        const xcb_rectangle_t all{0, 0, kSize, kSize};
        xcb_poly_fill_rectangle(c_, picture_, gc_, 1, &all);
        xcb_flush(c_);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Frame(); });
        timer_.start(20);
    }

private:
    static constexpr uint16_t kSize = 300;

    void Frame() {
        const QSize size = window_.size() * window_.devicePixelRatio();
        x_ += dx_;
        y_ += dy_;
        if (x_ <= 0 || x_ >= size.width() - kSize) dx_ = -dx_;
        if (y_ <= 0 || y_ >= size.height() - kSize) dy_ = -dy_;
        xcb_copy_area(c_, picture_, static_cast<xcb_window_t>(window_.winId()), gc_, 0, 0, static_cast<int16_t>(x_),
                      static_cast<int16_t>(y_), kSize, kSize);
        xcb_flush(c_);
    }

    QWidget& window_;
    QTimer timer_;
    xcb_connection_t* c_ = nullptr;
    xcb_pixmap_t picture_ = 0;
    xcb_gcontext_t gc_ = 0;
    int x_ = 0, y_ = 0, dx_ = 3, dy_ = 3;
};

}  // namespace

// A window per screen, each asking for full screen on its own (xdg_toplevel.set_fullscreen on
// Wayland): the place must be the screen's before the window shows.
int FullScreen(QApplication& app) {
    std::vector<std::unique_ptr<Solid>> windows;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto window = std::make_unique<Solid>();
        window->setWindowTitle("velquine minimal Qt window");
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window->setAttribute(Qt::WA_OpaquePaintEvent);
        window->winId();
        window->windowHandle()->setScreen(screen);
        window->setGeometry(screen->geometry());
        window->showFullScreen();
        windows.push_back(std::move(window));
    }
    return app.exec();
}

int main(int argc, char** argv) {
    const bool fullScreen = argc > 1 && std::strcmp(argv[1], "--full-screen") == 0;
    // As the saver on Wayland: the raster engine draws into wl_shm buffers, and Qt's default
    // client buffer integration would load EGL (with no GPU, Mesa's software renderer) for
    // nothing.
    if (fullScreen && qEnvironmentVariableIsEmpty("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"))
        qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (fullScreen) return FullScreen(app);
    Solid window;
    window.setWindowTitle("velquine minimal Qt window");  // for the benchmark to find it
    // The saver's own window flags: on top, unmanaged, no frame.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint);
    window.setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: no background first
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    std::unique_ptr<Paced> paced;
    if (argc > 1 && std::strcmp(argv[1], "--paced") == 0) paced = std::make_unique<Paced>(window);
    return app.exec();
}
