// SPDX-License-Identifier: MIT
#pragma once
// Running in a screen-saver host's window instead of on a screen
// of our own. The host (xscreensaver, or its settings program's preview) owns that window: it
// maps, sizes and destroys it, and it handles the keyboard and mouse itself.
//
// All three work on X11 only; on another platform no host window exists.
#include "runtime/NativeWindow.h"

#include <QSize>

class QWidget;

// True when `id` names a window on the display the application runs on.
bool HostWindowExists(NativeWindow id);

// The window's size in device pixels, as the X server has it now; empty when there is none.
QSize HostWindowPixelSize(NativeWindow id);

// Makes `top`'s native window a child of the host's window, filling it exactly (device pixels)
// and following its size from then on. Call it instead of maximising the form, shown or not;
// it holds across later shows and window-flag changes of `top`. The child takes neither input
// nor focus, so that the host keeps both. When the host destroys its window, `top` is asked to
// close, as a window manager's close would.
void EmbedInHostWindow(QWidget* top, NativeWindow id);
