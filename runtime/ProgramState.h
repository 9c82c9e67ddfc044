#pragma once
// Inside the runtime: the state of the one program this process runs.
#include "runtime/Form.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

struct ProgramState {
    std::string name = "velquine";
    std::string commandLine;
    unsigned long hostWindow = 0;
    std::optional<bool> previousInstance;  // asked of the instance service on first use
    bool mainReturned = false;
    bool ended = false;              // EndProgram ran: no more handlers
    std::exception_ptr pending;      // thrown by a handler, to come out of the running call
    int loopDepth = 0;               // event loops of the runtime's own now running
    int minimumFrameMs = 20;
    std::vector<std::pair<std::type_index, std::unique_ptr<Form>>> forms;
};

ProgramState& State();

// Runs a handler. What it throws (EndProgram, a run-time error) is kept and comes out of the
// runtime call that runs the event loop, never through Qt's dispatch.
template <class F>
void Dispatch(F&& handler);
bool HandlersStopped();
void KeepPending(std::exception_ptr e);
void RethrowPending();

// Quits the runtime's main loop once Main has returned and no form is loaded.
void EndIfNoFormLoaded();

template <class F>
void Dispatch(F&& handler) {
    if (HandlersStopped()) return;
    try {
        handler();
    } catch (...) {
        KeepPending(std::current_exception());
    }
}
