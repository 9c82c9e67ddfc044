// SPDX-License-Identifier: MIT
// The Windows shell as the system reaches it: only web addresses go on to Windows' own; the
// rest is refused with the shell's own codes, before anything is started.
#include "winapi/shell32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

INT Code(HINSTANCE result) { return static_cast<INT>(reinterpret_cast<std::intptr_t>(result)); }

TEST(WindowsShell, RefusesWhatIsNotAWebAddress) {
    const struct {
        const char *operation, *file, *directory;
        INT code;
    } table[] = {
        {nullptr, "C:\\windows\\notepad.exe", nullptr, SE_ERR_NOASSOC},
        {nullptr, "C:\\windows\\win.ini", nullptr, SE_ERR_NOASSOC},
        {nullptr, "file:///C:/windows/notepad.exe", nullptr, SE_ERR_NOASSOC},
        {nullptr, "http://a.example/with blank", nullptr, SE_ERR_NOASSOC},
        {"print", "http://a.example/", nullptr, SE_ERR_NOASSOC},
        {"runas", "http://a.example/", nullptr, SE_ERR_NOASSOC},
        {nullptr, "http://a.example/", "C:\\no such folder", SE_ERR_PNF},
        {nullptr, "", nullptr, SE_ERR_FNF},
        {nullptr, nullptr, nullptr, SE_ERR_FNF},
    };
    for (const auto& row : table)
        EXPECT_EQ(Code(ShellExecuteA(nullptr, row.operation, row.file, nullptr, row.directory, SW_SHOWNORMAL)),
                  row.code)
            << (row.file ? row.file : "<null>") << " / " << (row.operation ? row.operation : "<null>");
}

}  // namespace
