// SPDX-License-Identifier: MIT
#pragma once
// The saver's backdrop: a snapshot of the desktop, as the user saw it before the saver window
// appeared, masked with a tint so that the desktop seems to lie under tinted glass.
#include "runtime/Color.h"

#include <optional>

class Form;

inline constexpr OLE_COLOR kDefaultTint = 0x00FAD2AA;  // red 170, green 210, blue 250

// Leaves the form shown with AutoRedraw on, the untinted snapshot as its Picture, and in its
// backing image the snapshot with every pixel ANDed with `color` (the default tint when left
// out); DrawMode stays the mask pen and ForeColor the colour. The form must be maximised and
// borderless, so that its backing image has the size of the screen. A failed snapshot still
// gives a shown, tinted form.
void PaintTranslucentBackdrop(Form& form, std::optional<OLE_COLOR> color = {});
