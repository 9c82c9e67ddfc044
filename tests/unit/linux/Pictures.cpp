// SPDX-License-Identifier: MIT
#include "support/Pictures.h"

#include "qtbackend/QtImage.h"

#include <QImage>

Picture SolidPicture(OLE_COLOR color, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // OLE_COLOR holds red in its lowest byte, so 0x0000FF fills the picture with red, not blue.
    image.fill(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    return PictureFromImage(image);
}
