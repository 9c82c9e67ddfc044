// SPDX-License-Identifier: MIT
// Takes every output's picture the way the saver does on KWin (KWinCapture), writes each to
// DIR/NAME.ppm and prints "NAME X Y WIDTH HEIGHT" for it, the output's place in logical pixels.
// When the capture fails, prints its reason and ends with status 1. Run on Qt's wayland platform.
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "qtbackend/wayland/KWinCapture.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: kwinshot DIR [LIMIT_MS]\n";
        return 2;
    }
    const std::chrono::milliseconds limit(argc > 2 ? std::atoi(argv[2]) : 10000);
    std::string why;
    // KWin names its outputs on Wayland as Qt's screens have them.
    std::vector<std::string> names;
    std::map<std::string, QRect> places;
    for (const QScreen* screen : QGuiApplication::screens()) {
        names.push_back(screen->name().toStdString());
        places[names.back()] = screen->geometry();
    }
    KWinCapture capture;
    const auto shots = capture.Capture(names, std::chrono::steady_clock::now() + limit, why);
    if (!shots) {
        std::cerr << "kwinshot: " << why << "\n";
        return 1;
    }
    for (const OutputShot& shot : *shots) {
        const std::string path = std::string(argv[1]) + "/" + shot.name + ".ppm";
        if (!shot.pixels.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "PPM")) {
            std::cerr << "kwinshot: cannot write " << path << "\n";
            return 1;
        }
        const QRect& r = places[shot.name];
        std::cout << shot.name << " " << r.x() << " " << r.y() << " " << r.width() << " " << r.height() << "\n";
    }
    return 0;
}
