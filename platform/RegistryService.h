#pragma once
// Test seam: replaces RegOpenKeyA, RegQueryValueExA and RegCloseKey; nullptr puts the built-in registry back.
#include "platform/advapi32.h"

struct RegistryService {
    virtual ~RegistryService() = default;
    virtual LONG Open(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult) = 0;
    virtual LONG QueryValue(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType,
                            BYTE* lpData, DWORD* lpcbData) = 0;
    virtual LONG Close(HKEY hKey) = 0;
};
void InstallRegistryService(RegistryService* service);
