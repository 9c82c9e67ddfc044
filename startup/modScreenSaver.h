// SPDX-License-Identifier: MIT
#pragma once
// The start-up module: Main reads the switch and runs the saver, opens the settings box, or
// does nothing.

void Main();
