// SPDX-License-Identifier: MIT
#include "WindowSystem.h"

#include "DevicePixels.h"

#include <QGuiApplication>
#include <QScreen>

ScreenFacts WindowSystem::PrimaryScreen() {
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    // No application object or no monitor gives the defaults: null geometry, 15 twips a pixel.
    if (!s) return {};
    const QRect g = s->geometry();
    const double dpr = s->devicePixelRatio();
    const double dpi = s->logicalDotsPerInch();
    // An inch is 1440 twips and dpi * dpr device pixels: at 96 DPI and ratio 2, 7.5 twips each.
    return {g, dpr, dpi, pixels::SizeToDevice(g.size(), dpr), 1440.0 / dpi / dpr};
}

QPoint WindowSystem::DesktopOrigin() {
    const ScreenFacts s = PrimaryScreen();
    return pixels::PlaceToDevice(s.geometry, s.dpr).topLeft();
}
