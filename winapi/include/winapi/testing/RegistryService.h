// SPDX-License-Identifier: MIT
#pragma once
// For tests: a stand-in for RegOpenKeyA, RegQueryValueExA and RegCloseKey, installed with
// Seam<RegistryService>::Override; without one the built-in registry answers.
#include "base/Seam.h"
#include "winapi/advapi32.h"

struct RegistryService {
    virtual ~RegistryService() = default;
    virtual LONG Open(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult) = 0;
    virtual LONG QueryValue(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                            DWORD* lpcbData) = 0;
    virtual LONG Close(HKEY hKey) = 0;
};
