// SPDX-License-Identifier: MIT
#pragma once
// The runtime's value types. Integer and Long are 16- and 32-bit signed integers whose every
// arithmetic step is tested for overflow (run-time error 6); Single is single precision;
// Boolean is 16 bits with True = -1. Conversions from Single round to nearest, halves to even.
#include <compare>
#include <cstdint>

using Single = float;

class Integer;
class Long;

// Rounds to nearest, halves to even, and range-checks; raise error 6 when out of range.
Integer CInt(double value);
Long CLng(double value);

class Integer {
public:
    constexpr Integer() = default;
    constexpr Integer(std::int16_t v) : v_(v) {}
    // Narrowing from a wider whole number is checked.
    static Integer From(long long v);

    constexpr std::int16_t Value() const { return v_; }
    constexpr operator Single() const { return static_cast<Single>(v_); }

    Integer operator+(Integer o) const { return From(static_cast<long long>(v_) + o.v_); }
    Integer operator-(Integer o) const { return From(static_cast<long long>(v_) - o.v_); }
    Integer operator*(Integer o) const { return From(static_cast<long long>(v_) * o.v_); }
    Integer operator-() const { return From(-static_cast<long long>(v_)); }
    Integer& operator+=(Integer o) { return *this = *this + o; }
    Integer& operator-=(Integer o) { return *this = *this - o; }

    friend constexpr bool operator==(Integer a, Integer b) { return a.v_ == b.v_; }
    friend constexpr auto operator<=>(Integer a, Integer b) { return a.v_ <=> b.v_; }

private:
    std::int16_t v_ = 0;
};

class Long {
public:
    constexpr Long() = default;
    constexpr Long(std::int32_t v) : v_(v) {}
    constexpr Long(Integer v) : v_(v.Value()) {}
    static Long From(long long v);

    constexpr std::int32_t Value() const { return v_; }
    constexpr operator Single() const { return static_cast<Single>(v_); }

    Long operator+(Long o) const { return From(static_cast<long long>(v_) + o.v_); }
    Long operator-(Long o) const { return From(static_cast<long long>(v_) - o.v_); }
    Long operator*(Long o) const { return From(static_cast<long long>(v_) * o.v_); }
    // Integer division, remainder dropped (the `\` operator); division by zero is error 11.
    Long IntDiv(Long o) const;
    Long operator-() const { return From(-static_cast<long long>(v_)); }
    Long& operator+=(Long o) { return *this = *this + o; }

    friend constexpr bool operator==(Long a, Long b) { return a.v_ == b.v_; }
    friend constexpr auto operator<=>(Long a, Long b) { return a.v_ <=> b.v_; }

private:
    std::int32_t v_ = 0;
};

class Boolean {
public:
    constexpr Boolean() = default;
    constexpr Boolean(bool b) : v_(b ? -1 : 0) {}
    constexpr std::int16_t Value() const { return v_; }
    // A test for True compares with -1, as the system's code does.
    constexpr bool IsTrue() const { return v_ == -1; }
    friend constexpr bool operator==(Boolean a, Boolean b) { return a.v_ == b.v_; }

private:
    std::int16_t v_ = 0;
};

inline constexpr Boolean True{true};
inline constexpr Boolean False{false};
