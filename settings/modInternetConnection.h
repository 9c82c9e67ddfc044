// SPDX-License-Identifier: MIT
#pragma once
// Whether a dial-up (remote access) connection is up, as the system registry's flag says.
#include "runtime/Types.h"

// True while the flag is set; False when it is clear, missing or unreadable. Reads the
// registry afresh at every call and never shows anything.
Boolean InternetConnected();
