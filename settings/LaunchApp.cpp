// SPDX-License-Identifier: MIT
#include "settings/LaunchApp.h"

#include "runtime/Form.h"
#include "winapi/shell32.h"

#include <cstdint>

namespace {

// The shell takes 8-bit text, and no text at all where the caller gave none.
LPCSTR AnsiOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

LONG LaunchApp::Launch(Form& frm, std::string file, std::string operation, std::string parameters,
                       std::string directory, LONG showCommand) {
    const HWND owner = frm.hWnd();
    const HINSTANCE result = ShellExecuteA(owner, AnsiOrNull(operation), AnsiOrNull(file), AnsiOrNull(parameters),
                                           AnsiOrNull(directory), showCommand);
    // The shell's result is a 32-bit status dressed as a handle.
    return static_cast<LONG>(reinterpret_cast<std::intptr_t>(result));
}
