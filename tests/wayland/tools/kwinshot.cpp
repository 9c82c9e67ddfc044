// SPDX-License-Identifier: MIT
// Takes every output's picture the way the saver does on KWin (KWinCapture), writes each to
// DIR/NAME.ppm and prints "NAME X Y WIDTH HEIGHT" for it, the output's place in logical pixels.
// When the capture fails, prints its reason and ends with status 1. Run on Qt's wayland platform.
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "KWinCapture.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: kwinshot DIR [LIMIT_MS]\n";
        return 2;
    }
    const std::chrono::milliseconds limit(argc > 2 ? std::atoi(argv[2]) : 10000);
    std::string why;
    KWinCapture capture;
    const auto shots = capture.Capture(limit, why);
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
        const QRect& r = shot.logical;
        std::cout << shot.name << " " << r.x() << " " << r.y() << " " << r.width() << " " << r.height() << "\n";
    }
    return 0;
}
