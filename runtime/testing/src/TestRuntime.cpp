// SPDX-License-Identifier: MIT
#include "runtime/testing/TestRuntime.h"

#include "FormImpl.h"
#include "RunStartup.h"
#include "Runtime.h"

#include <cstdio>

namespace {

// Drives the single Runtime object from inside a test process. The backend is opened once,
// start-ups and resets then run against it, and at the end the forms are destroyed before the
// backend closes. A close request that the backend reports goes straight to the runtime.
struct NoProgramEvents : backend::ProgramEvents {
    void CloseRequested() override { Runtime::Get().CloseRequested(); }
};

NoProgramEvents programEvents;

}  // namespace

bool StartRuntimeForTests(int& argc, char** argv) {
    std::string failure;
    if (Runtime::Get().Backend().Open(argc, argv, NativeWindow::None, programEvents, failure)) {
        Runtime::Get().WindowSystemOpened();
        return true;
    }
    std::fprintf(stderr, "tests: %s\n", failure.c_str());
    return false;
}

void EndRuntimeForTests() {
    Runtime::Get().DestroyForms();
    Runtime::Get().Backend().Close();
}

StartupOutcome RunStartupForTest(const std::string& commandLine, void (*startup)()) {
    Runtime& runtime = Runtime::Get();
    runtime.options.commandLine = commandLine;
    runtime.previousInstance.reset();
    StartupOutcome result;
    // RunStartup writes the error number straight into the result, which holds 0 until then. An
    // outcome that is neither Ended nor Error counts as Returned.
    const StartupResult outcome = RunStartup(startup, false, result.errorNumber);
    result.kind = outcome == StartupResult::Ended   ? StartupOutcome::Kind::Ended
                  : outcome == StartupResult::Error ? StartupOutcome::Kind::Error
                                                    : StartupOutcome::Kind::Returned;
    for (Form* form : runtime.Forms())
        if (form->IsLoaded()) result.loadedForms.push_back(FormAccess::Of(*form).name);
    return result;
}

void ResetProgramForTest() {
    Runtime& runtime = Runtime::Get();
    runtime.DestroyForms();
    // The frame time is carried across the assignment below, which resets the ProgramState part of
    // the runtime and leaves the rest of the object alone.
    const int frameMs = runtime.pacer.FrameTime();
    static_cast<ProgramState&>(runtime) = ProgramState{};
    runtime.pacer.SetFrameTime(frameMs);
    runtime.Backend().RestorePointer();
}

void SetMinimumFrameTime(int milliseconds) { Runtime::Get().pacer.SetFrameTime(milliseconds); }
