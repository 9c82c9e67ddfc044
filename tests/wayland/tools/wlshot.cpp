// SPDX-License-Identifier: MIT
// Writes each output's picture, taken by screencopy over $WAYLAND_DISPLAY, as DIR/NAME.ppm and
// prints "NAME X Y WIDTH HEIGHT" (its place in the layout, in logical pixels) for each. On
// failure it prints the capture's reason to standard error and ends with status 1. With
// --offered it only prints whether the compositor offers screencopy: "yes" or "no".
//
//     wlshot [--limit MS] DIR
//     wlshot [--limit MS] --offered
#include "qtbackend/wayland/ScreencopyCapture.h"
#include "qtbackend/wayland/WaylandGlobals.h"
#include "qtbackend/wayland/WaylandLink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

bool WritePpm(const std::string& path, const QImage& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", image.width(), image.height());
    std::string row(static_cast<size_t>(image.width()) * 3, '\0');
    for (int y = 0; y < image.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x * 3] = static_cast<char>(qRed(px[x]));
            row[x * 3 + 1] = static_cast<char>(qGreen(px[x]));
            row[x * 3 + 2] = static_cast<char>(qBlue(px[x]));
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    long limitMs = 10000;
    int i = 1;
    if (argc > 2 && std::strcmp(argv[1], "--limit") == 0) {
        limitMs = std::atol(argv[2]);
        i = 3;
    }
    if (argc != i + 1 || limitMs <= 0) {
        std::fprintf(stderr, "usage: wlshot [--limit MS] DIR | --offered\n");
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const std::string dir = argv[i];
    std::string why;
    WaylandLink link(deadline, why);
    WaylandGlobals globals;
    const bool bound = link.display() && globals.Bind(link, why);
    if (dir == "--offered") {
        std::printf("%s\n", bound && globals.screencopy && globals.shm ? "yes" : "no");
        return 0;
    }
    if (!bound) {
        std::fprintf(stderr, "wlshot: %s\n", why.c_str());
        return 1;
    }
    std::vector<std::string> names;
    std::map<std::string, QRect> places;
    for (const WaylandOutput* o : globals.Outputs()) {
        names.push_back(o->Name());
        places[o->Name()] = o->Logical();
    }
    if (names.empty()) {
        std::fprintf(stderr, "wlshot: the compositor has no output\n");
        return 1;
    }
    const auto shots = ScreencopyCapture(link, globals).Capture(names, deadline, why);
    if (!shots) {
        std::fprintf(stderr, "wlshot: %s\n", why.c_str());
        return 1;
    }
    for (const OutputShot& s : *shots) {
        if (!WritePpm(dir + "/" + s.name + ".ppm", s.pixels)) {
            std::fprintf(stderr, "wlshot: cannot write %s/%s.ppm\n", dir.c_str(), s.name.c_str());
            return 1;
        }
        const QRect& r = places[s.name];
        std::printf("%s %d %d %d %d\n", s.name.c_str(), r.x(), r.y(), r.width(), r.height());
    }
    return 0;
}
