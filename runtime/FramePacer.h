#pragma once
// Inside the runtime: the minimum frame time. A drawing into a backing image marks a frame;
// the first event pump after it waits out what remains of the frame time, handling events.

void NoteFrameDrawn();
// Called by each event pump. frameDrawn: a frame has been drawn since the last call. True
// when the pump must wait, with the time left in milliseconds.
bool FrameWaitDue(int& remainingMs, bool& frameDrawn);
