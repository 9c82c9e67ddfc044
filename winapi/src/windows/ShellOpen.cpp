// SPDX-License-Identifier: MIT
// The Windows opener: the shell itself, for web addresses only. A document is not opened
// here, since what Windows would do with a file depends on associations that can run code.
#include "ShellPolicy.h"

#include <shellapi.h>

#include <cstdint>

INT PlatformOpen(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR directory, INT showCommand) {
    if (!file || !*file) return SE_ERR_FNF;
    if (!IsOpenVerb(operation)) return SE_ERR_NOASSOC;
    if (directory && *directory) {
        const DWORD attributes = GetFileAttributesA(directory);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return SE_ERR_PNF;
    }
    if (!IsWebUrl(file)) return SE_ERR_NOASSOC;
    const HINSTANCE result =
        ::ShellExecuteA(owner, "open", file, nullptr, directory && *directory ? directory : nullptr, showCommand);
    return static_cast<INT>(reinterpret_cast<std::intptr_t>(result));
}
