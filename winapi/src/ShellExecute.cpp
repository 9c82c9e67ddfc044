// SPDX-License-Identifier: MIT
// ShellExecuteA as the system calls it: through the checks of ShellPolicy to the platform's
// opener, unless a test stands in for the shell.
#include "winapi/shell32.h"

#include "ShellPolicy.h"
#include "winapi/testing/ShellService.h"

#include <cstdint>

namespace {

class CheckedShell : public ShellService {
public:
    HINSTANCE Execute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                      INT nShowCmd) override {
        // Parameters only mean something to a program, and programs are never run.
        (void)lpParameters;
        const INT code = PlatformOpen(hwnd, lpOperation, lpFile, lpDirectory, nShowCmd);
        return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code));
    }
};

CheckedShell checkedShell;

}  // namespace

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd) {
    return Seam<ShellService>::Or(checkedShell).Execute(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}
