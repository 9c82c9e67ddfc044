// SPDX-License-Identifier: MIT
#include "runtime/RuntimeError.h"

namespace {

// Builds and throws the runtime's numbered errors. RaiseError with only a number takes its text
// from this table, where an unlisted number gets the general description; the other overload uses
// the caller's text unchanged.
std::string StandardDescription(int number) {
    switch (number) {
    case ErrInvalidProcedureCall: return "Invalid procedure call or argument";
    case ErrOverflow: return "Overflow";
    case ErrSubscriptOutOfRange: return "Subscript out of range";
    case ErrDivisionByZero: return "Division by zero";
    case ErrInvalidPicture: return "Invalid picture";
    default: return "Application-defined or object-defined error";
    }
}

}  // namespace

RuntimeError::RuntimeError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

std::string RuntimeError::Report() const {
    // Number 51 with description "Internal error: x" gives "Run-time error '51': Internal error:
    // x".
    return "Run-time error '" + std::to_string(number_) + "': " + Description();
}

void RaiseError(int number) { throw RuntimeError(number, StandardDescription(number)); }

void RaiseError(int number, const std::string& description) { throw RuntimeError(number, description); }
