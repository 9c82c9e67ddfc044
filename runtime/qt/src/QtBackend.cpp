// SPDX-License-Identifier: MIT
#include "QtBackend.h"

#include "DevicePixels.h"
#include "QtEnvironment.h"
#include "QtWindow.h"
#include "Signals.h"
#include "qtbackend/QtImage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QtBackend* theBackend = nullptr;

// A blank cursor hides the pointer over every window of the program: an override cursor
// where the window system takes one, and each window's own. Qt 6.4's wayland platform tells
// the compositor of neither an override cursor (which also keeps the windows' own from it) nor
// a window's cursor that did not change: there each window sets the blank one anew whenever
// the pointer enters it, and the compositor hears of it then.
class BlankCursor : public PointerService {
public:
    void SetHidden(bool hide) override {
        if (hide == hidden_ || !qGuiApp) return;
        hidden_ = hide;
        QtBackend::Get().System().SetPointerHidden(hide);
        if (QtBackend::Get().System().OverrideCursorShows()) {
            if (hide) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
            else QGuiApplication::restoreOverrideCursor();
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            if (hide) window->setCursor(Qt::BlankCursor);
            else window->unsetCursor();
    }
    void Entered(QWidget& window) override {
        if (!hidden_) return;
        window.unsetCursor();
        window.setCursor(Qt::BlankCursor);
    }

private:
    bool hidden_ = false;
};

BlankCursor blankCursor;

PointerService& Pointer() { return Seam<PointerService>::Or(blankCursor); }

class QtMessageBoxes : public MessageBoxService {
public:
    Integer Show(const std::string& prompt, Integer, const std::string& title) override {
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(prompt),
                        QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setIcon(QIcon());  // buttons code 0: no icon anywhere
        box.exec();
        return Integer(1);  // vbOK
    }
};

QtMessageBoxes messageBoxes;

class QtTimerPeer : public backend::TimerPeer {
public:
    explicit QtTimerPeer(std::function<void()> onTick) {
        QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
    }
    void SetInterval(int milliseconds) override {
        if (milliseconds > 0) timer_.start(milliseconds);
        else timer_.stop();
    }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<backend::Backend> backend::MakeBackend() { return std::make_unique<QtBackend>(); }

QtBackend::QtBackend() { theBackend = this; }
QtBackend::~QtBackend() {
    if (theBackend == this) theBackend = nullptr;
}
QtBackend& QtBackend::Get() { return *theBackend; }

// The window system's part for this session: a host's window is always an X11 one.
std::unique_ptr<WindowSystem> ChooseWindowSystem(NativeWindow host) {
    if (host == NativeWindow::None && WaylandSession()) return MakeWaylandWindowSystem();
    return MakeX11WindowSystem();
}

WindowSystem& QtBackend::System() {
    if (!system_) system_ = ChooseWindowSystem(NativeWindow::None);
    return *system_;
}

bool QtBackend::Open(int& argc, char** argv, NativeWindow host, backend::ProgramEvents& events, std::string& failure) {
    if (app_) return true;
    if (!system_) system_ = ChooseWindowSystem(host);
    if (!system_->CanOpen(host, failure)) return false;
    if (!QtHasChosenPlatform(failure)) return false;
    // Qt's own event dispatcher, not GLib's: a frame's wait costs a fraction as much.
    SetForQtUnlessSet("QT_NO_GLIB", "1");
    // Qt's accessibility bridge asks for the session bus when it starts; with no bus running,
    // D-Bus would start one for the program and leave it behind. An address that names no
    // transport makes the ask fail at once.
    SetForQtUnlessSet("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    UseUtf8Characters();
    UseRuntimeFolder();
    app_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("Liberation Sans");
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    wake_ = std::make_unique<Wake>();

    if (host != NativeWindow::None && !system_->UseHost(host, failure)) return false;
    for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
    QObject::connect(app_.get(), &QGuiApplication::screenAdded, [this](QScreen* screen) {
        WatchScreen(screen);
        ScreensChanged();
    });
    QObject::connect(app_.get(), &QGuiApplication::screenRemoved, [this] { ScreensChanged(); });
    QObject::connect(app_.get(), &QGuiApplication::primaryScreenChanged, [this] { ScreensChanged(); });
    system_->screensChanged = [this] { ScreensChanged(); };
    InstallEndSignals([&events] { events.CloseRequested(); });
    // From here the program ends only at Exit, never while the decoding goes on.
    decoder_->Start();
    return true;
}

void QtBackend::WatchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, [this] { ScreensChanged(); });
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, [this] { ScreensChanged(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, [this] { ScreensChanged(); });
}

void QtBackend::ScreensChanged() { ++screenGeneration_; }

const ScreenFacts& QtBackend::Screen() {
    if (factsGeneration_ != screenGeneration_ || !app_) {
        screen_facts_ = app_ ? System().PrimaryScreen() : ScreenFacts{};
        if (app_) factsGeneration_ = screenGeneration_;
    }
    return screen_facts_;
}

backend::Size QtBackend::ScreenPixels() {
    if (System().InHost()) {
        const QSize size = system_->HostPixelSize();
        return {size.width(), size.height()};
    }
    const QSize pixels = Screen().pixels;
    return {pixels.width(), pixels.height()};
}

double QtBackend::TwipsPerPixelX() { return Screen().twipsPerPixel; }
double QtBackend::TwipsPerPixelY() { return Screen().twipsPerPixel; }

std::unique_ptr<backend::Window> QtBackend::MakeWindow(backend::WindowEvents& events) {
    return std::make_unique<QtWindow>(*this, events);
}

std::unique_ptr<backend::TimerPeer> QtBackend::MakeTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimerPeer>(std::move(onTick));
}

std::shared_ptr<const backend::Image> QtBackend::DecodePicture(const std::string& path) {
    const QString name = QString::fromStdString(path);
    const bool icon = name.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
    // A picture is read to its size now and decoded when it is first drawn, most often by the
    // thread that decodes ahead: the first frame need not wait for all nine. An icon goes on
    // a window at once.
    if (!icon) {
        const QSize size = QImageReader(name).size();
        if (!size.isValid()) return nullptr;
        return std::make_shared<QtImage>(size, [this, name] {
            const std::vector<QImage> images = Decoded(name);
            return images.empty() ? QImage() : images.front();
        });
    }
    const std::vector<QImage> images = Decoded(name);
    if (images.empty()) return nullptr;
    QIcon sizes;
    for (const QImage& image : images) sizes.addPixmap(QPixmap::fromImage(image));
    return std::make_shared<QtImage>(images.front(), sizes);
}

// The file's images, from the thread that decodes ahead when it has them, else decoded now.
std::vector<QImage> QtBackend::Decoded(const QString& name) {
    std::optional<std::vector<QImage>> ahead = decoder_ ? decoder_->Take(name) : std::nullopt;
    return ahead ? std::move(*ahead) : DecodeAhead::DecodeImages(name);
}

void QtBackend::ProcessEvents() {
    if (system_) {
        system_->Present();
        DispatchWindowSystem();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// What came on the window system's own connection; its loss ends the program with one line.
void QtBackend::DispatchWindowSystem() {
    std::string failure;
    if (system_->Dispatch(failure)) return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), failure.c_str());
    Exit(1);
}

void QtBackend::WaitForEvents(int milliseconds) {
    if (system_) system_->Present();
    if (!quietStarted_) {
        // At the first wait, after the first frame: no cost to the start-up.
        quietStarted_ = true;
        quiet_.Start();
        quiet_.AlsoPoll(EndSignalFd());
    }
    if (quiet_.Active()) {
        const bool qtDue = quiet_.Wait(milliseconds);
        if (system_) DispatchWindowSystem();
        if (qtDue) QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    wake_->timer.start(milliseconds, Qt::PreciseTimer, wake_.get());
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (system_) DispatchWindowSystem();
}

void QtBackend::RunLoop() { QCoreApplication::exec(); }
void QtBackend::QuitLoops() { QCoreApplication::exit(0); }

MessageBoxService& QtBackend::MessageBoxes() { return messageBoxes; }

ScreenCapture& QtBackend::DesktopCapture() { return Seam<ScreenCapture>::Or(System().Desktop()); }

QPoint QtBackend::DesktopOrigin() {
    if (System().InHost()) return {};
    return System().DesktopOrigin();
}

void QtBackend::PointerEntered(QWidget& window) { Pointer().Entered(window); }

int QtBackend::ChangeCursorCounter(bool show) {
    cursorCounter_ += show ? 1 : -1;
    Pointer().SetHidden(cursorCounter_ < 0);
    return cursorCounter_;
}

void QtBackend::RestorePointer() {
    cursorCounter_ = 0;
    Pointer().SetHidden(false);
}

void QtBackend::Exit(int status) {
    // The application object's teardown takes tens of milliseconds (Qt's font database loads
    // fontconfig's whole configuration only to free it) and frees nothing that the kernel
    // does not: send what is still to go to the window system, and end here, the decoding
    // joined.
    if (decoder_) decoder_->Finish();
    if (system_) system_->Flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

void QtBackend::Close() {
    decoder_.reset();
    wake_.reset();
    app_.reset();
}
