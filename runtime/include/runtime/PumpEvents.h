// SPDX-License-Identifier: MIT
#pragma once
// The event pump.

// Handles every pending event, running its handlers, then returns. It never blocks, except
// that the first call after a frame was drawn into a backing image waits out the rest of the
// minimum frame time (20 ms), handling events as they come, or until a handler has run. An
// event may be handled up to a millisecond late; an idle call costs next to nothing. A
// run-time error or EndProgram in a handler comes out of this call.
void PumpEvents();
