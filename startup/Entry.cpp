// SPDX-License-Identifier: MIT
#include "startup/Entry.h"

#include "runtime/Program.h"
#include "startup/HostAdapter.h"
#include "startup/modScreenSaver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const ProgramDescription kProgram{"velquine", &Main};

}  // namespace

int RunVelquine(int& argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const HostRequest request = TranslateArguments(args, std::getenv("XSCREENSAVER_WINDOW"));
    switch (request.action) {
    case HostRequest::Action::Print: std::fputs(request.text.c_str(), stdout); return 0;
    case HostRequest::Action::Fail: std::fputs(request.text.c_str(), stderr); return request.status;
    case HostRequest::Action::Run: break;
    }
    StartOptions options;
    options.commandLine = request.commandLine;
    options.hostWindow = static_cast<NativeWindow>(request.hostWindow);
    return RunProgram(argc, argv, kProgram, options);
}
