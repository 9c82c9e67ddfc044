#include "runtime/Program.h"

#include "platform/HostScreenCapture.h"
#include "platform/Pointer.h"
#include "platform/StartupTrace.h"
#include "platform/Xcb.h"
#include "runtime/DecodeAhead.h"
#include "runtime/FormImpl.h"
#include "runtime/HostWindow.h"
#include "runtime/InstanceLock.h"
#include "runtime/ProgramState.h"
#include "runtime/RuntimeError.h"
#include "runtime/SeamsImpl.h"
#include "runtime/Signals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Qt aborts when it cannot open the display; say so in one line instead.
bool DisplayOpens() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("xcb", 0) != 0) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "velquine: no display: DISPLAY is not set\n");
        return false;
    }
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (!ok) std::fprintf(stderr, "velquine: cannot open display %s\n", display);
    return ok;
}

void CloseAllForms() {
    for (auto& [type, form] : State().forms) form->GetImpl().CloseForEnd();
}

bool AnyFormLoaded() {
    for (auto& [type, form] : State().forms)
        if (form->IsLoaded()) return true;
    return false;
}

void ReportError(const RuntimeError& error) {
    std::fprintf(stderr, "%s: %s\n", State().name.c_str(), error.Report().c_str());
    CloseAllForms();
    RestorePointer();
    State().ended = true;
    CurrentMessageBoxService().Show("Run-time error '" + std::to_string(error.Number()) + "':\n\n" +
                                        error.Description(),
                                    Integer(0), State().name);
}

// $VELQUINE_FRAME_MS, for the benchmarks only: a whole number of milliseconds from 0 (pacing
// off) to 1000; anything else keeps the default.
int FrameTimeFromEnvironment(int fallback) {
    const char* text = std::getenv("VELQUINE_FRAME_MS");
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return *end == '\0' && ms >= 0 && ms <= 1000 ? static_cast<int>(ms) : fallback;
}

enum class Outcome { Returned, Ended, Error };

// Calls the start-up procedure and, when a form stays loaded, runs the loop until none is.
Outcome RunStartup(void (*startup)(), bool runLoop, int& errorNumber) {
    try {
        startup();
        State().mainReturned = true;
        if (runLoop && AnyFormLoaded()) {
            if (State().hostWindow == 0) TheInstanceLock().RegisterRunningCopy();
            ++State().loopDepth;
            QCoreApplication::exec();
            --State().loopDepth;
        }
        RethrowPending();
        return Outcome::Returned;
    } catch (const ProgramEnded&) {
        return Outcome::Ended;
    } catch (const RuntimeError& e) {
        errorNumber = e.Number();
        ReportError(e);
        return Outcome::Error;
    } catch (const std::exception& e) {
        const RuntimeError internal(51, std::string("Internal error: ") + e.what());
        errorNumber = internal.Number();
        ReportError(internal);
        return Outcome::Error;
    }
}

}  // namespace

int RunProgram(int& argc, char** argv, const ProgramDescription& program, const StartOptions& options) {
    TraceStartupPoint("main");
    if (!DisplayOpens()) return 1;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("Liberation Sans");
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    State().name = program.name;
    State().commandLine = options.commandLine;
    State().hostWindow = options.hostWindow;
    State().minimumFrameMs = FrameTimeFromEnvironment(State().minimumFrameMs);
    // Every copy takes its lock at once, whatever its mode, so that later copies see it. The
    // host runs a copy per monitor and one for its preview, and ends them itself.
    std::unique_ptr<HostScreenCapture> hostCapture;
    if (options.hostWindow != 0) {
        if (!HostWindowExists(options.hostWindow)) {
            std::fprintf(stderr, "velquine: no such window: 0x%lx\n", options.hostWindow);
            return 1;
        }
        State().previousInstance = false;
        hostCapture = std::make_unique<HostScreenCapture>(options.hostWindow);
        InstallScreenCapture(hostCapture.get());
    } else {
        PreviousInstance();
    }
    InstallEndSignals();
    // From here the program ends only at the _Exit below, never while the decoding goes on.
    StartDecodingAhead();
    TraceStartupPoint("runtime");

    int errorNumber = 0;
    const Outcome outcome = RunStartup(program.startup, true, errorNumber);
    State().forms.clear();  // windows go before the application object
    InstallScreenCapture(nullptr);
    // The application object's teardown takes tens of milliseconds (Qt's font database loads
    // fontconfig's whole configuration only to free it) and frees nothing that the kernel
    // does not: send what is still to go to the X server, and end here.
    if (xcb_connection_t* c = X11Connection()) xcb_flush(c);
    std::fflush(nullptr);
    std::_Exit(outcome == Outcome::Error ? 1 : 0);
}

StartupOutcome RunStartupForTest(const std::string& commandLine, void (*startup)()) {
    State().commandLine = commandLine;
    State().previousInstance.reset();
    StartupOutcome result;
    const Outcome outcome = RunStartup(startup, false, result.errorNumber);
    result.kind = outcome == Outcome::Ended ? StartupOutcome::Kind::Ended
                  : outcome == Outcome::Error ? StartupOutcome::Kind::Error
                                              : StartupOutcome::Kind::Returned;
    for (auto& [type, form] : State().forms)
        if (form->IsLoaded()) result.loadedForms.push_back(form->GetImpl().name);
    return result;
}

void ResetProgramForTest() {
    State().forms.clear();
    const int frameMs = State().minimumFrameMs;
    State().commandLine.clear();
    State().previousInstance.reset();
    State().mainReturned = false;
    State().ended = false;
    State().pending = nullptr;
    State().loopDepth = 0;
    State().minimumFrameMs = frameMs;
    RestorePointer();
}

std::string CommandLine() { return State().commandLine; }

Boolean PreviousInstance() {
    auto& answer = State().previousInstance;
    if (!answer) answer = CurrentInstanceService().AnotherCopyRuns();
    return Boolean(*answer);
}

void EndProgram() {
    State().ended = true;
    CloseAllForms();
    throw ProgramEnded{};
}

unsigned long HostWindow() { return State().hostWindow; }
