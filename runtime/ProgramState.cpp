/*
 * Holds the program's single state, created on first use, and carries exceptions from handlers to
 * the code that ran the event loop.
 */
#include "runtime/ProgramState.h"

#include <QCoreApplication>

ProgramState& State() {
    static ProgramState state;
    return state;
}

bool HandlersStopped() { return State().ended || State().pending; }

void KeepPending(std::exception_ptr e) {
    // The first exception wins; later ones are dropped.
    if (!State().pending) State().pending = e;
    // Leave every loop of ours; the call that ran it rethrows.
    if (State().loopDepth > 0) QCoreApplication::exit(0);
}

void RethrowPending() {
    if (auto e = State().pending) {
        // Cleared before throwing, so handlers can run again unless the program has ended.
        State().pending = nullptr;
        std::rethrow_exception(e);
    }
}

void EndIfNoFormLoaded() {
    // Start-up code may unload one form before loading the next.
    if (!State().mainReturned) return;
    for (auto& [type, form] : State().forms)
        if (form->IsLoaded()) return;
    if (State().loopDepth > 0) QCoreApplication::exit(0);
}

Form* FindFormInstance(std::type_index form) {
    for (auto& [type, instance] : State().forms)
        if (type == form) return instance.get();
    return nullptr;
}

// Takes ownership of the instance.
void KeepFormInstance(std::type_index form, Form* instance) {
    State().forms.emplace_back(form, std::unique_ptr<Form>(instance));
}
