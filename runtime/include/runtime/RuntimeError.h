// SPDX-License-Identifier: MIT
#pragma once
// The runtime's run-time error. Nothing in the system handles it: the runtime catches it where
// it calls a handler and at start-up, reports it ("Run-time error '6': Overflow" on stderr and
// in a modal box), shows the pointer again and ends the program with a non-zero status.
#include <stdexcept>
#include <string>

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& description);
    int Number() const { return number_; }
    std::string Description() const { return what(); }
    // "Run-time error '6': Overflow"
    std::string Report() const;

private:
    int number_;
};

inline constexpr int ErrOverflow = 6;
inline constexpr int ErrDivisionByZero = 11;
inline constexpr int ErrSubscriptOutOfRange = 9;
inline constexpr int ErrInvalidProcedureCall = 5;
inline constexpr int ErrInvalidPicture = 481;

[[noreturn]] void RaiseError(int number);
[[noreturn]] void RaiseError(int number, const std::string& description);
