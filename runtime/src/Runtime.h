// SPDX-License-Identifier: MIT
#pragma once
// The runtime of the one program that this process runs: its backend, its forms, the runtime's
// own event loops now running, and the program's state (its start options, the error that a
// handler threw, the end, the pump's pacing). Everything of the runtime that outlives a call
// lives here.
#include "FramePacer.h"
#include "backend/Backend.h"
#include "runtime/Form.h"
#include "runtime/Program.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

// The program's own state: all of it, so that a fresh start is one assignment.
struct ProgramState {
    std::string name = "velquine";
    StartOptions options;
    std::optional<bool> previousInstance;  // asked of the instance service on first use
    bool mainReturned = false;
    bool ended = false;          // EndProgram ran, or an error was reported: no more handlers
    std::exception_ptr pending;  // thrown by a handler, to come out of the running call
    FramePacer pacer;
    std::chrono::steady_clock::time_point lastPoll;  // the window system was last asked for events
    unsigned quietPumps = 0;                         // pumps since the last that asked or waited
    unsigned handlersRun = 0;                        // counts every handler run, to see that one ran
};

class Runtime : public backend::ProgramEvents, public ProgramState {
public:
    // The one runtime; its backend is made, not yet opened, on first use. Asked for at every
    // event pump, so the question is answered inline.
    static Runtime& Get() { return the_ ? *the_ : Make(); }

    backend::Backend& Backend() { return *backend_; }
    // The window system, opened when the program first needs it (its first form), so that a
    // start that opens no form needs none. When it cannot be opened, the program says so in one
    // line and ends with status 1.
    void OpenWindowSystem();
    // For a start that opens the window system itself (the tests): it is open now.
    void WindowSystemOpened() { opened_ = true; }
    // What RunProgram hands the window system when it opens it.
    void SetArguments(int* argc, char** argv) {
        argc_ = argc;
        argv_ = argv;
    }

    // The forms, each created on first use and kept until the end.
    Form* FindForm(std::type_index type) const;
    void KeepForm(std::type_index type, std::unique_ptr<Form> form);
    bool AnyFormLoaded() const;
    std::vector<Form*> Forms() const;
    void DestroyForms();  // windows go before the backend does

    // One of the runtime's own event loops, running while this lives.
    class Loop {
    public:
        explicit Loop(Runtime& runtime) : runtime_(runtime) { ++runtime_.loopDepth_; }
        ~Loop() { --runtime_.loopDepth_; }
        Loop(const Loop&) = delete;
        Loop& operator=(const Loop&) = delete;

    private:
        Runtime& runtime_;
    };
    bool InLoop() const { return loopDepth_ > 0; }

    // Handlers: what one throws is kept (the first only) and comes out of the runtime call
    // that runs events; every loop of the runtime's own ends for it.
    bool HandlersStopped() const { return ended || pending; }
    void KeepPending(std::exception_ptr error);
    void RethrowPending() {
        if (pending) ThrowPending();
    }
    // Ends the runtime's loop once the start-up has returned and no form is loaded.
    void EndIfNoFormLoaded();

    // SIGTERM or the end of the session: every loaded form is asked to close.
    void CloseRequested() override;

private:
    Runtime();
    static Runtime& Make();
    [[noreturn]] void ThrowPending();
    // Never destroyed: the process may end inside the window system's library (a lost X server
    // ends it with exit()), and tearing windows down then would crash.
    static inline Runtime* the_ = nullptr;
    std::unique_ptr<backend::Backend> backend_;
    std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> forms_;
    int loopDepth_ = 0;
    bool opened_ = false;
    int noArguments_ = 0;
    int* argc_ = &noArguments_;  // RunProgram's, once it has set them
    char** argv_ = nullptr;
};

// Runs a handler, keeping what it throws (see Runtime::KeepPending); after EndProgram or an
// error, no handler runs.
template <class F>
void Dispatch(F&& handler) {
    Runtime& runtime = Runtime::Get();
    if (runtime.HandlersStopped()) return;
    ++runtime.handlersRun;
    try {
        handler();
    } catch (...) {
        runtime.KeepPending(std::current_exception());
    }
}
