#pragma once

// Steps of the column cast shared by the plain cast (caster_plain.cpp) and the fast one
// (caster_fast.cpp), so that both convert and clamp in exactly the same way.

#include "core/exact_arithmetic.h"

#include <cmath>

namespace caster {

// trunc(x) % 64 with the sign of the dividend. A crossing far outside the 32-bit range
// still gets its true remainder; one with no finite value gets 0.
inline int TruncRemainder64(double x)
{
    if (x > -2147483648.0 && x < 2147483648.0) {
        return static_cast<int>(x) % 64;
    }
    const double remainder = std::fmod(std::trunc(x), 64.0);
    return std::isfinite(remainder) ? static_cast<int>(remainder) : 0;
}

// Pattern row (0..15) of slice row U of a slice H rows high. The clamp only matters for a
// slice too tall to be measured in rows (a viewer millionths of a unit from a face).
inline int PatternRow(double rowInSlice, double sliceHeight)
{
    double v = std::trunc(rowInSlice * (1.0 / sliceHeight) * 64.0);
    if (!(v >= 0.0)) {
        v = 0.0;
    } else if (v > 63.0) {
        v = 63.0;
    }
    return static_cast<int>(v) >> 2;
}

// The distance stipple: a slice at distance `perp` or further leaves every period-th row
// empty, in a phase that moves along with the column. 0: no stipple.
inline int StipplePeriod(double perp)
{
    if (perp >= 384.0) {
        return 2;
    }
    if (perp >= 256.0) {
        return 3;
    }
    if (perp >= 192.0) {
        return 4;
    }
    return 0;
}

// Whether a stipple of `period` leaves row `row` of column `column` empty (both
// non-negative).
inline bool StippledInPeriod(int period, int row, int column)
{
    return period != 0 && row % period == column % period;
}

// The same for a slice at distance `perp`.
inline bool Stippled(double perp, int row, int column)
{
    return StippledInPeriod(StipplePeriod(perp), row, column);
}

}  // namespace caster
