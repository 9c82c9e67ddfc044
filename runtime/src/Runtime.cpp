// SPDX-License-Identifier: MIT
#include "Runtime.h"

#include "FormImpl.h"

#include <algorithm>

Runtime::Runtime() : backend_(backend::MakeBackend()) {}

Runtime& Runtime::Make() {
    the_ = new Runtime();
    return *the_;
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
    pending = nullptr;
    std::rethrow_exception(e);
}

void Runtime::EndIfNoFormLoaded() {
    if (mainReturned && !AnyFormLoaded() && InLoop()) backend_->QuitLoops();
}

Form* FindFormInstance(std::type_index form) { return Runtime::Get().FindForm(form); }

void KeepFormInstance(std::type_index form, Form* instance) {
    Runtime::Get().KeepForm(form, std::unique_ptr<Form>(instance));
}

void Runtime::CloseRequested() {
    for (Form* form : Forms()) FormAccess::Of(*form).RequestClose(vbAppTaskManager);
}
