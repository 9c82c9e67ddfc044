// SPDX-License-Identifier: MIT
#include "winapi/advapi32.h"

#include "winapi/DefaultRoute.h"
#include "winapi/testing/RegistryService.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>

// The built-in registry holds one key with one value, the dial-up flag. There is no dial-up
// service here, so the flag's bytes are worked out at every read: set while the machine has a
// default route through an interface that is up, clear while it has none.

namespace {

constexpr std::string_view RemoteAccessKey = "System\\CurrentControlSet\\Services\\RemoteAccess";
constexpr std::string_view RemoteConnectionValue = "Remote Connection";

// Names in the registry compare without regard to case.
bool SameName(LPCSTR given, std::string_view name) {
    if (!given) return false;
    const std::string_view text(given);
    return text.size() == name.size() &&
           std::equal(text.begin(), text.end(), name.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

class BuiltInRegistry {
public:
    LONG Open(HKEY root, LPCSTR subKey, HKEY* result) {
        if (!result) return ERROR_INVALID_PARAMETER;
        *result = nullptr;
        if (root != HKEY_LOCAL_MACHINE || !SameName(subKey, RemoteAccessKey)) return ERROR_FILE_NOT_FOUND;
        // Handles are small numbers, well apart from the predefined roots (0x80000000 up).
        *result = reinterpret_cast<HKEY>(nextHandle_++);
        open_.insert(*result);
        return ERROR_SUCCESS;
    }

    LONG Query(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
        if (!open_.contains(key)) return key == HKEY_LOCAL_MACHINE ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
        if (!SameName(name, RemoteConnectionValue)) return ERROR_FILE_NOT_FOUND;

        const BYTE flag[4] = {static_cast<BYTE>(MachineHasDefaultRoute() ? 1 : 0), 0, 0, 0};
        if (type) *type = REG_BINARY;
        if (!size) return ERROR_SUCCESS;
        const DWORD buffer = *size;
        *size = sizeof flag;
        if (!data) return ERROR_SUCCESS;
        if (buffer < sizeof flag) return ERROR_MORE_DATA;
        std::memcpy(data, flag, sizeof flag);
        return ERROR_SUCCESS;
    }

    LONG Close(HKEY key) {
        if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
        return open_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    }

private:
    std::uintptr_t nextHandle_ = 0x100;
    std::set<HKEY> open_;
};

// The built-in registry as the system's calls see it, unless a test stands in for it.
class BuiltIn : public RegistryService {
public:
    LONG Open(HKEY root, LPCSTR subKey, HKEY* result) override { return registry_.Open(root, subKey, result); }
    LONG QueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) override {
        return registry_.Query(key, name, reserved, type, data, size);
    }
    LONG Close(HKEY key) override { return registry_.Close(key); }

private:
    BuiltInRegistry registry_;
};

BuiltIn builtIn;

RegistryService& Registry() { return Seam<RegistryService>::Or(builtIn); }

}  // namespace

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult) { return Registry().Open(hKey, lpSubKey, phkResult); }

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    return Registry().QueryValue(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LONG RegCloseKey(HKEY hKey) { return Registry().Close(hKey); }
