// SPDX-License-Identifier: MIT
#pragma once
// The runtime's one internal interface to a window system. The portable core of the runtime
// (forms in twips, controls, handlers, errors, the pump's pacing) is written against it; each
// platform has one implementation, chosen when the program is built: Qt over X11 on Linux,
// Win32 on Windows.
//
// Everything here runs on the one thread. The backend calls back into the runtime only through
// WindowEvents, ProgramEvents and the callbacks it was given, and only from inside
// ProcessEvents, WaitForEvents, RunLoop or a modal message box.
#include "backend/Geometry.h"
#include "backend/Image.h"
#include "backend/Services.h"
#include "backend/Window.h"
#include "runtime/NativeWindow.h"

#include <functional>
#include <memory>
#include <string>

namespace backend {

// What the backend tells the runtime about the program as a whole.
class ProgramEvents {
public:
    virtual ~ProgramEvents() = default;
    // Every loaded form is asked to close: SIGTERM, the end of the session.
    virtual void CloseRequested() = 0;
};

class TimerPeer {
public:
    virtual ~TimerPeer() = default;
    // Ticks every `milliseconds` from now on; 0 stops it.
    virtual void SetInterval(int milliseconds) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Opens the window system for the program. False, with one line for the user in
    // `failure`, when it cannot. `host`: a screen-saver host's window to run in, or None.
    virtual bool Open(int& argc, char** argv, NativeWindow host, ProgramEvents& events, std::string& failure) = 0;

    // The screen, or the host's window, in device pixels; and a device pixel in twips.
    virtual Size ScreenPixels() = 0;
    virtual double TwipsPerPixelX() = 0;
    virtual double TwipsPerPixelY() = 0;

    virtual std::unique_ptr<Window> MakeWindow(WindowEvents& events) = 0;
    virtual std::unique_ptr<TimerPeer> MakeTimer(std::function<void()> onTick) = 0;
    // An embedded picture file by its name (":/assets/picture0.jpg"); null when it cannot be
    // decoded. An icon file gives its largest image, and serves as a window icon whole.
    virtual std::shared_ptr<const Image> DecodePicture(const std::string& name) = 0;

    // Handles every pending event and returns.
    virtual void ProcessEvents() = 0;
    // Waits at most `milliseconds` for events, handles those that came, and returns; it may
    // return sooner. A timer that falls due meanwhile may run a little later (the Qt backend:
    // at most 100 ms).
    virtual void WaitForEvents(int milliseconds) = 0;
    // Runs a loop of events until QuitLoops. A modal message box runs one of its own.
    virtual void RunLoop() = 0;
    // Every loop now running ends, the innermost first, modal message boxes' included.
    virtual void QuitLoops() = 0;

    virtual MessageBoxService& MessageBoxes() = 0;
    virtual InstanceService& Instance() = 0;
    // The program stays running after its start-up: others must see it as a running copy.
    virtual void RegisterRunningCopy() = 0;
    // Shows the pointer, whatever the program did to it: for the end of the program.
    virtual void RestorePointer() = 0;
    // Sends what is still to go to the window system and ends the process at once.
    [[noreturn]] virtual void Exit(int status) = 0;
    // For a process that goes on without the window system (a test run at its end): waits for
    // the backend's own threads and lets go of the window system. Every window is gone.
    virtual void Close() = 0;
};

// The backend this program was built with.
std::unique_ptr<Backend> MakeBackend();

}  // namespace backend
