// SPDX-License-Identifier: MIT
// The time a Wayland program takes to cover the screen, watched from outside: takes every
// output's picture before the start, starts the command, and takes them again and again until
// every output is covered, then ends the command with SIGTERM.
//
//     velquine_bench_wl_cover screencopy|mutter|kwin COMMAND [ARGS...]
//         prints "cover-ms T" (from just before the exec to the moment every output was seen
//         covered), "capture-ms C" (how long the capture that saw it took: the moment lies
//         within C before T; 0 for kwin), "captures N" and "status S" (the command's exit
//         status); with no cover within 60 s, "cover-ms none".
//
// With screencopy (wlroots) and mutter (its ScreenCast), the pictures come the way the saver
// takes its snapshot (the capture library), and an output is covered when no point of a grid
// over it (its corners and edges included) shows what it showed before the start: the desktop
// must be of colours the program's window cannot show (the bench lays a plain one).
//
// With kwin, from KWin's own list of windows: KWin 6 without a GPU composites with QPainter and
// offers no screenshots. A script loaded into KWin (its Scripting D-Bus interface) reports
// every window as it maps, and each change of its place or of its full screen, by a D-Bus call
// to this program; an output is covered once a window of the command's process is full screen
// with the output's place. KWin paints it at its next frame.
#include "qtbackend/wayland/MutterCapture.h"
#include "qtbackend/wayland/ScreencopyCapture.h"
#include "qtbackend/wayland/WaylandGlobals.h"
#include "qtbackend/wayland/WaylandLink.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGrid = 33;  // points across and down
constexpr auto kLimit = std::chrono::seconds(60);
constexpr std::chrono::milliseconds kCaptureLimit(5000);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The grid's colours of each output, by name.
using Samples = std::map<std::string, std::vector<QRgb>>;

Samples Sample(const std::vector<OutputShot>& shots) {
    Samples samples;
    for (const OutputShot& s : shots) {
        std::vector<QRgb>& points = samples[s.name];
        const int w = s.pixels.width(), h = s.pixels.height();
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i)
                points.push_back(s.pixels.pixel((w - 1) * i / (kGrid - 1), (h - 1) * j / (kGrid - 1)) & 0xFFFFFF);
    }
    return samples;
}

bool Covered(const Samples& before, const Samples& now) {
    for (const auto& [name, points] : before) {
        const auto it = now.find(name);
        if (it == now.end() || it->second.size() != points.size()) return false;
        for (size_t k = 0; k < points.size(); ++k)
            if (it->second[k] == points[k]) return false;
    }
    return true;
}

// A capture of the program's own, on a connection of the watcher's, with the outputs' names
// as the compositor gives them.
struct Way {
    std::unique_ptr<WaylandLink> link;
    WaylandGlobals globals;
    std::vector<std::string> names;
    std::unique_ptr<OutputCapture> capture;

    std::optional<std::vector<OutputShot>> Take(std::string& why) {
        return capture->Capture(names, Clock::now() + kCaptureLimit, why);
    }
};

std::unique_ptr<Way> MakeWay(const char* name) {
    const bool screencopy = std::strcmp(name, "screencopy") == 0;
    if (!screencopy && std::strcmp(name, "mutter") != 0) return nullptr;
    auto way = std::make_unique<Way>();
    std::string why;
    way->link = std::make_unique<WaylandLink>(Clock::now() + kCaptureLimit, why);
    if (!way->link->display() || !way->globals.Bind(*way->link, why)) {
        std::fprintf(stderr, "velquine_bench_wl_cover: no compositor: %s\n", why.c_str());
        std::exit(1);
    }
    for (const WaylandOutput* o : way->globals.Outputs()) way->names.push_back(o->Name());
    if (screencopy) way->capture = std::make_unique<ScreencopyCapture>(*way->link, way->globals);
    else way->capture = std::make_unique<MutterCapture>();
    return way;
}

pid_t Start(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror("velquine_bench_wl_cover: exec");
        _exit(127);
    }
    if (child < 0) {
        std::perror("velquine_bench_wl_cover: fork");
        std::exit(1);
    }
    return child;
}

int End(pid_t child, int captures, bool covered, double coverMs, double captureMs) {
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    if (covered) std::printf("cover-ms %.1f\ncapture-ms %.1f\n", coverMs, captureMs);
    else std::printf("cover-ms none\n");
    std::printf("captures %d\nstatus %d\n", captures, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}

constexpr char kService[] = "org.velquine.BenchCover";
// Both KWin 5's names (clientAdded) and KWin 6's (windowAdded).
constexpr char kScript[] = R"(
function report(w) {
    var g = w.frameGeometry;
    callDBus("org.velquine.BenchCover", "/", "org.velquine.BenchCover", "Window",
             w.pid, w.fullScreen, Math.round(g.x), Math.round(g.y), Math.round(g.width), Math.round(g.height));
}
function watch(w) {
    report(w);
    w.frameGeometryChanged.connect(function () { report(w); });
    w.fullScreenChanged.connect(function () { report(w); });
}
(workspace.windowAdded || workspace.clientAdded).connect(watch);
)";

// What KWin's script reports, and whether every screen is covered by the child's windows.
class KWinWatch : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velquine.BenchCover")

public:
    pid_t child = 0;
    bool covered = false;
    Clock::time_point when;

public slots:
    // A window of the child's over a whole screen: a full-screen one, or a layer surface.
    Q_SCRIPTABLE void Window(int pid, bool, int x, int y, int w, int h) {
        if (pid != child || covered) return;
        shown_.push_back(QRect(x, y, w, h));
        for (QScreen* screen : QGuiApplication::screens())
            if (std::find(shown_.begin(), shown_.end(), screen->geometry()) == shown_.end()) return;
        covered = true;
        when = Clock::now();
        QCoreApplication::quit();
    }

private:
    std::vector<QRect> shown_;
};

int WatchKWin(char** command, const QByteArray& address) {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(address), "velquine-bench-cover");
    KWinWatch watch;
    if (!bus.registerService(kService) || !bus.registerObject("/", &watch, QDBusConnection::ExportScriptableSlots)) {
        std::fprintf(stderr, "velquine_bench_wl_cover: cannot take %s on the session bus\n", kService);
        return 1;
    }
    QTemporaryFile script;
    if (!script.open() || script.write(kScript) < 0 || !script.flush()) return 1;
    QDBusInterface scripting("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", bus);
    const QString plugin = "velquine-bench-cover";
    scripting.call("unloadScript", plugin);
    const QDBusReply<int> id = scripting.call("loadScript", script.fileName(), plugin);
    if (!id.isValid() || id.value() < 0) {
        std::fprintf(stderr, "velquine_bench_wl_cover: KWin would not load the script: %s\n",
                     qPrintable(id.error().message()));
        return 1;
    }
    scripting.call("start");
    const Clock::time_point start = Clock::now();
    watch.child = Start(command);
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kLimit), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    scripting.call("unloadScript", plugin);
    return End(watch.child, 0, watch.covered, Ms(watch.when - start), 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool kwin = argc > 2 && std::strcmp(argv[1], "kwin") == 0;
    std::unique_ptr<Way> capture = argc > 2 && !kwin ? MakeWay(argv[1]) : nullptr;
    if (!capture && !kwin) {
        std::fprintf(stderr, "usage: velquine_bench_wl_cover screencopy|mutter|kwin COMMAND [ARGS...]\n");
        return 2;
    }
    // The captures and KWin's script need Qt's application object, the script KWin's screens
    // (on Qt's wayland platform); the watcher shows nothing of its own. The session bus is
    // first asked for under an address that names no transport, as the saver does, so that
    // Qt's shared connection cannot start a bus.
    int qtArgc = 3;
    char platform[] = "-platform", wayland[] = "wayland", offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, kwin ? wayland : offscreen, nullptr};
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(qtArgc, qtArgv);
    QDBusConnection::sessionBus();
    if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    else qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (kwin) return WatchKWin(argv + 2, bus);

    std::string why;
    const auto first = capture->Take(why);
    if (!first) {
        std::fprintf(stderr, "velquine_bench_wl_cover: no picture before the start: %s\n", why.c_str());
        return 1;
    }
    // What the outputs show once it holds still: mutter animates a window that maps, and the
    // desktop laid just before may still be coming.
    Samples before = Sample(*first);
    for (int tries = 0; tries < 50; ++tries) {
        const auto again = capture->Take(why);
        if (!again) continue;
        Samples now = Sample(*again);
        if (now == before) break;
        before = std::move(now);
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = Start(argv + 2);
    int captures = 0;
    bool covered = false;
    double coverMs = 0, captureMs = 0;
    while (!covered && Clock::now() - start < kLimit) {
        const Clock::time_point asked = Clock::now();
        const auto shots = capture->Take(why);
        const Clock::time_point got = Clock::now();
        ++captures;
        if (!shots) continue;  // a capture can fail while windows map; the next one counts
        covered = Covered(before, Sample(*shots));
        coverMs = Ms(got - start);
        captureMs = Ms(got - asked);
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "velquine_bench_wl_cover: the command ended before it covered the screen\n");
            return 1;
        }
    }
    return End(child, captures, covered, coverMs, captureMs);
}

#include "wl_cover.moc"
