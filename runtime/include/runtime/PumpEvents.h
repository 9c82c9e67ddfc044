// SPDX-License-Identifier: MIT
#pragma once
// The event pump.

// Handles every pending event, running its handlers, then returns; it never blocks, except
// that the first call after a frame has been drawn into a backing image waits out the rest of
// the minimum frame time (20 ms), handling events as they come, so the program never spins.
// In a run of calls the window system is asked for new events at a frame's first call and
// then at most once a millisecond, so an idle call costs next to nothing; what the program
// posts itself is handled at every call. A run-time error or EndProgram in a handler comes
// out of this call.
void PumpEvents();
