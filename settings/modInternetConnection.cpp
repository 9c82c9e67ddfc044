// SPDX-License-Identifier: MIT
#include "settings/modInternetConnection.h"

#include "winapi/advapi32.h"

namespace {

// The status of the latest registry call; each call sets it before deciding on it.
LONG RegStatus = 0;

}  // namespace

Boolean InternetConnected() {
    Boolean result = False;
    HKEY hKey = nullptr;
    DWORD valueType = 0;
    DWORD data = 0;
    DWORD size = 0;

    RegStatus = RegOpenKeyA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\RemoteAccess", &hKey);
    if (RegStatus != ERROR_SUCCESS) return False;

    // A shorter value fills only the first bytes, so the rest must already be zero.
    data = 0;
    size = sizeof data;
    RegStatus = RegQueryValueExA(hKey, "Remote Connection", nullptr, &valueType, reinterpret_cast<BYTE*>(&data), &size);
    if (RegStatus == ERROR_SUCCESS) result = data != 0;

    RegCloseKey(hKey);
    return result;
}
