// SPDX-License-Identifier: MIT
#pragma once
// The environment as the user gave it to the program. The Linux backend sets, before Qt starts
// and before any thread runs, what Qt must find in the process's environment, through
// SetForProgram, and never takes it back: Qt's threads may read the environment at any time,
// and changing it under them is not safe. Whatever is the user's own (the environment of a
// program started for the user, the session bus's address) is read here, with the user's
// values in place of those the program set. Linux only: on Windows nothing is set.
#ifndef _WIN32
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace user_environment {

struct Change {
    std::string name;
    std::optional<std::string> before;  // the user's value; none where it was not set
};
// Written only before any thread runs.
inline std::vector<Change> changes;

inline const Change* ChangeOf(std::string_view name) {
    for (const Change& c : changes)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace user_environment

// Sets `name` to `value` in the process's environment for good, keeping the user's value.
inline void SetForProgram(const char* name, const char* value) {
    using namespace user_environment;
    if (!ChangeOf(name)) {
        const char* before = std::getenv(name);
        changes.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
    }
    setenv(name, value, 1);
}

// The user's value of `name`; none where the user did not set it.
inline std::optional<std::string> UserVariable(const char* name) {
    if (const auto* change = user_environment::ChangeOf(name)) return change->before;
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The user's environment, "NAME=value" each, for a program started for the user.
inline std::vector<std::string> UserEnvironment() {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        const std::string_view name(*e, equals ? static_cast<std::size_t>(equals - *e) : std::strlen(*e));
        const auto* change = user_environment::ChangeOf(name);
        if (!change) entries.emplace_back(*e);
        else if (change->before) entries.push_back(std::string(name) + "=" + *change->before);
    }
    return entries;
}
#endif
