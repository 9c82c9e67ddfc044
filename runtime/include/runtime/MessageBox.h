// SPDX-License-Identifier: MIT
#pragma once
// Modal message boxes.
#include "runtime/Types.h"

#include <string>

inline constexpr int vbOKOnly = 0;
inline constexpr int vbOK = 1;

// Shows prompt under title with the buttons of `buttons` (only vbOKOnly is supported) and
// waits for the answer; returns the button chosen (vbOK).
Integer ShowMessage(const std::string& prompt, Integer buttons, const std::string& title);
