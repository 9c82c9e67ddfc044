// SPDX-License-Identifier: MIT
// The built-in registry: its one key and value, and Windows' rules for reading them.
#include "winapi/advapi32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Calls the registry functions directly, with no double installed, and checks status codes,
// handles and the bytes written to the caller's buffer. A test opens the key, reads the flag
// through the handle it got and closes that handle again, so no handle passes from one test to the
// next. The flag's state is not fixed here: either value passes.
constexpr const char* Key = "System\\CurrentControlSet\\Services\\RemoteAccess";

class BuiltInRegistry : public ::testing::Test {
protected:
    // EXPECT is used because gtest's ASSERT macros cannot return from a function that has a
    // result. After a failed open the test therefore goes on with whatever the call left in the
    // handle.
    HKEY OpenKey() {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, Key, &key), ERROR_SUCCESS);
        return key;
    }
};

TEST_F(BuiltInRegistry, OpensTheRemoteAccessKeyInAnyCaseAndNothingElse) {
    const struct {
        HKEY root;
        const char* path;
        LONG status;
    } table[] = {
        {HKEY_LOCAL_MACHINE, Key, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "system\\currentcontrolset\\services\\REMOTEACCESS", ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\RemoteAccess\\Parameters", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, nullptr, ERROR_FILE_NOT_FOUND},
        {reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)), Key, ERROR_FILE_NOT_FOUND},  // HKCU
    };
    for (const auto& row : table) {
        // Starts non-null, so the null check after a failed open proves that the call itself
        // cleared the handle.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyA(row.root, row.path, &key), row.status) << (row.path ? row.path : "<null>");
        if (row.status == ERROR_SUCCESS) {
            EXPECT_NE(key, nullptr);
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        } else {
            EXPECT_EQ(key, nullptr);
        }
    }
}

TEST_F(BuiltInRegistry, EachOpenGivesItsOwnHandleAndEachCloseOnlyOnce) {
    const HKEY first = OpenKey();
    const HKEY second = OpenKey();
    EXPECT_NE(first, second);
    EXPECT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);

    // The closed handle must be refused while the second one still reads, so closing one open
    // leaves the other alone.
    DWORD data = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(first, "Remote Connection", nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(second, "Remote Connection", nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
}

TEST_F(BuiltInRegistry, TheFlagIsFourBinaryBytesOneOrZero) {
    const HKEY key = OpenKey();
    // The 0xAA fill shows which bytes the call writes: a 4-byte value must leave bytes 4 to 7 of
    // the 8 as they were.
    BYTE data[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    DWORD size = sizeof data, type = REG_NONE;
    ASSERT_EQ(RegQueryValueExA(key, "remote connection", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 4u);
    EXPECT_LE(data[0], 1);
    EXPECT_EQ(std::vector<BYTE>(data + 1, data + 8), (std::vector<BYTE>{0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA}));
    RegCloseKey(key);
}

TEST_F(BuiltInRegistry, ReadsFollowWindowsRules) {
    const HKEY key = OpenKey();
    BYTE data[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // One byte too few for the 4-byte value: the call must report the size and leave even the
    // first three bytes untouched.
    DWORD size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "Remote Connection", nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u) << "the size needed";
    EXPECT_EQ(std::vector<BYTE>(data, data + 4), (std::vector<BYTE>{0xAA, 0xAA, 0xAA, 0xAA})) << "nothing copied";

    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Local Connection", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Remote Connection", &reserved, nullptr, data, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Remote Connection", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);

    // No buffer: only the size is asked for.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Remote Connection", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(key);
}

}  // namespace
