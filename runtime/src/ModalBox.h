// SPDX-License-Identifier: MIT
#pragma once
// The modal message box as the runtime shows it: the test's stand-in or the backend's, inside
// a loop of the runtime's own.
#include "runtime/Types.h"

#include <string>

Integer ShowModalBox(const std::string& prompt, Integer buttons, const std::string& title);
