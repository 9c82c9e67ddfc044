// SPDX-License-Identifier: MIT
#include "startup/Entry.h"

#include "runtime/Program.h"
#include "startup/HostAdapter.h"
#include "startup/XScreenSaverList.h"
#include "startup/modScreenSaver.h"
#include "watcher/IdleWatcher.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

const ProgramDescription kProgram{"velquine", &Main};

// xscreensaver's system-wide settings, its default list among them; Debian links it to the
// variant of the list that xscreensaver-data installs.
constexpr const char* kXScreenSaverDefaults = "/etc/X11/app-defaults/XScreenSaver";

// The running program's own path, for the entry when `velquine` on $PATH is another program,
// and for the savers the watcher starts (read once: an upgrade replaces the file, and the
// link then names it "(deleted)").
std::string OwnPath(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.string();
    return std::filesystem::absolute(argv0 ? argv0 : "velquine", error).string();
}

}  // namespace

int RunVelquine(int& argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const HostRequest request = TranslateArguments(args, std::getenv("XSCREENSAVER_WINDOW"));
    switch (request.action) {
    case HostRequest::Action::Print: std::fputs(request.text.c_str(), stdout); return 0;
    case HostRequest::Action::Fail: std::fputs(request.text.c_str(), stderr); return request.status;
    case HostRequest::Action::AddToXScreenSaver:
        return AddToXScreenSaver(std::getenv("HOME"), kXScreenSaverDefaults,
                                 HackCommand(OwnPath(argc > 0 ? argv[0] : nullptr), std::getenv("PATH")), std::cout,
                                 std::cerr);
    case HostRequest::Action::WatchIdle: return WatchIdle(OwnPath(argc > 0 ? argv[0] : nullptr), request.idleSeconds);
    case HostRequest::Action::Run: break;
    }
    StartOptions options;
    options.commandLine = request.commandLine;
    options.hostWindow = static_cast<NativeWindow>(request.hostWindow);
    return RunProgram(argc, argv, kProgram, options);
}
