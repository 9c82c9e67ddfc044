// SPDX-License-Identifier: MIT
#pragma once
// For tests: a stand-in for ShellExecuteA, installed with Seam<ShellService>::Override;
// without one the checked opener of the platform answers.
#include "base/Seam.h"
#include "winapi/shell32.h"

struct ShellService {
    virtual ~ShellService() = default;
    virtual HINSTANCE Execute(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                              INT nShowCmd) = 0;
};
