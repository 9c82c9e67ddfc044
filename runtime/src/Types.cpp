// SPDX-License-Identifier: MIT
#include "runtime/Types.h"

#include "runtime/RuntimeError.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Round to nearest, halves to the even neighbour; NaN and infinities never fit.
double RoundHalfEven(double value) {
    return std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
}

template <class T>
T CheckedRange(long double v) {
    if (!(v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max())) RaiseError(ErrOverflow);
    return static_cast<T>(v);
}

}  // namespace

Integer CInt(double value) { return Integer(CheckedRange<std::int16_t>(RoundHalfEven(value))); }

Long CLng(double value) { return Long(CheckedRange<std::int32_t>(RoundHalfEven(value))); }

Integer Integer::From(long long v) { return Integer(CheckedRange<std::int16_t>(v)); }

Long Long::From(long long v) { return Long(CheckedRange<std::int32_t>(v)); }

Long Long::IntDiv(Long o) const {
    if (o.v_ == 0) RaiseError(ErrDivisionByZero);
    return From(static_cast<long long>(v_) / o.v_);
}
