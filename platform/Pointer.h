#pragma once
// Inside the platform and runtime only: hiding the mouse pointer, behind ShowCursor's counter.

struct PointerService {
    virtual ~PointerService() = default;
    virtual void SetHidden(bool hidden) = 0;
};

// Replaces the pointer backend; nullptr puts Qt's (a blank override cursor) back.
void InstallPointerService(PointerService* service);

// Sets the display counter back to 0 and shows the pointer: for the end of the program.
void RestorePointer();
