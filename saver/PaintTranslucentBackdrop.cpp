// SPDX-License-Identifier: MIT
#include "saver/PaintTranslucentBackdrop.h"

#include "runtime/Form.h"
#include "runtime/PumpEvents.h"
#include "runtime/Screen.h"  // ScreenWidth, ScreenHeight
#include "runtime/Types.h"   // CLng
#include "saver/modTranslucent.h"

void PaintTranslucentBackdrop(Form& form, std::optional<OLE_COLOR> color) {
    const OLE_COLOR tint = color.value_or(kDefaultTint);
    form.SetAutoRedraw(true);

    // The snapshot must show the desktop as the user sees it, without this window: hide it
    // and let the hide reach the screen before the capture.
    form.Hide();
    PumpEvents();

    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    const Single width = ScreenWidth();
    const Single height = ScreenHeight();
    HDC image = form.hdc();
    // The size asked for is the screen's in twips, far more pixels than the screen has; the
    // copy is clipped to the backing image, so the whole screen lands in it one to one.
    // A failed capture is not tested for: the tint then goes over whatever the image held.
    BitBlt(image, 0, 0, CLng(width).Value(), CLng(height).Value(), screen, 0, 0, SRCCOPY);

    form.SetPicture(form.Image());
    form.Show();
    ReleaseDC(desktop, screen);

    form.SetDrawMode(vbMaskPen);
    form.SetForeColor(tint);
    form.Line(0, 0, width, height, LineForm::FilledBox);
}
