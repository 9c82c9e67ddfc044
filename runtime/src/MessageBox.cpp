// SPDX-License-Identifier: MIT
#include "runtime/MessageBox.h"

#include "ModalBox.h"
#include "Runtime.h"

// Shows a modal box while counting it as a running loop. ShowMessage then rethrows what a handler
// threw meanwhile; ShowModalBox alone leaves that error pending for its caller.
Integer ShowModalBox(const std::string& prompt, Integer buttons, const std::string& title) {
    Runtime& runtime = Runtime::Get();
    Runtime::Loop loop(runtime);
    return Seam<MessageBoxService>::Or(runtime.Backend().MessageBoxes()).Show(prompt, buttons, title);
}

Integer ShowMessage(const std::string& prompt, Integer buttons, const std::string& title) {
    const Integer answer = ShowModalBox(prompt, buttons, title);
    Runtime::Get().RethrowPending();
    return answer;
}
