// SPDX-License-Identifier: MIT
#pragma once
// Whether the X display opens, before Qt tries: Qt aborts when it cannot open it, and fails at
// every paint on a visual it cannot paint on. Both are said in one line instead.
#include <string>

// True when $DISPLAY opens and its screen is TrueColor of 15 bits or more, or when Qt is told
// to use another platform ($QT_QPA_PLATFORM); else false, with the line in `failure`.
bool X11DisplayOpens(std::string& failure);
