// SPDX-License-Identifier: MIT
#include "runtime/Picture.h"

#include "Runtime.h"
#include "SystemColors.h"
#include "base/StartupTrace.h"
#include "runtime/RuntimeError.h"

// Decodes a picture through the backend and answers size and pixel queries on the resulting image.
// A failed decode raises an error instead of returning an empty picture.
Picture Picture::FromResource(const std::string& path) {
    StartupSpan span("decode");
    std::shared_ptr<const backend::Image> image = Runtime::Get().Backend().DecodePicture(path);
    if (!image) RaiseError(ErrInvalidPicture, "Invalid picture: " + path);
    return Picture(std::move(image));
}

int Picture::PixelWidth() const { return image_ ? image_->PixelSize().width : 0; }
int Picture::PixelHeight() const { return image_ ? image_->PixelSize().height : 0; }

OLE_COLOR Picture::PixelAt(int x, int y) const {
    // An empty picture measures 0 by 0, so every coordinate is refused here before image_ is
    // dereferenced.
    if (x < 0 || y < 0 || x >= PixelWidth() || y >= PixelHeight()) RaiseError(ErrInvalidProcedureCall);
    return image_->PixelAt(x, y);
}
