// SPDX-License-Identifier: MIT
#include "Runtime.h"

#include "FormImpl.h"
#include "base/StartupTrace.h"
#include "runtime/Program.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>

// Holds the forms and the backend, and decides when the runtime's loops end. They are told to quit
// when a handler's exception is kept, or when the last form is gone after start-up has returned.
// The window system is opened separately from making the backend, and only once.
Runtime::Runtime() : backend_(backend::MakeBackend()) {}

Runtime& Runtime::Make() {
    the_ = new Runtime();
    return *the_;
}

void Runtime::OpenWindowSystem() {
    if (opened_) return;
    opened_ = true;
    std::string failure;
    if (!backend_->Open(*argc_, argv_, options.hostWindow, *this, failure)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.c_str());
        // _Exit runs no exit handlers and need not flush streams, so buffered output is written
        // out first.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // Every copy that opens a window takes its lock at once, so that later copies see it. A host
    // runs a copy per monitor and one for its preview, and ends them itself.
    if (options.hostWindow != NativeWindow::None) previousInstance = false;
    else PreviousInstance();
    TraceStartupPoint("runtime");
}

Form* Runtime::FindForm(std::type_index type) const {
    for (const auto& [t, form] : forms_)
        if (t == type) return form.get();
    return nullptr;
}

void Runtime::KeepForm(std::type_index type, std::unique_ptr<Form> form) { forms_.emplace_back(type, std::move(form)); }

bool Runtime::AnyFormLoaded() const {
    return std::any_of(forms_.begin(), forms_.end(), [](const auto& f) { return f.second->IsLoaded(); });
}

std::vector<Form*> Runtime::Forms() const {
    // A copy of the pointers, so a caller's loop stays valid if a handler creates a form and
    // forms_ grows.
    std::vector<Form*> forms;
    for (const auto& [type, form] : forms_) forms.push_back(form.get());
    return forms;
}

void Runtime::DestroyForms() { forms_.clear(); }

void Runtime::KeepPending(std::exception_ptr error) {
    if (!pending) pending = error;
    if (InLoop()) backend_->QuitLoops();
}

void Runtime::ThrowPending() {
    const std::exception_ptr e = pending;
    // Cleared before throwing; otherwise HandlersStopped would stay true and the next
    // RethrowPending would throw the same error again.
    pending = nullptr;
    std::rethrow_exception(e);
}

void Runtime::EndIfNoFormLoaded() {
    if (mainReturned && !AnyFormLoaded() && InLoop()) backend_->QuitLoops();
}

Form* FindFormInstance(std::type_index form) { return Runtime::Get().FindForm(form); }

void KeepFormInstance(std::type_index form, Form* instance) {
    // Takes ownership: the instance must come from new and must not be deleted by the caller.
    Runtime::Get().KeepForm(form, std::unique_ptr<Form>(instance));
}

void Runtime::CloseRequested() {
    for (Form* form : Forms()) FormAccess::Of(*form).RequestClose(vbAppTaskManager);
}
