#include "runtime/Program.h"

#include "platform/HostScreenCapture.h"
#include "platform/Pointer.h"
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
    if (!DisplayOpens()) return 1;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font("Liberation Sans");
    font.setPointSizeF(8.25);
    QApplication::setFont(font);

    State().name = program.name;
    State().commandLine = options.commandLine;
    State().hostWindow = options.hostWindow;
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

    int errorNumber = 0;
    const Outcome outcome = RunStartup(program.startup, true, errorNumber);
    State().forms.clear();  // windows go before the application object
    InstallScreenCapture(nullptr);
    return outcome == Outcome::Error ? 1 : 0;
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
