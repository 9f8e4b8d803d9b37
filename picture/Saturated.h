#pragma once
// Byte and pixel counts from untrusted headers: products and sums that stop at the largest
// qint64 instead of overflowing, so a reckoning may only come out high.
#include <QtGlobal>

#include <limits>

namespace saturated {

constexpr qint64 kMost = std::numeric_limits<qint64>::max();

inline qint64 times(qint64 a, qint64 b)
{
    qint64 product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMost : product;
}

inline qint64 plus(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kMost : sum;
}

inline qint64 of(quint64 value)
{
    return value > quint64(kMost) ? kMost : qint64(value);
}

} // namespace saturated
