// SPDX-License-Identifier: MIT
#pragma once
// The event pump.

// Handles every pending event, running its handlers, then returns; it never blocks, except
// that the first call after a frame has been drawn into a backing image waits out the rest of
// the minimum frame time (20 ms), handling events as they come, so the program never spins;
// the wait ends early once a handler has run, so that the caller sees what it changed. In a
// run of calls the window system is asked for new events at a frame's first call and then at
// most once a millisecond, looked at every 256 calls, so an idle call costs next to nothing.
// A run-time error or EndProgram in a handler comes out of this call.
void PumpEvents();
