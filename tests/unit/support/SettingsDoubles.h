// SPDX-License-Identifier: MIT
#pragma once
// Doubles for the settings box's tests: a registry that holds the dial-up flag (or not), a
// recording shell and recording message boxes. Each records every call with what it was given,
// so a test can check the whole conversation.
#include "runtime/testing/Seams.h"
#include "winapi/testing/RegistryService.h"
#include "winapi/testing/ShellService.h"

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace settings_test {

inline std::string Text(LPCSTR text) { return text ? text : "<null>"; }

// The one key and value of the dial-up flag, as Windows' registry answers for them.
struct FakeRegistry : RegistryService {
    bool keyExists = true;
    std::optional<std::vector<BYTE>> value;  // nullopt: the key holds no such value

    struct OpenCall {
        HKEY root;
        std::string path;
    };
    struct QueryCall {
        HKEY key;
        std::string name;
        bool reservedNull;
        bool typeGiven;
        DWORD sizeOnEntry;
        std::vector<BYTE> bufferOnEntry;  // the first sizeOnEntry bytes (at most 16)
    };
    std::vector<OpenCall> opens;
    std::vector<QueryCall> queries;
    std::vector<HKEY> closes;
    std::set<HKEY> openKeys;
    std::uintptr_t nextHandle = 0x5000;

    LONG Open(HKEY root, LPCSTR path, HKEY* result) override {
        opens.push_back({root, Text(path)});
        if (!keyExists) return 2;  // ERROR_FILE_NOT_FOUND
        *result = reinterpret_cast<HKEY>(nextHandle++);
        openKeys.insert(*result);
        return 0;
    }

    LONG QueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) override {
        QueryCall call{key, Text(name), reserved == nullptr, type != nullptr, size ? *size : 0, {}};
        if (data && size) call.bufferOnEntry.assign(data, data + std::min<DWORD>(*size, 16));
        queries.push_back(call);
        if (!openKeys.contains(key)) return 6;  // ERROR_INVALID_HANDLE
        if (!value) return 2;
        if (type) *type = 3;  // REG_BINARY
        if (value->size() > *size) {
            *size = static_cast<DWORD>(value->size());
            return 234;  // ERROR_MORE_DATA
        }
        if (!value->empty()) std::memcpy(data, value->data(), value->size());
        *size = static_cast<DWORD>(value->size());
        return 0;
    }

    LONG Close(HKEY key) override {
        closes.push_back(key);
        return openKeys.erase(key) ? 0 : 6;
    }

    void SetConnected(bool up) { value = std::vector<BYTE>{static_cast<BYTE>(up ? 1 : 0), 0, 0, 0}; }
};

struct RecordingShell : ShellService {
    struct Call {
        HWND owner;
        std::string operation, file, parameters, directory;
        INT show;
    };
    std::vector<Call> calls;
    INT result = 42;

    HINSTANCE Execute(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                      INT show) override {
        calls.push_back({owner, Text(operation), Text(file), Text(parameters), Text(directory), show});
        return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(result));
    }
};

struct RecordingMessages : MessageBoxService {
    struct Call {
        std::string prompt;
        int buttons;
        std::string title;
    };
    std::vector<Call> calls;

    Integer Show(const std::string& prompt, Integer buttons, const std::string& title) override {
        calls.push_back({prompt, buttons.Value(), title});
        return Integer(1);  // vbOK
    }
};

}  // namespace settings_test
