// sin, cos and tan rounded correctly, in two stages (Ziv's strategy):
//
// 1. The fast stage reduces the argument to x = k pi/1024 + y with |y| <= pi/2048 (Cody
//    and Waite's three-piece subtraction below 2^17, Payne and Hanek's multiplication by
//    the bits of 2/pi above), takes sin and cos of k pi/1024 from a table and those of y
//    from short series, all in double-double arithmetic (Knuth's two-sum, Dekker's
//    product on Veltkamp's halves, since there is no fused multiply-add to lean on). It
//    carries a rigorous bound on its error, about 2^-69 of the result, and answers when
//    every value within the bound rounds to the same double, which is all but about one
//    call in 30,000.
// 2. Otherwise the accurate stage starts again from the argument in fixed point on
//    multi-word integers: exact reduction by the bits of 2/pi, Taylor series, intervals
//    that contain the exact values, at 192 bits, then 384, 768 and 1536 until the interval
//    rounds to one double. The exact value of sin, cos or tan at a nonzero double is never
//    a midpoint between two doubles (it is transcendental), so a wider interval settles
//    what a narrower one left open.
//
// Every operation is an IEEE 754 basic operation on doubles or an integer operation, so
// the results are the same on every processor and compiler that keeps the written order
// (core/exact_arithmetic.h makes sure of it, whatever the flags). Integer
// to double conversions are of 32-bit signed values only, which x86 converts with SSE2.

// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include "core/trig/correctly_rounded_trig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/trig/correctly_rounded_trig_internal.h"
#include "core/trig/correctly_rounded_trig_tables.h"

namespace correctly_rounded {
namespace {

// std::bit_cast, which the C++ library of every toolchain we build with does not have yet.
template <typename To, typename From>
To BitCast(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

using detail::Approximation;
using detail::Function;
using detail::SineCosine;

// Below this, sin x and tan x round to x and cos x to 1: x^3/6, x^3/3 and x^2/2 are then
// below half the gap between x (or 1) and its neighbours.
constexpr double tinyLimit = 0x1p-27;

// ---------------------------------------------------------------------------------------
// Double-double arithmetic.

struct DoubleDouble {
    double hi;
    double lo;
};

// Knuth's two-sum: hi + lo == a + b exactly, hi the rounded sum.
inline DoubleDouble TwoSum(double a, double b)
{
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

// Veltkamp's split: hi + lo == a, each with at most 26 significant bits.
struct Halves {
    double hi;
    double lo;
};

inline Halves Split(double a)
{
    const double scaled = a * 134217729.0;  // 2^27 + 1
    const double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

// Dekker's product: hi + lo == a * b exactly, for the magnitudes used here (far from
// overflow and underflow).
inline DoubleDouble TwoProduct(double a, const Halves& as, double b, const Halves& bs)
{
    const double product = a * b;
    const double error = ((as.hi * bs.hi - product) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {product, error};
}

// A 32-bit word as a double, through signed 16-bit halves (exact, and no unsigned or
// 64-bit conversion, which 32-bit x86 would do on the x87 unit).
inline double WordValue(std::uint32_t word)
{
    return static_cast<double>(static_cast<std::int32_t>(word >> 16)) * 65536.0 +
           static_cast<double>(static_cast<std::int32_t>(word & 0xFFFFu));
}

// ---------------------------------------------------------------------------------------
// The bits of 2/pi.

// Bits first .. first + 31 of the binary fraction of 2/pi (bit 1 is the first after the
// point; bits before it are zero), bit `first` the most significant.
inline std::uint32_t TwoOverPiWord(int first)
{
    const int index = first - 1;
    if (index < 0) {
        return index <= -32 ? 0u : tables::twoOverPi[0] >> -index;
    }
    const int word = index >> 5;
    const int shift = index & 31;
    const std::uint32_t high = tables::twoOverPi[word];
    if (shift == 0) {
        return high;
    }
    return high << shift | tables::twoOverPi[word + 1] >> (32 - shift);
}

// The significand and exponent of a positive finite double: x = mantissa * 2^exponent.
struct Binary {
    std::uint64_t mantissa;
    int exponent;
};

inline Binary Decompose(double x)
{
    const std::uint64_t bits = BitCast<std::uint64_t>(x);
    const int field = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0) {
        return {fraction, -1074};
    }
    return {fraction | std::uint64_t{1} << 52, field - 1075};
}

// product[0 .. count + 1] = window[0 .. count - 1] * mantissa, little-endian words.
inline void MultiplyByMantissa(const std::uint32_t* window, int count, std::uint64_t mantissa,
                               std::uint32_t* product)
{
    const std::uint64_t low = mantissa & 0xFFFFFFFFu;
    const std::uint64_t high = mantissa >> 32;
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t t = window[i] * low + carry;
        product[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    product[count] = static_cast<std::uint32_t>(carry);
    carry = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t t = window[i] * high + product[i + 1] + carry;
        product[i + 1] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    product[count + 1] = static_cast<std::uint32_t>(carry);
}

// ---------------------------------------------------------------------------------------
// Fast stage: x = k pi/1024 + y.
//
// One kernel serves one argument (on doubles) and two at once (on Pair, two doubles side
// by side): each lane of a Pair is rounded on its own exactly as a lone double would be
// (SSE2 does both at once on x86; a target without vectors splits them), so the two
// give the same results, and the cast's rays go two by two.

using Pair = double __attribute__((vector_size(16)));
using PairBits = std::int64_t __attribute__((vector_size(16)));

inline double Broadcast(double value, double)
{
    return value;
}

inline Pair Broadcast(double value, Pair)
{
    return Pair{value, value};
}

inline double Abs(double value)
{
    return std::fabs(value);
}

inline Pair Abs(Pair value)
{
    constexpr std::int64_t magnitude = 0x7FFFFFFFFFFFFFFF;
    return BitCast<Pair>(BitCast<PairBits>(value) & PairBits{magnitude, magnitude});
}

template <typename V>
struct ReducedArgument {
    V k;      // a whole number; only k mod 2048 is kept by the large-argument path
    V hi;     // y = hi + lo, |y| <= pi/2048 (plus a hair)
    V lo;
    V error;  // |y - (x - k pi/1024)| <= error
};

// Cody-Waite: k < 2^26 keeps k * codyWaite1 and k * codyWaite2 exact.
constexpr double codyWaiteLimit = 0x1p17;
// What k * (codyWaite1 + codyWaite2 + codyWaite3) misses of k pi/1024, per unit of k:
// the pieces' remainder and the rounding of k * codyWaite3.
constexpr double codyWaiteErrorPerStep = (tables::codyWaiteError + tables::codyWaite3 * 0x1p-53) * 1.125;

// For 2^-27 <= x < 2^17.
template <typename V>
[[gnu::always_inline]] inline ReducedArgument<V> ReduceCodyWaite(V x)
{
    const V shifter = Broadcast(0x1.8p52, x);
    const V nearest = x * Broadcast(tables::thousandTwentyFourOverPi, x);
    const V k = (nearest + shifter) - shifter;  // the nearest integer
    // x and k * codyWaite1 lie within a factor of two of each other: exact (Sterbenz).
    const V a = x - k * Broadcast(tables::codyWaite1, x);
    // Knuth's two-sum of a and -k * codyWaite2, then of its head and the remaining tail.
    const V b = -(k * Broadcast(tables::codyWaite2, x));
    const V s = a + b;
    const V sB = s - a;
    const V sLo = (a - (s - sB)) + (b - sB);
    const V tail = sLo - k * Broadcast(tables::codyWaite3, x);
    const V hi = s + tail;
    const V hiTail = hi - s;
    const V lo = (s - (hi - hiTail)) + (tail - hiTail);
    const V error = k * Broadcast(codyWaiteErrorPerStep, x) + Abs(tail) * Broadcast(0x1p-52, x);
    return {k, hi, lo, error};
}

// Payne-Hanek, for x >= 2^17: x * 1024/pi = mantissa * 2^(exponent + 9) * 2/pi. Bits of
// 2/pi before exponent - 1 only add multiples of 2048 (a whole number of turns); a window
// of 224 bits from there gives the turn's 11 bits and 128 of the fraction, short by less
// than 2^-127.
ReducedArgument<double> ReducePayneHanek(double x)
{
    constexpr int windowWords = 7;
    const Binary binary = Decompose(x);
    std::uint32_t window[windowWords];
    for (int t = 0; t < windowWords; ++t) {
        window[windowWords - 1 - t] = TwoOverPiWord(binary.exponent - 1 + 32 * t);
    }
    std::uint32_t product[windowWords + 2];
    MultiplyByMantissa(window, windowWords, binary.mantissa, product);

    // The point lies at bit 213: k is bits 213..223, the fraction bits 85..212.
    std::int32_t k = static_cast<std::int32_t>(product[6] >> 21);
    std::uint32_t fraction[4];
    for (int i = 0; i < 4; ++i) {
        fraction[i] = product[i + 2] >> 21 | product[i + 3] << 11;
    }
    const bool upper = (fraction[3] & 0x80000000u) != 0;
    if (upper) {
        // The nearer multiple is the next one: y is negative, of magnitude 1 - fraction.
        k += 1;
        std::uint32_t borrow = 1;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t negated = ~fraction[i] + borrow;
            borrow = borrow != 0 && negated == 0 ? 1u : 0u;
            fraction[i] = negated;
        }
    }

    // The 128-bit magnitude as a double-double, good to 2^-104 of itself and 2^-147.
    const DoubleDouble top = TwoSum(WordValue(fraction[3]) * 0x1p-32, WordValue(fraction[2]) * 0x1p-64);
    const double rest = (top.lo + WordValue(fraction[1]) * 0x1p-96) + WordValue(fraction[0]) * 0x1p-128;
    const DoubleDouble f = TwoSum(top.hi, rest);

    // y = f * pi/1024.
    const DoubleDouble main =
        TwoProduct(f.hi, Split(f.hi), tables::piOver1024Hi, Split(tables::piOver1024Hi));
    const double cross = main.lo + (f.hi * tables::piOver1024Lo + f.lo * tables::piOver1024Hi);
    DoubleDouble y = TwoSum(main.hi, cross);
    if (upper) {
        y.hi = -y.hi;
        y.lo = -y.lo;
    }
    return {static_cast<double>(k), y.hi, y.lo, std::fabs(y.hi) * 0x1p-101 + 0x1p-135};
}

// Series of cos y - 1 and sin y - y to the terms in y^6 and y^7 (Taylor's coefficients).
constexpr double cosine4 = 1.0 / 24.0;
constexpr double cosine6 = -1.0 / 720.0;
constexpr double sine3 = -1.0 / 6.0;
constexpr double sine5 = 1.0 / 120.0;
constexpr double sine7 = -1.0 / 5040.0;

// sin and cos of theta = j pi/1024 + y in double-double, with bounds on their errors.
template <typename V>
struct ThetaValues {
    V sineHi;
    V sineLo;
    V sineBound;
    V cosineHi;
    V cosineLo;
    V cosineBound;
};

// The table's S, C = sin, cos (j pi/1024) in double-double, lane by lane.
template <typename V>
struct TableValues {
    V sHi;
    V cHi;
    V sLo;
    V cLo;
};

inline TableValues<double> TableAt(double k)
{
    const double* entry = tables::sineCosine[static_cast<std::int32_t>(k) & 511];
    return {entry[0], entry[1], entry[2], entry[3]};
}

inline TableValues<Pair> TableAt(Pair k)
{
    const double* first = tables::sineCosine[static_cast<std::int32_t>(k[0]) & 511];
    const double* second = tables::sineCosine[static_cast<std::int32_t>(k[1]) & 511];
    return {Pair{first[0], second[0]}, Pair{first[1], second[1]}, Pair{first[2], second[2]},
            Pair{first[3], second[3]}};
}

// sin and cos of x = k pi/1024 + y are those of theta = j pi/1024 + y, j = k mod 512,
// after the quarter turn q = (k / 512) mod 4:
//   sin theta = S + C y + (S (cos y - 1) + C (sin y - y))
//   cos theta = C - S y + (C (cos y - 1) - S (sin y - y))
// with S and C from the table. The products C y and S y are exact in their leading part
// (Dekker's product on Veltkamp's halves); the small terms (below 2^-19 of S and C) are
// plain doubles. With |y| <= 2^-9.3 the error of sin theta is below
//   e_y + y^2 (2^-50.2 S + 2^-51.3 C |y|) + 2^-101 (S + C |y|)
// (e_y the reduction's error, the rest the series' truncation and every rounding), and
// the same with S and C exchanged for cos theta; the bounds below round those up.
template <typename V>
[[gnu::always_inline]] inline ThetaValues<V> SinCosReduced(const ReducedArgument<V>& reduced)
{
    const TableValues<V> table = TableAt(reduced.k);
    const V yHi = reduced.hi;
    const V yLo = reduced.lo;
    const V splitter = Broadcast(134217729.0, yHi);  // 2^27 + 1

    const V yScaled = yHi * splitter;
    const V yHigh = yScaled - (yScaled - yHi);
    const V yLow = yHi - yHigh;
    const V cScaled = table.cHi * splitter;
    const V cHigh = cScaled - (cScaled - table.cHi);
    const V cLow = table.cHi - cHigh;
    const V sScaled = table.sHi * splitter;
    const V sHigh = sScaled - (sScaled - table.sHi);
    const V sLow = table.sHi - sHigh;

    const V cy = table.cHi * yHi;
    const V cyError = ((cHigh * yHigh - cy) + cHigh * yLow + cLow * yHigh) + cLow * yLow;
    const V cyLo = cyError + (table.cHi * yLo + table.cLo * yHi);
    const V sy = table.sHi * yHi;
    const V syError = ((sHigh * yHigh - sy) + sHigh * yLow + sLow * yHigh) + sLow * yLow;
    const V syLo = syError + (table.sHi * yLo + table.sLo * yHi);

    const V y2 = yHi * yHi;
    const V cosMinusOne =
        y2 * (Broadcast(-0.5, y2) + y2 * (Broadcast(cosine4, y2) + y2 * Broadcast(cosine6, y2)));
    const V sinMinusY =
        (y2 * yHi) * (Broadcast(sine3, y2) + y2 * (Broadcast(sine5, y2) + y2 * Broadcast(sine7, y2)));

    // S and C (j <= 511) are at least sin(pi/1024), twice |y| or more, or S is zero: each
    // sum's head dwarfs its tail, so Dekker's fast two-sum is exact.
    ThetaValues<V> out;
    const V sLead = table.sHi + cy;
    const V sLeadError = cy - (sLead - table.sHi);
    const V sRest = ((table.sLo + cyLo) + (table.sHi * cosMinusOne + table.cHi * sinMinusY)) + sLeadError;
    out.sineHi = sLead + sRest;
    out.sineLo = sRest - (out.sineHi - sLead);

    const V cLead = table.cHi - sy;
    const V cLeadError = -sy - (cLead - table.cHi);
    const V cRest = ((table.cLo - syLo) + (table.cHi * cosMinusOne - table.sHi * sinMinusY)) + cLeadError;
    out.cosineHi = cLead + cRest;
    out.cosineLo = cRest - (out.cosineHi - cLead);

    const V absY = Abs(yHi);
    const V perUnit = y2 * Broadcast(0x1p-50, y2) + Broadcast(0x1p-100, y2);
    out.sineBound = reduced.error + (table.sHi + table.cHi * absY) * perUnit;
    out.cosineBound = reduced.error + (table.cHi + table.sHi * absY) * perUnit;
    return out;
}

// Ziv's rounding test. The doubled bound absorbs the rounding of lo +- bound (the bounds
// are never below 2^-100 of hi, and |lo| is below 2^-53 of it); rounding is monotonic, so
// when both ends round alike, so does everything between them.
template <typename V>
struct Rounding {
    V nearest;
    V other;  // equal to nearest, lane by lane, where the rounding is sure
};

template <typename V>
[[gnu::always_inline]] inline Rounding<V> Round(V hi, V lo, V bound)
{
    const V twice = bound + bound;
    return {hi + (lo + twice), hi + (lo - twice)};
}

// sin(q pi/2 + theta) is sin theta, cos theta, -sin theta or -cos theta for q = 0..3, and
// cos(q pi/2 + theta) the one after it. sine and cosine come in as those of theta.
inline void FromQuarter(int quarter, double& sine, double& cosine)
{
    const bool odd = (quarter & 1) != 0;
    const double s = odd ? cosine : sine;
    const double c = odd ? sine : cosine;
    sine = (quarter & 2) != 0 ? -s : s;
    cosine = ((quarter + 1) & 2) != 0 ? -c : c;
}

inline int QuarterOf(double k)
{
    return static_cast<std::int32_t>(k) >> 9 & 3;
}

inline ReducedArgument<double> Reduce(double absX)
{
    return absX < codyWaiteLimit ? ReduceCodyWaite(absX) : ReducePayneHanek(absX);
}

// numerator / denominator in double-double (Dekker's division), with the bound carried
// from the operands' bounds. Relative error of the division itself: below 2^-102.
inline Approximation Divide(const Approximation& numerator, const Approximation& denominator)
{
    const double q1 = numerator.hi / denominator.hi;
    const DoubleDouble p = TwoProduct(q1, Split(q1), denominator.hi, Split(denominator.hi));
    const double r = (((numerator.hi - p.hi) - p.lo) + numerator.lo) - q1 * denominator.lo;
    const double q2 = r / denominator.hi;
    const DoubleDouble q = TwoSum(q1, q2);
    const double absD = std::fabs(denominator.hi);
    if (!(absD > 2.0 * denominator.bound)) {
        return {q.hi, q.lo, std::numeric_limits<double>::infinity()};
    }
    const double absQ = std::fabs(q.hi);
    const double carried = (numerator.bound + absQ * denominator.bound) / (absD - 2.0 * denominator.bound);
    return {q.hi, q.lo, carried * 1.0001 + absQ * 0x1p-98};
}

inline Approximation Negated(const Approximation& a)
{
    return {-a.hi, -a.lo, a.bound};
}

// ---------------------------------------------------------------------------------------
// Accurate stage: fixed point on 32-bit words.

constexpr int stageWords[] = {6, 12, 24, 48};
constexpr int maxWords = 48;
static_assert(971 - 1 + 32 * (maxWords + 4) + 32 <= 32 * tables::twoOverPiWords,
              "the bits of 2/pi must reach the widest stage at DBL_MAX");
static_assert(maxWords + 1 <= tables::piOverTwoWords, "pi/2 must have the widest stage's words");

// A nonnegative number below 2^32 with n words of fraction: word[n] is the integer part,
// word[0] the least significant.
struct Fixed {
    std::uint32_t word[maxWords + 1];
};

void SetZero(Fixed& a, int n)
{
    for (int i = 0; i <= n; ++i) {
        a.word[i] = 0;
    }
}

bool IsZero(const Fixed& a, int n)
{
    for (int i = 0; i <= n; ++i) {
        if (a.word[i] != 0) {
            return false;
        }
    }
    return true;
}

void Add(Fixed& a, const Fixed& b, int n)
{
    std::uint64_t carry = 0;
    for (int i = 0; i <= n; ++i) {
        const std::uint64_t t = std::uint64_t{a.word[i]} + b.word[i] + carry;
        a.word[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
}

// a -= b for a >= b.
void Subtract(Fixed& a, const Fixed& b, int n)
{
    std::uint32_t borrow = 0;
    for (int i = 0; i <= n; ++i) {
        const std::uint64_t t = std::uint64_t{a.word[i]} - b.word[i] - borrow;
        a.word[i] = static_cast<std::uint32_t>(t);
        borrow = static_cast<std::uint32_t>(t >> 63);
    }
}

// a += units (or -= units) of the last place.
void AddUnits(Fixed& a, std::uint32_t units, bool subtract, int n)
{
    Fixed b;
    SetZero(b, n);
    b.word[0] = units;
    if (subtract) {
        Subtract(a, b, n);
    } else {
        Add(a, b, n);
    }
}

// out = floor(a * b), for a product below 2^32. out may be a or b.
void Multiply(const Fixed& a, const Fixed& b, int n, Fixed& out)
{
    std::uint32_t full[2 * maxWords + 2] = {};
    for (int i = 0; i <= n; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j <= n; ++j) {
            const std::uint64_t t = std::uint64_t{a.word[i]} * b.word[j] + full[i + j] + carry;
            full[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        full[i + n + 1] = static_cast<std::uint32_t>(carry);
    }
    for (int i = 0; i <= n; ++i) {
        out.word[i] = full[i + n];
    }
}

// a = floor(a / divisor).
void DivideBySmall(Fixed& a, std::uint32_t divisor, int n)
{
    std::uint64_t remainder = 0;
    for (int i = n; i >= 0; --i) {
        const std::uint64_t current = remainder << 32 | a.word[i];
        a.word[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
}

// The double nearest to value * 2^-scale, value the nonzero count-word integer `words`
// (ties to even). The result must be a normal double.
double Nearest(const std::uint32_t* words, int count, int scale)
{
    int top = count - 1;
    while (top > 0 && words[top] == 0) {
        --top;
    }
    const int highest = 32 * top + 31 - std::countl_zero(words[top]);
    const auto bit = [&](int index) { return index >= 0 && (words[index >> 5] >> (index & 31) & 1u) != 0; };
    std::uint64_t mantissa = 0;
    const int lowest = highest - 52;
    for (int index = highest; index >= lowest; --index) {
        mantissa = mantissa << 1 | (bit(index) ? 1u : 0u);
    }
    if (bit(lowest - 1)) {
        bool sticky = false;
        for (int index = lowest - 2; index >= 0 && !sticky; --index) {
            sticky = bit(index);
        }
        if (sticky || (mantissa & 1u) != 0) {
            mantissa += 1;  // 2^53 at most: still exact
        }
    }
    const double significand =
        static_cast<double>(static_cast<std::int32_t>(mantissa >> 26)) * 0x1p26 +
        static_cast<double>(static_cast<std::int32_t>(mantissa & 0x3FFFFFFu));
    const int power = lowest - scale;
    return significand * BitCast<double>(static_cast<std::uint64_t>(power + 1023) << 52);
}

double NearestFixed(const Fixed& a, int n)
{
    return Nearest(a.word, n + 1, 32 * n);
}

// quotient = floor(numerator / divisor), bit by bit; returns whether a remainder is left.
// quotient has numeratorCount words; divisor is nonzero.
bool DivideLong(const std::uint32_t* numerator, int numeratorCount, const std::uint32_t* divisor,
                int divisorCount, std::uint32_t* quotient)
{
    std::uint32_t remainder[maxWords + 3] = {};
    const int remainderCount = divisorCount + 1;
    for (int i = 0; i < numeratorCount; ++i) {
        quotient[i] = 0;
    }
    for (int index = 32 * numeratorCount - 1; index >= 0; --index) {
        std::uint32_t carry = numerator[index >> 5] >> (index & 31) & 1u;
        for (int i = 0; i < remainderCount; ++i) {
            const std::uint32_t next = remainder[i] >> 31;
            remainder[i] = remainder[i] << 1 | carry;
            carry = next;
        }
        bool atLeast = true;
        for (int i = remainderCount - 1; i >= 0; --i) {
            const std::uint32_t d = i < divisorCount ? divisor[i] : 0u;
            if (remainder[i] != d) {
                atLeast = remainder[i] > d;
                break;
            }
        }
        if (atLeast) {
            std::uint32_t borrow = 0;
            for (int i = 0; i < remainderCount; ++i) {
                const std::uint32_t d = i < divisorCount ? divisor[i] : 0u;
                const std::uint64_t t = std::uint64_t{remainder[i]} - d - borrow;
                remainder[i] = static_cast<std::uint32_t>(t);
                borrow = static_cast<std::uint32_t>(t >> 63);
            }
            quotient[index >> 5] |= 1u << (index & 31);
        }
    }
    for (int i = 0; i < remainderCount; ++i) {
        if (remainder[i] != 0) {
            return true;
        }
    }
    return false;
}

// sin r and cos r for 0 <= r <= pi/4 + a hair, by their Taylor series, with bounds (in
// units of the last place) on their errors. Every truncating product or quotient errs by
// less than a unit, r by less than 4 and r^2 by less than 9; each term then errs by less
// than 4 units, and the first term the series leaves out is below its computed bound.
struct SeriesValues {
    Fixed sine;
    Fixed cosine;
    std::uint32_t sineError;
    std::uint32_t cosineError;
};

// Subtracts term from sum, adds the next, and so on, each term the one before times r^2
// over divisor(k) for the k-th term after the first, until a term is zero; the number of
// terms taken.
template <typename Divisor>
std::uint32_t SumAlternating(Fixed& sum, Fixed term, const Fixed& r2, int n, Divisor divisor)
{
    std::uint32_t terms = 0;
    for (std::uint32_t k = 1; !IsZero(term, n); ++k) {
        if (k % 2 != 0) {
            Subtract(sum, term, n);
        } else {
            Add(sum, term, n);
        }
        ++terms;
        Multiply(term, r2, n, term);
        DivideBySmall(term, divisor(k + 1), n);
    }
    return terms;
}

void Series(const Fixed& r, int n, SeriesValues& out)
{
    Fixed r2;
    Multiply(r, r, n, r2);

    // sin r = r - r^3/3! + r^5/5! - ...
    const auto sineDivisor = [](std::uint32_t k) { return (2 * k) * (2 * k + 1); };
    Fixed term = r;
    Multiply(term, r2, n, term);
    DivideBySmall(term, sineDivisor(1), n);
    out.sine = r;
    out.sineError = 4 * SumAlternating(out.sine, term, r2, n, sineDivisor) + 16;

    // cos r = 1 - r^2/2! + r^4/4! - ...
    const auto cosineDivisor = [](std::uint32_t k) { return (2 * k - 1) * (2 * k); };
    SetZero(out.cosine, n);
    out.cosine.word[n] = 1;
    term = r2;
    DivideBySmall(term, cosineDivisor(1), n);
    out.cosineError = 4 * SumAlternating(out.cosine, term, r2, n, cosineDivisor) + 16;
}

// value > units of the last place.
bool Exceeds(const Fixed& value, std::uint32_t units, int n)
{
    for (int i = n; i > 0; --i) {
        if (value.word[i] != 0) {
            return true;
        }
    }
    return value.word[0] > units;
}

// The doubles nearest to both ends of [value - error, value + error], if they are one.
bool NearestOfInterval(const Fixed& value, std::uint32_t error, int n, double& nearest)
{
    if (!Exceeds(value, error, n)) {
        return false;
    }
    Fixed low = value;
    Fixed high = value;
    AddUnits(low, error, true, n);
    AddUnits(high, error, false, n);
    const double lowNearest = NearestFixed(low, n);
    const double highNearest = NearestFixed(high, n);
    nearest = lowNearest;
    return lowNearest == highNearest;
}

// The doubles nearest to both ends of an interval that holds a / b, if they are one.
bool NearestOfQuotient(const Fixed& a, std::uint32_t aError, const Fixed& b, std::uint32_t bError, int n,
                       double& nearest)
{
    // [(a - e) / (b + e), (a + e) / (b - e)] scaled by 2^(32 (n + 2)), never zero: a - e is
    // at least a unit of 2^-32n and b + e below 2.
    if (!Exceeds(a, aError, n) || !Exceeds(b, bError, n)) {
        return false;
    }
    constexpr int extraWords = 2;
    const int shiftWords = n + extraWords;
    const int numeratorCount = n + 1 + shiftWords;
    Fixed aLow = a;
    Fixed aHigh = a;
    AddUnits(aLow, aError, true, n);
    AddUnits(aHigh, aError, false, n);
    Fixed bLow = b;
    Fixed bHigh = b;
    AddUnits(bLow, bError, true, n);
    AddUnits(bHigh, bError, false, n);

    std::uint32_t numerator[2 * maxWords + 3 + extraWords] = {};
    std::uint32_t quotient[2 * maxWords + 3 + extraWords];
    for (int i = 0; i <= n; ++i) {
        numerator[shiftWords + i] = aLow.word[i];
    }
    DivideLong(numerator, numeratorCount, bHigh.word, n + 1, quotient);
    const double lowNearest = Nearest(quotient, numeratorCount, 32 * shiftWords);

    for (int i = 0; i <= n; ++i) {
        numerator[shiftWords + i] = aHigh.word[i];
    }
    if (DivideLong(numerator, numeratorCount, bLow.word, n + 1, quotient)) {
        for (int i = 0; i < numeratorCount && ++quotient[i] == 0; ++i) {
        }
    }
    const double highNearest = Nearest(quotient, numeratorCount, 32 * shiftWords);
    nearest = lowNearest;
    return lowNearest == highNearest;
}

// One stage of the accurate evaluation of f(x), x positive and finite, at n words of
// fraction. False when the stage cannot settle the rounding.
bool AccurateStage(Function function, double x, int n, double& result)
{
    // x * 2/pi = mantissa * 2^exponent * 2/pi: bits of 2/pi before exponent - 1 only add
    // multiples of 4 (whole turns). A window of 32 (n + 4) bits from there leaves the
    // product short by less than 2^(55 - 32 (n + 4)); its point lies at bit 32 (n + 4) - 2.
    const int windowWords = n + 4;
    const Binary binary = Decompose(x);
    std::uint32_t window[maxWords + 4];
    for (int t = 0; t < windowWords; ++t) {
        window[windowWords - 1 - t] = TwoOverPiWord(binary.exponent - 1 + 32 * t);
    }
    std::uint32_t product[maxWords + 6];
    MultiplyByMantissa(window, windowWords, binary.mantissa, product);

    int quarter = static_cast<int>(product[windowWords - 1] >> 30);
    Fixed fraction;
    for (int t = 0; t < n; ++t) {
        fraction.word[n - 1 - t] = product[windowWords - t - 2] >> 30 | product[windowWords - t - 1] << 2;
    }
    fraction.word[n] = 0;
    // The nearer quarter turn: x = quarter pi/2 + sign r, 0 <= r <= pi/4.
    const bool negative = (fraction.word[n - 1] & 0x80000000u) != 0;
    if (negative) {
        quarter = (quarter + 1) & 3;
        Fixed one;
        SetZero(one, n);
        one.word[n] = 1;
        Subtract(one, fraction, n);
        fraction = one;
    }
    Fixed piOverTwo{};  // the words above n, never read, zero too (GCC cannot tell)
    for (int t = 0; t <= n; ++t) {
        piOverTwo.word[n - t] = tables::piOverTwo[t];
    }
    Fixed r;
    Multiply(fraction, piOverTwo, n, r);

    SeriesValues values;
    Series(r, n, values);

    // sin(quarter pi/2 + theta) and cos(...) by quarter; theta = -r when negative.
    const bool odd = (quarter & 1) != 0;
    double magnitude = 0.0;
    bool settled = false;
    bool minus = false;
    switch (function) {
    case Function::sine:
        settled = odd ? NearestOfInterval(values.cosine, values.cosineError, n, magnitude)
                      : NearestOfInterval(values.sine, values.sineError, n, magnitude);
        minus = odd ? quarter == 3 : (quarter == 2) != negative;
        break;
    case Function::cosine:
        settled = odd ? NearestOfInterval(values.sine, values.sineError, n, magnitude)
                      : NearestOfInterval(values.cosine, values.cosineError, n, magnitude);
        minus = odd ? (quarter == 1) != negative : quarter == 2;
        break;
    case Function::tangent:
        settled = odd ? NearestOfQuotient(values.cosine, values.cosineError, values.sine, values.sineError, n,
                                          magnitude)
                      : NearestOfQuotient(values.sine, values.sineError, values.cosine, values.cosineError, n,
                                          magnitude);
        minus = odd != negative;
        break;
    }
    result = minus ? -magnitude : magnitude;
    return settled;
}

double TinyValue(Function function, double x)
{
    return function == Function::cosine ? 1.0 : x;
}


}  // namespace

namespace detail {

SineCosine FastSinCos(double x)
{
    const ReducedArgument<double> reduced = Reduce(std::fabs(x));
    const ThetaValues<double> theta = SinCosReduced(reduced);
    SineCosine values{{theta.sineHi, theta.sineLo, theta.sineBound},
                      {theta.cosineHi, theta.cosineLo, theta.cosineBound}};
    // The quarter turn only swaps and negates: exact.
    switch (QuarterOf(reduced.k)) {
    case 0: break;
    case 1: values = {values.cosine, Negated(values.sine)}; break;
    case 2: values = {Negated(values.sine), Negated(values.cosine)}; break;
    default: values = {Negated(values.cosine), values.sine}; break;
    }
    if (x < 0.0) {
        values.sine = Negated(values.sine);
    }
    return values;
}

Approximation FastTan(double x)
{
    const SineCosine values = FastSinCos(x);
    return Divide(values.sine, values.cosine);
}

bool RoundsSurely(const Approximation& value, double& rounded)
{
    const Rounding<double> rounding = Round(value.hi, value.lo, value.bound);
    rounded = rounding.nearest;
    return rounding.nearest == rounding.other;
}

double Accurate(Function function, double x)
{
    const double absX = std::fabs(x);
    if (!(absX <= std::numeric_limits<double>::max())) {
        return x - x;
    }
    if (absX < tinyLimit) {
        return TinyValue(function, x);
    }
    double result = 0.0;
    for (const int n : stageWords) {
        if (AccurateStage(function, absX, n, result)) {
            break;
        }
        // Every hard case known here settles in the first stage; the wider ones are a
        // margin. Past the last one the nearest end of its interval stands.
    }
    return x < 0.0 && function != Function::cosine ? -result : result;
}

}  // namespace detail

namespace {

// sin x and cos x for finite x with |x| >= 2^-27; finish the results of the fast stage
// (those of theta) or ask the accurate one.
inline void Finish(double x, int quarter, const Rounding<double>& sine, const Rounding<double>& cosine,
                   double& sineOut, double& cosineOut)
{
    sineOut = sine.nearest;
    cosineOut = cosine.nearest;
    FromQuarter(quarter, sineOut, cosineOut);
    if (x < 0.0) {
        sineOut = -sineOut;
    }
    // The quarter turn swaps the two when it is odd.
    const bool sineSure = (quarter & 1) == 0 ? sine.nearest == sine.other : cosine.nearest == cosine.other;
    const bool cosineSure = (quarter & 1) == 0 ? cosine.nearest == cosine.other : sine.nearest == sine.other;
    if (!sineSure) {
        sineOut = detail::Accurate(Function::sine, x);
    }
    if (!cosineSure) {
        cosineOut = detail::Accurate(Function::cosine, x);
    }
}

void FiniteSinCos(double x, double& sine, double& cosine)
{
    const ReducedArgument<double> reduced = Reduce(std::fabs(x));
    const ThetaValues<double> theta = SinCosReduced(reduced);
    Finish(x, QuarterOf(reduced.k), Round(theta.sineHi, theta.sineLo, theta.sineBound),
           Round(theta.cosineHi, theta.cosineLo, theta.cosineBound), sine, cosine);
}

// Arguments the fast stage does not take: tiny, infinite or NaN. True when x is one.
inline bool SpecialSinCos(double x, double& sine, double& cosine)
{
    const double absX = std::fabs(x);
    if (!(absX <= std::numeric_limits<double>::max())) {
        sine = x - x;
        cosine = sine;
        return true;
    }
    if (absX < tinyLimit) {
        sine = x;
        cosine = 1.0;
        return true;
    }
    return false;
}

}  // namespace

double Sin(double x)
{
    double sine;
    double cosine;
    SinCos(x, sine, cosine);
    return sine;
}

double Cos(double x)
{
    double sine;
    double cosine;
    SinCos(x, sine, cosine);
    return cosine;
}

double Tan(double x)
{
    const double absX = std::fabs(x);
    if (!(absX <= std::numeric_limits<double>::max())) {
        return x - x;
    }
    if (absX < tinyLimit) {
        return x;
    }
    double result;
    if (detail::RoundsSurely(detail::FastTan(x), result)) {
        return result;
    }
    return detail::Accurate(Function::tangent, x);
}

void SinCos(double x, double& sine, double& cosine)
{
    if (!SpecialSinCos(x, sine, cosine)) {
        FiniteSinCos(x, sine, cosine);
    }
}

void SinCos(const double* x, int count, double* sine, double* cosine)
{
    int i = 0;
    for (; i + 1 < count; i += 2) {
        const double first = std::fabs(x[i]);
        const double second = std::fabs(x[i + 1]);
        if (!(first >= tinyLimit && first < codyWaiteLimit && second >= tinyLimit && second < codyWaiteLimit)) {
            SinCos(x[i], sine[i], cosine[i]);
            SinCos(x[i + 1], sine[i + 1], cosine[i + 1]);
            continue;
        }
        const ReducedArgument<Pair> reduced = ReduceCodyWaite(Pair{first, second});
        const ThetaValues<Pair> theta = SinCosReduced(reduced);
        const Rounding<Pair> s = Round(theta.sineHi, theta.sineLo, theta.sineBound);
        const Rounding<Pair> c = Round(theta.cosineHi, theta.cosineLo, theta.cosineBound);
        const PairBits sure = (s.nearest == s.other) & (c.nearest == c.other);
        if ((sure[0] & sure[1]) != 0) {
            for (int lane = 0; lane < 2; ++lane) {
                double sineValue = s.nearest[lane];
                double cosineValue = c.nearest[lane];
                FromQuarter(QuarterOf(reduced.k[lane]), sineValue, cosineValue);
                sine[i + lane] = x[i + lane] < 0.0 ? -sineValue : sineValue;
                cosine[i + lane] = cosineValue;
            }
            continue;
        }
        for (int lane = 0; lane < 2; ++lane) {
            Finish(x[i + lane], QuarterOf(reduced.k[lane]), {s.nearest[lane], s.other[lane]},
                   {c.nearest[lane], c.other[lane]}, sine[i + lane], cosine[i + lane]);
        }
    }
    if (i < count) {
        SinCos(x[i], sine[i], cosine[i]);
    }
}

}  // namespace correctly_rounded
