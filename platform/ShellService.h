#pragma once
// Test seam: replaces ShellExecuteA; nullptr puts the Linux opener back.
#include "platform/shell32.h"

struct ShellService {
    virtual ~ShellService() = default;
    virtual HINSTANCE Execute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                              LPCSTR lpDirectory, INT nShowCmd) = 0;
};
void InstallShellService(ShellService* service);
