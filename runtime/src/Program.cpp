// SPDX-License-Identifier: MIT
#include "runtime/Program.h"

#include "FormImpl.h"
#include "ModalBox.h"
#include "RunStartup.h"
#include "Runtime.h"
#include "base/StartupTrace.h"
#include "runtime/RuntimeError.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Takes the program from its start-up procedure to the end of the process. RunProgram prepares the
// runtime, then RunStartup calls the procedure and runs the event loop while a form is loaded.
// Errors and EndProgram travel as exceptions to RunStartup, which turns them into a result, and
// the result decides the exit status.
void ReportError(const RuntimeError& error) {
    Runtime& runtime = Runtime::Get();
    std::fprintf(stderr, "%s: %s\n", runtime.name.c_str(), error.Report().c_str());
    CloseAllForms();
    runtime.Backend().RestorePointer();
    // Set before the box opens, so that Dispatch runs no handler for events arriving while it is
    // up.
    runtime.ended = true;
    // ShowMessage would rethrow an error still pending, out of the catch clause that is reporting
    // this one.
    ShowModalBox("Run-time error '" + std::to_string(error.Number()) + "':\n\n" + error.Description(), Integer(0),
                 runtime.name);
}

// $VELQUINE_FRAME_MS, for the benchmarks only: a whole number of milliseconds from 0 (pacing
// off) to 1000; anything else keeps the default.
int FrameTimeFromEnvironment(int fallback) {
    const char* text = std::getenv("VELQUINE_FRAME_MS");
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // The whole text must parse: "12" gives 12, while "12ms", "-5" and "1001" give the fallback.
    return *end == '\0' && ms >= 0 && ms <= 1000 ? static_cast<int>(ms) : fallback;
}

}  // namespace

void CloseAllForms() {
    for (Form* form : Runtime::Get().Forms()) FormAccess::Of(*form).CloseForEnd();
}

StartupResult RunStartup(void (*startup)(), bool runLoop, int& errorNumber) {
    Runtime& runtime = Runtime::Get();
    try {
        startup();
        // Until this is set, EndIfNoFormLoaded does nothing, so start-up may unload one form
        // before loading the next.
        runtime.mainReturned = true;
        if (runLoop && runtime.AnyFormLoaded()) {
            if (runtime.options.hostWindow == NativeWindow::None) runtime.Backend().RegisterRunningCopy();
            Runtime::Loop loop(runtime);
            runtime.Backend().RunLoop();
        }
        // A handler's exception was kept by Dispatch and ended the loop; thrown again here, it
        // reaches the clauses below.
        runtime.RethrowPending();
        return StartupResult::Returned;
    } catch (const ProgramEnded&) {
        return StartupResult::Ended;
    } catch (const RuntimeError& e) {
        errorNumber = e.Number();
        ReportError(e);
        return StartupResult::Error;
    } catch (const std::exception& e) {
        // RuntimeError is a std::exception too, so its clause must stay ahead of this one.
        const RuntimeError internal(51, std::string("Internal error: ") + e.what());
        errorNumber = internal.Number();
        ReportError(internal);
        return StartupResult::Error;
    }
}

int RunProgram(int& argc, char** argv, const ProgramDescription& program, const StartOptions& options) {
    TraceStartupPoint("main");
    Runtime& runtime = Runtime::Get();
    runtime.name = program.name;
    runtime.options = options;
    runtime.pacer.SetFrameTime(FrameTimeFromEnvironment(runtime.pacer.FrameTime()));
    runtime.SetArguments(&argc, argv);
    // A host's window is there to be drawn in: open it at once, to say at once when it is not.
    if (options.hostWindow != NativeWindow::None) runtime.OpenWindowSystem();

    int errorNumber = 0;
    const StartupResult outcome = RunStartup(program.startup, true, errorNumber);
    runtime.DestroyForms();
    runtime.Backend().Exit(outcome == StartupResult::Error ? 1 : 0);
    std::abort();  // not reached: Exit ends the process
}

std::string CommandLine() { return Runtime::Get().options.commandLine; }

Boolean PreviousInstance() {
    Runtime& runtime = Runtime::Get();
    // Asked once and then remembered. OpenWindowSystem stores false for a hosted start, which
    // skips the question.
    if (!runtime.previousInstance)
        runtime.previousInstance = Seam<InstanceService>::Or(runtime.Backend().Instance()).AnotherCopyRuns();
    return Boolean(*runtime.previousInstance);
}

void EndProgram() {
    Runtime::Get().ended = true;
    CloseAllForms();
    // Unwinds to RunStartup. Inside a handler, Dispatch catches it first and keeps it pending
    // until the loop has ended.
    throw ProgramEnded{};
}
