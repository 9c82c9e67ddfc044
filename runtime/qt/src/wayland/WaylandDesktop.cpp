// SPDX-License-Identifier: MIT
#include "WaylandDesktop.h"

#include "base/StartupTrace.h"

#include "qtbackend/wayland/KWinCapture.h"
#include "qtbackend/wayland/MutterCapture.h"
#include "qtbackend/wayland/ScreencopyCapture.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdio>

namespace {

// One deadline for the whole snapshot, whatever ways are tried: long enough for a compositor
// that is busy, short enough that a saver that cannot have the desktop still starts at once.
constexpr std::chrono::milliseconds kLimit{2000};

// `shot` at `size`: as it is, or scaled where the compositor gave it at another scale.
QImage AtSize(const QImage& shot, QSize size) {
    if (shot.isNull() || shot.size() == size) return shot;
    return shot.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QImage Plain(QSize size) {
    QImage white(size, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

}  // namespace

WaylandDesktop::WaylandDesktop(WaylandLink& link, WaylandGlobals& globals) : globals_(globals) {
    // The compositor's own way, where what it offers says which it is; else each in turn, each
    // saying at once when its compositor is not the one running.
    const bool known = globals.screencopy || globals.kdeInterfaces || globals.gtkShell;
    if (globals.screencopy || !known) ways_.push_back(std::make_unique<ScreencopyCapture>(link, globals));
    if (globals.kdeInterfaces || !known) ways_.push_back(std::make_unique<KWinCapture>());
    if (globals.gtkShell || !known) ways_.push_back(std::make_unique<MutterCapture>());
}

std::optional<std::vector<OutputShot>> WaylandDesktop::Capture(const std::vector<std::string>& names,
                                                               std::string& why) {
    const auto deadline = WaitClock::now() + kLimit;
    for (const auto& way : ways_) {
        std::string wayWhy;
        if (auto shots = way->Capture(names, deadline, wayWhy)) return shots;
        why += (why.empty() ? "" : "; ") + wayWhy;
    }
    return std::nullopt;
}

QImage WaylandDesktop::Grab() {
    WaylandOutput* primary = globals_.Primary();
    if (!primary) return {};
    if (!taken_) {
        taken_ = true;
        std::vector<std::string> names;
        for (const WaylandOutput* o : globals_.Outputs()) names.push_back(o->Name());
        std::string why;
        StartupSpan span("snapshot");
        if (auto shots = Capture(names, why)) {
            for (OutputShot& shot : *shots) shots_[shot.name] = std::move(shot.pixels);
        } else {
            std::fprintf(stderr, "%s: no snapshot of the desktop (%s): the backdrop is plain\n",
                         qPrintable(QCoreApplication::applicationName()), why.c_str());
        }
    }
    const auto found = shots_.find(primary->Name());
    const QImage shot = found == shots_.end() ? QImage() : AtSize(found->second, primary->DevicePixels());
    grabbed_ = shot.isNull() ? Plain(primary->DevicePixels()) : shot;
    return grabbed_;
}

QImage WaylandDesktop::TakeOut(const std::string& name) {
    const auto found = shots_.find(name);
    if (found == shots_.end()) return {};
    QImage shot = std::move(found->second);
    shots_.erase(found);
    return shot;
}

QImage WaylandDesktop::TakeShot(const WaylandOutput& output) {
    std::string why;
    auto shots = Capture({output.Name()}, why);
    return shots && !shots->empty() ? AtSize(shots->front().pixels, output.DevicePixels()) : QImage();
}
