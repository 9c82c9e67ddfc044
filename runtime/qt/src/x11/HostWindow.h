// SPDX-License-Identifier: MIT
#pragma once
// Running in a screen-saver host's window instead of on a screen
// of our own. The host (xscreensaver, or its settings program's preview) owns that window: it
// maps, sizes and destroys it, and it handles the keyboard and mouse itself.
//
// All of these work on X11 only; on another platform no host window exists.
#include "runtime/NativeWindow.h"

#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

// True when `id` names a window on the display the application runs on.
bool HostWindowExists(NativeWindow id);

// The part of the window that can be seen, the window clipped to its screen, in the window's
// own device pixels: what the saver fills and draws on. A window far larger than the screen
// would otherwise take gigabytes of images for pixels nobody sees. At least one pixel; empty
// when there is no such window.
QRect HostVisibleArea(NativeWindow id);

// The size of HostVisibleArea.
QSize HostWindowPixelSize(NativeWindow id);

// Makes `top`'s native window a child of the host's window, filling its visible area exactly
// (device pixels) and following its size and place from then on. Call it instead of
// maximising the form, shown or not; it holds across later shows and window-flag changes of
// `top`. The child takes neither input
// nor focus, so that the host keeps both. When the host destroys its window, `top` is asked to
// close, as a window manager's close would.
void EmbedInHostWindow(QWidget* top, NativeWindow id);

// The window flags of a form in a host's window, set before its window is mapped.
Qt::WindowFlags HostWindowFlags();

// From now on the program runs in a host's window: no window-manager requests go out for its
// windows.
void SetInHostWindow();
