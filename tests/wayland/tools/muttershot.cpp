// SPDX-License-Identifier: MIT
// The program's own mutter capture, run on its own for the tests: one PPM per monitor, named
// for its connector, and a line per monitor on stdout: CONNECTOR X Y WIDTH HEIGHT (its logical
// place in the layout). On failure, the capture's one line on stderr and status 1. Either way
// its last line says whether libpipewire came to be loaded: "libpipewire loaded" or
// "libpipewire not loaded".
//
//   muttershot FOLDER [LIMIT_MS]
#include "qtbackend/wayland/MutterCapture.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>

int main(int argc, char** argv) {
    // Qt opens as the program opens it: its shared session bus first asked for under an
    // address that names no transport, and so left broken for the rest of the run.
    const bool busSet = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    QDBusConnection::sessionBus();
    if (busSet) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    else qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (argc < 2) {
        std::fprintf(stderr, "usage: muttershot FOLDER [LIMIT_MS]\n");
        return 2;
    }
    const std::chrono::milliseconds limit(argc > 2 ? std::atoi(argv[2]) : 10000);
    std::string why;
    // mutter names its monitors by connector, as Qt's screens have them.
    std::vector<std::string> names;
    std::map<std::string, QRect> places;
    for (const QScreen* screen : QGuiApplication::screens()) {
        names.push_back(screen->name().toStdString());
        places[names.back()] = screen->geometry();
    }
    const auto shots = MutterCapture().Capture(names, std::chrono::steady_clock::now() + limit, why);
    const bool loaded = dlopen("libpipewire-0.3.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
    if (!shots) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::printf("libpipewire %s\n", loaded ? "loaded" : "not loaded");
        return 1;
    }
    for (const OutputShot& shot : *shots) {
        const QString path = QString::fromLocal8Bit(argv[1]) + "/" + QString::fromStdString(shot.name) + ".ppm";
        if (!shot.pixels.convertToFormat(QImage::Format_RGB888).save(path, "PPM")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const QRect& r = places[shot.name];
        std::printf("%s %d %d %d %d\n", shot.name.c_str(), r.x(), r.y(), r.width(), r.height());
    }
    std::printf("libpipewire %s\n", loaded ? "loaded" : "not loaded");
    return 0;
}
