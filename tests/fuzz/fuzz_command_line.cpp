// SPDX-License-Identifier: MIT
// Fuzz target for everything the program reads from outside: its arguments and
// $XSCREENSAVER_WINDOW, through the host adapter's translation and then Main's dispatch, run
// headless on Qt's offscreen platform.
//
// An input is: one flags byte (bit 0: $XSCREENSAVER_WINDOW is set), then fields separated by
// NUL bytes: the variable's value first when it is set, then the arguments. NUL is the one
// byte that neither an argument nor an environment value can hold.
//
// Besides crashes and sanitizer reports, it traps on any answer that breaks the adapter's or
// Main's contract, since a wrong answer to odd input is a fault as much as a crash is.
#include "runtime/PumpEvents.h"
#include "runtime/testing/Seams.h"
#include "runtime/testing/TestRuntime.h"
#include "startup/HostAdapter.h"
#include "startup/modScreenSaver.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Input {
    std::optional<std::string> hostWindow;  // $XSCREENSAVER_WINDOW
    std::vector<std::string> args;
};

Input Split(const std::uint8_t* data, std::size_t size) {
    Input input;
    if (size == 0) return input;
    const bool hostSet = data[0] & 1;
    std::vector<std::string> fields(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) fields.emplace_back();
        else fields.back() += static_cast<char>(data[i]);
    }
    auto next = fields.begin();
    if (hostSet) input.hostWindow = *next++;
    input.args.assign(next, fields.end());
    return input;
}

// "Another copy runs": /S then ends at once, before any window, so no input opens a saver.
struct AnotherCopy : InstanceService {
    bool AnotherCopyRuns() override { return true; }
};

// A run-time error would show a modal box; none may happen, so the fuzzer hears of it.
struct NoMessageBoxes : MessageBoxService {
    Integer Show(const std::string&, Integer, const std::string&) override { std::abort(); }
};

AnotherCopy anotherCopy;
NoMessageBoxes noMessageBoxes;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

bool Has(const std::vector<std::string>& args, std::initializer_list<const char*> names) {
    return std::any_of(args.begin(), args.end(), [&](const std::string& a) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return a == n; });
    });
}

// The arguments that are options: the one after --window-id is its value, whatever it reads
// ("--window-id -h" asks for no help).
std::vector<std::string> Options(const std::vector<std::string>& args) {
    std::vector<std::string> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        options.push_back(args[i]);
        if (args[i] == "--window-id" || args[i] == "-window-id") ++i;
    }
    return options;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? " " : "") + args[i];
    return text;
}

// A report goes to one line of stderr: printable, one newline at its end.
bool OneCleanLine(const std::string& text) {
    if (text.rfind("velquine: ", 0) != 0 || text.back() != '\n') return false;
    return std::all_of(text.begin(), text.end() - 1, [](unsigned char c) { return std::isprint(c) != 0; });
}

void CheckTranslation(const Input& in, const HostRequest& r) {
    const std::vector<std::string> options = Options(in.args);
    switch (r.action) {
    case HostRequest::Action::Print:
        Require(Has(options, {"--help", "-h", "--version"}));
        Require(!r.text.empty() && r.text.back() == '\n');
        return;
    case HostRequest::Action::AddToXScreenSaver:
        // Asked for in so many words, and never instead of help or version.
        Require(Has(options, {"--add-to-xscreensaver"}) && !Has(options, {"--help", "-h", "--version"}));
        return;
    case HostRequest::Action::WatchIdle:
        // Asked for in so many words, never instead of help, version or the list's edit, and
        // with a time the watcher can wait.
        Require(Has(options, {"--idle"}) && !Has(options, {"--help", "-h", "--version", "--add-to-xscreensaver"}));
        Require(r.idleSeconds >= 1 && r.idleSeconds <= kLongestIdleSeconds);
        return;
    case HostRequest::Action::Fail:
        Require(r.status != 0);
        Require(OneCleanLine(r.text));
        return;
    case HostRequest::Action::Run:
        if (r.hostWindow != 0) {
            Require(r.commandLine == "/S");
        } else {
            // Outside a host, only --root turns into /S; any other text reaches Main unchanged.
            const bool hostSet = in.hostWindow && !in.hostWindow->empty();
            Require(!hostSet && !Has(in.args, {"--window-id", "-window-id"}));
            Require(r.commandLine == (Has(in.args, {"--root", "-root"}) ? "/S" : Joined(in.args)));
        }
        return;
    }
}

std::string Switch(const std::string& commandLine) {
    std::string sw = commandLine.substr(0, 2);
    for (char& c : sw) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return sw;
}

void CheckDispatch(const std::string& commandLine) {
    ResetProgramForTest();
    const StartupOutcome outcome = RunStartupForTest(commandLine, &Main);
    const std::string sw = Switch(commandLine);
    if (sw == "/S") {
        Require(outcome.kind == StartupOutcome::Kind::Ended);
        Require(outcome.loadedForms.empty());
    } else if (sw == "/C") {
        Require(outcome.kind == StartupOutcome::Kind::Returned);
        Require(outcome.loadedForms == std::vector<std::string>{"frmConfig"});
    } else {
        Require(outcome.kind == StartupOutcome::Kind::Returned);
        Require(outcome.loadedForms.empty());
    }
    ResetProgramForTest();
    // The shown and closed window left events queued; without a loop they would pile up.
    PumpEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!StartRuntimeForTests(*argc, *argv)) return 1;  // the runtime lives as long as the process
    static Seam<InstanceService>::Override instance(anotherCopy);
    static Seam<MessageBoxService>::Override messageBoxes(noMessageBoxes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = Split(data, size);
    const HostRequest request = TranslateArguments(in.args, in.hostWindow ? in.hostWindow->c_str() : nullptr);
    CheckTranslation(in, request);
    if (request.action == HostRequest::Action::Run && request.hostWindow == 0) CheckDispatch(request.commandLine);
    return 0;
}
