#pragma once
// Inside the runtime: what a Picture holds.
#include "runtime/Picture.h"

#include <QIcon>
#include <QImage>
#include <QSize>

struct Picture::Data {
    QImage image;   // the first (or only) image, RGB32 or ARGB32_Premultiplied
    QIcon icon;     // every image of an icon file, for window icons

    // The image scaled smoothly to `size`, kept for the next call: a picture is drawn at one
    // size again and again, so it is scaled once.
    const QImage& ScaledTo(QSize size);

private:
    QImage scaled_;
};

Picture MakePicture(QImage image);
