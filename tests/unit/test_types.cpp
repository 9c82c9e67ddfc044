// SPDX-License-Identifier: MIT
// The checked integers: rounding from single precision and overflow at every step.
#include "runtime/RuntimeError.h"
#include "runtime/Types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Checks the checked number types at the edges of their ranges: rounding of halves, conversions
// out of range, arithmetic that overflows and division by zero. Failures are thrown as
// RuntimeError; ErrorOf turns one into its number, or gives 0 when the call finishes, so a missing
// error shows as a plain mismatch. Other exceptions pass through it and fail the test.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

TEST(CheckedTest, ConversionToIntegerRoundsHalvesToEven) {
    struct Case {
        double in;
        int out;
    };
    // The range applies to the rounded value: -32768.5 goes to the even -32768 and still fits.
    for (const Case c : {Case{2.5, 2},
                         {3.5, 4},
                         {-2.5, -2},
                         {-3.5, -4},
                         {0.5, 0},
                         {1.5, 2},
                         {2.4999, 2},
                         {2.5001, 3},
                         {-0.4, 0},
                         {32767.4, 32767},
                         {-32768.4, -32768},
                         {-32768.5, -32768},
                         {675.0, 675},
                         {22.5, 22}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CInt(c.in).Value(), c.out);
        EXPECT_EQ(CLng(c.in).Value(), c.out);
    }
}

TEST(CheckedTest, OutOfRangeRaisesOverflow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 32767.5 goes to the even neighbour 32768, one past the top. NaN compares false with both
    // limits, so it needs its own row.
    for (const double v : {32767.5, 32768.0, -32768.6, -40000.0, nan, inf, -inf}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ErrorOf([&] { CInt(v); }), ErrOverflow);
    }
    EXPECT_EQ(CInt(32767.5 - 0.01).Value(), 32767);
    // A double holds this half exactly; it rounds to 2147483648, one too many.
    EXPECT_EQ(ErrorOf([] { CLng(2147483647.5); }), ErrOverflow);
    EXPECT_EQ(CLng(-2147483648.0).Value(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(CLng(40000.0).Value(), 40000);
}

TEST(CheckedTest, EveryIntegerStepTestsForOverflow) {
    const Integer max = 32767, min = -32768;
    EXPECT_EQ(ErrorOf([&] { max + Integer(1); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([&] { min - Integer(1); }), ErrOverflow);
    // The negative range is one longer, so 32768 has no Integer.
    EXPECT_EQ(ErrorOf([&] { -min; }), ErrOverflow);
    // 40000 would fit a C++ int, but two Integers must give an Integer.
    EXPECT_EQ(ErrorOf([&] { Integer(200) * Integer(200); }), ErrOverflow);
    // The sum is 32768, the first value too large; 32715 + 45 below stays inside at 32760.
    EXPECT_EQ(ErrorOf([&] { Integer(32723) + Integer(45); }), ErrOverflow);
    EXPECT_EQ((Integer(32715) + Integer(45)).Value(), 32760);
    EXPECT_EQ((-Integer(45)).Value(), -45);
    EXPECT_EQ(ErrorOf([&] { Integer::From(40000); }), ErrOverflow);

    const Long lmax = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(ErrorOf([&] { lmax + Long(1); }), ErrOverflow);
    EXPECT_EQ((Long(32760) + Long(45)).Value(), 32805);
    // 5010 / 1275 is about 3.93, and the fraction is dropped, not rounded.
    EXPECT_EQ(Long(5010).IntDiv(Long(1275)).Value(), 3);
    EXPECT_EQ(ErrorOf([] { Long(1).IntDiv(Long(0)); }), ErrDivisionByZero);
}

TEST(CheckedTest, BooleanTrueIsMinusOne) {
    EXPECT_EQ(True.Value(), -1);
    EXPECT_EQ(False.Value(), 0);
    EXPECT_TRUE(Boolean(true).IsTrue());
    EXPECT_FALSE(False.IsTrue());
}

TEST(CheckedTest, ErrorReportNamesNumberAndDescription) {
    try {
        RaiseError(ErrOverflow);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Report(), "Run-time error '6': Overflow");
    }
}

}  // namespace
