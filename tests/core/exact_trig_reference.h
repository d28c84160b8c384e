#pragma once
// sin, cos and tan of a double, rounded to the nearest double, worked out the slow and
// obvious way and independently of the core: pi from Machin's formula at run time, the
// argument reduced by long division by pi/2 (the exact rational value of the double, so
// 1e300 is reduced exactly), Taylor series on big integers, and the precision doubled
// until an interval that holds the exact value rounds to one double. Slow (tens of
// microseconds a call), portable, and needs no library: the reference of the tests that
// also run on the Windows build.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace exact_reference {

// A nonnegative integer of any size: 32-bit words, least significant first, no leading
// zero words.
class Natural {
public:
    Natural() = default;
    explicit Natural(std::uint64_t value)
    {
        while (value != 0) {
            words.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    bool IsZero() const { return words.empty(); }

    int BitLength() const
    {
        if (words.empty()) {
            return 0;
        }
        int bits = 32 * static_cast<int>(words.size() - 1);
        for (std::uint32_t top = words.back(); top != 0; top >>= 1) {
            ++bits;
        }
        return bits;
    }

    bool Bit(int index) const
    {
        const std::size_t word = static_cast<std::size_t>(index) / 32;
        return index >= 0 && word < words.size() && (words[word] >> (index % 32) & 1u) != 0;
    }

    std::uint32_t LowWord() const { return words.empty() ? 0u : words[0]; }

    friend int Compare(const Natural& a, const Natural& b)
    {
        if (a.words.size() != b.words.size()) {
            return a.words.size() < b.words.size() ? -1 : 1;
        }
        for (std::size_t i = a.words.size(); i-- > 0;) {
            if (a.words[i] != b.words[i]) {
                return a.words[i] < b.words[i] ? -1 : 1;
            }
        }
        return 0;
    }
    friend bool operator<(const Natural& a, const Natural& b) { return Compare(a, b) < 0; }
    friend bool operator==(const Natural& a, const Natural& b) { return a.words == b.words; }

    friend Natural operator+(const Natural& a, const Natural& b)
    {
        Natural sum;
        const std::size_t size = std::max(a.words.size(), b.words.size());
        sum.words.resize(size + 1);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            carry += std::uint64_t{a.Word(i)} + b.Word(i);
            sum.words[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        sum.words[size] = static_cast<std::uint32_t>(carry);
        sum.Trim();
        return sum;
    }

    // a - b for a >= b.
    friend Natural operator-(const Natural& a, const Natural& b)
    {
        Natural difference = a;
        difference.SubtractInPlace(b);
        return difference;
    }

    friend Natural operator*(const Natural& a, const Natural& b)
    {
        Natural product;
        if (a.IsZero() || b.IsZero()) {
            return product;
        }
        product.words.assign(a.words.size() + b.words.size(), 0);
        for (std::size_t i = 0; i < a.words.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.words.size(); ++j) {
                carry += std::uint64_t{a.words[i]} * b.words[j] + product.words[i + j];
                product.words[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            product.words[i + b.words.size()] = static_cast<std::uint32_t>(carry);
        }
        product.Trim();
        return product;
    }

    friend Natural operator<<(const Natural& a, int shift)
    {
        if (a.IsZero()) {
            return a;
        }
        Natural shifted;
        const int wordShift = shift / 32;
        const int bitShift = shift % 32;
        shifted.words.assign(static_cast<std::size_t>(wordShift), 0);
        std::uint32_t carry = 0;
        for (const std::uint32_t word : a.words) {
            shifted.words.push_back(bitShift == 0 ? word : word << bitShift | carry);
            carry = bitShift == 0 ? 0 : word >> (32 - bitShift);
        }
        shifted.words.push_back(carry);
        shifted.Trim();
        return shifted;
    }

    friend Natural operator>>(const Natural& a, int shift)
    {
        Natural shifted;
        const std::size_t wordShift = static_cast<std::size_t>(shift / 32);
        const int bitShift = shift % 32;
        for (std::size_t i = wordShift; i < a.words.size(); ++i) {
            const std::uint32_t high = i + 1 < a.words.size() ? a.words[i + 1] : 0u;
            shifted.words.push_back(bitShift == 0 ? a.words[i] : a.words[i] >> bitShift | high << (32 - bitShift));
        }
        shifted.Trim();
        return shifted;
    }

    // floor(a / divisor) for a divisor below 2^32.
    friend Natural operator/(const Natural& a, std::uint32_t divisor)
    {
        Natural quotient;
        quotient.words.resize(a.words.size());
        std::uint64_t remainder = 0;
        for (std::size_t i = a.words.size(); i-- > 0;) {
            const std::uint64_t current = remainder << 32 | a.words[i];
            quotient.words[i] = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        quotient.Trim();
        return quotient;
    }

    // quotient = floor(a / b), remainder = a - quotient * b, by shift and subtract.
    friend void Divide(const Natural& a, const Natural& b, Natural& quotient, Natural& remainder)
    {
        quotient = Natural();
        remainder = Natural();
        const int shift = a.BitLength() - b.BitLength();
        if (shift < 0) {
            remainder = a;
            return;
        }
        remainder = a;
        Natural divisor = b << shift;
        quotient.words.assign(static_cast<std::size_t>(shift) / 32 + 1, 0);
        for (int bit = shift; bit >= 0; --bit) {
            if (!(remainder < divisor)) {
                remainder.SubtractInPlace(divisor);
                quotient.words[static_cast<std::size_t>(bit) / 32] |= 1u << (bit % 32);
            }
            divisor.ShiftRightOne();
        }
        quotient.Trim();
    }

private:
    std::vector<std::uint32_t> words;

    std::uint32_t Word(std::size_t i) const { return i < words.size() ? words[i] : 0u; }

    void Trim()
    {
        while (!words.empty() && words.back() == 0) {
            words.pop_back();
        }
    }

    void SubtractInPlace(const Natural& b)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::int64_t t = std::int64_t{words[i]} - b.Word(i) - borrow;
            borrow = t < 0 ? 1 : 0;
            words[i] = static_cast<std::uint32_t>(t + (borrow << 32));
        }
        Trim();
    }

    void ShiftRightOne()
    {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint32_t high = i + 1 < words.size() ? words[i + 1] : 0u;
            words[i] = words[i] >> 1 | high << 31;
        }
        Trim();
    }
};

// The double nearest to n * 2^-scale (ties to even), n > 0; subnormal results included.
inline double NearestDouble(const Natural& n, int scale)
{
    const int highest = n.BitLength() - 1;
    const int lowest = std::max(highest - 52, scale - 1074);
    std::uint64_t mantissa = 0;
    for (int index = highest; index >= lowest; --index) {
        mantissa = mantissa << 1 | (n.Bit(index) ? 1u : 0u);
    }
    if (n.Bit(lowest - 1)) {
        bool sticky = false;
        for (int index = lowest - 2; index >= 0 && !sticky; --index) {
            sticky = n.Bit(index);
        }
        if (sticky || (mantissa & 1u) != 0) {
            ++mantissa;
        }
    }
    return std::ldexp(static_cast<double>(mantissa), lowest - scale);
}

// pi * 2^bits, within a few units.
inline Natural PiScaled(int bits)
{
    const auto arctanInverse = [](std::uint32_t n, int scaleBits) {
        // atan(1/n) * 2^scaleBits = sum (-1)^k / ((2k + 1) n^(2k + 1)).
        Natural power = (Natural(1) << scaleBits) / n;
        Natural positive = power;
        Natural negative;
        for (std::uint32_t k = 1; !power.IsZero(); ++k) {
            power = power / (n * n);
            const Natural term = power / (2 * k + 1);
            if (k % 2 != 0) {
                negative = negative + term;
            } else {
                positive = positive + term;
            }
        }
        return positive - negative;
    };
    const int guard = 32;
    const Natural quarter = arctanInverse(5, bits + guard) * Natural(4) - arctanInverse(239, bits + guard);
    return (quarter * Natural(4)) >> guard;
}

struct Values {
    double sine;
    double cosine;
    double tangent;
};

enum class Which { sine, cosine, tangent };

namespace internal {

// The exact double x as mantissa * 2^exponent.
inline void Decompose(double x, std::uint64_t& mantissa, int& exponent)
{
    int binaryExponent = 0;
    const double fraction = std::frexp(x, &binaryExponent);  // x = fraction * 2^e, 0.5 <= f < 1
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent = binaryExponent - 53;
}

// pi * 2^PiBits(), PiBits() >= bits, computed once for the widest request so far.
inline int& PiBits()
{
    static int bits = 0;
    return bits;
}

inline const Natural& PiAtLeast(int bits)
{
    static Natural pi;
    if (PiBits() < bits) {
        PiBits() = std::max(bits, 2 * PiBits()) + 64;
        pi = PiScaled(PiBits());
    }
    return pi;
}

// One attempt at `bits` bits of fraction for the functions not settled yet: on return
// settled[f] tells whether result[f] (f = sine, cosine, tangent) is the nearest double.
inline void Attempt(double absX, int bits, double result[3], bool settled[3])
{
    std::uint64_t mantissa = 0;
    int exponent = 0;
    Decompose(absX, mantissa, exponent);

    // x / (pi/2) with pi/2 to `width` bits: the quotient's error stays below 2^-16 of a
    // unit of 2^-bits.
    const int width = bits + std::max(0, exponent + 53) + 16;
    const Natural halfPi = PiAtLeast(width) >> (PiBits() - width + 1);  // pi/2 * 2^width
    const Natural scaledX = Natural(mantissa) << (exponent + width);  // exponent + width >= 0 here
    Natural quarterTurns;
    Natural remainder;
    Divide(scaledX, halfPi, quarterTurns, remainder);
    const int quarter = static_cast<int>(quarterTurns.LowWord() & 3u);
    // r = remainder * 2^-width in [0, pi/2), as r * 2^bits within 2 units.
    const Natural r = remainder >> (width - bits);

    // Taylor series of sin r and cos r; every term is within 6 units of its value.
    const Natural one = Natural(1) << bits;
    const Natural r2 = (r * r) >> bits;
    Natural sinPositive = r;
    Natural sinNegative;
    Natural cosPositive = one;
    Natural cosNegative;
    Natural term = r;
    int terms = 0;
    for (std::uint32_t k = 1; !term.IsZero(); ++k, ++terms) {
        term = ((term * r2) >> bits) / ((2 * k) * (2 * k + 1));
        (k % 2 != 0 ? sinNegative : sinPositive) = (k % 2 != 0 ? sinNegative : sinPositive) + term;
    }
    term = one;
    for (std::uint32_t k = 1; !term.IsZero(); ++k, ++terms) {
        term = ((term * r2) >> bits) / ((2 * k - 1) * (2 * k));
        (k % 2 != 0 ? cosNegative : cosPositive) = (k % 2 != 0 ? cosNegative : cosPositive) + term;
    }
    const Natural sinR = sinPositive - sinNegative;
    const Natural cosR = cosPositive - cosNegative;
    const Natural error(static_cast<std::uint64_t>(8 * terms + 16));

    // sin(q pi/2 + r) and cos(q pi/2 + r) by quarter.
    const bool odd = (quarter & 1) != 0;
    const Natural& sinMagnitude = odd ? cosR : sinR;
    const Natural& cosMagnitude = odd ? sinR : cosR;
    const bool sinMinus = quarter >= 2;
    const bool cosMinus = quarter == 1 || quarter == 2;

    const auto settle = [](const Natural& low, const Natural& high, int scale, bool minus, double& value) {
        if (low.IsZero()) {
            return false;
        }
        const double a = NearestDouble(low, scale);
        const double b = NearestDouble(high, scale);
        value = minus ? -a : a;
        return a == b;
    };
    if (!settled[0]) {
        settled[0] = !(sinMagnitude < error) &&
                     settle(sinMagnitude - error, sinMagnitude + error, bits, sinMinus, result[0]);
    }
    if (!settled[1]) {
        settled[1] = !(cosMagnitude < error) &&
                     settle(cosMagnitude - error, cosMagnitude + error, bits, cosMinus, result[1]);
    }
    if (!settled[2] && error < sinMagnitude && error < cosMagnitude) {
        Natural low;
        Natural high;
        Natural rest;
        Divide((sinMagnitude - error) << bits, cosMagnitude + error, low, rest);
        Divide((sinMagnitude + error) << bits, cosMagnitude - error, high, rest);
        if (!rest.IsZero()) {
            high = high + Natural(1);
        }
        settled[2] = settle(low, high, bits, sinMinus != cosMinus, result[2]);
    }
}

}  // namespace internal

// sin, cos and tan of x rounded to the nearest double: NaN for NaN and infinities.
inline Values EvaluateAll(double x)
{
    if (!std::isfinite(x)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    if (x == 0.0) {
        return {x, 1.0, x};
    }
    const double absX = std::fabs(x);
    int binaryExponent = 0;
    std::frexp(absX, &binaryExponent);
    // Enough fraction bits for tiny arguments to keep their significant bits.
    double result[3] = {0.0, 0.0, 0.0};
    bool settled[3] = {false, false, false};
    for (int bits = 192 + std::max(0, -binaryExponent); bits <= 16384; bits *= 2) {
        internal::Attempt(absX, bits, result, settled);
        if (settled[0] && settled[1] && settled[2]) {
            break;
        }
    }
    const double sign = x < 0.0 ? -1.0 : 1.0;
    return {sign * result[0], result[1], sign * result[2]};
}

inline double Evaluate(Which which, double x)
{
    const Values values = EvaluateAll(x);
    return which == Which::sine ? values.sine : which == Which::cosine ? values.cosine : values.tangent;
}

}  // namespace exact_reference
