// The core's sin, cos and tan against MPFR over a large seeded sample: every result equal
// to MPFR's correctly rounded one, the fast stage's error bound never exceeded, the
// accurate stage right on its own. Native builds only (MPFR is not built for the Windows
// target; the portable suite checks the Windows build against its own reference).

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/trig/correctly_rounded_trig.h"
#include "core/trig/correctly_rounded_trig_internal.h"
#include "tests/core/poses.h"
#include "tests/core/trig_reference_cases.h"

#ifndef TRIG_MPFR_SAMPLE
// A definition on the compiler command line replaces this count. The tests scale from it: 400000
// arguments against the public functions, 100000 for the fast stage and 20000 for the accurate
// one.
#define TRIG_MPFR_SAMPLE 400000
#endif

namespace {

using correctly_rounded::detail::Approximation;
using correctly_rounded::detail::Function;

// The index 0, 1, 2 for sine, cosine, tangent is shared by this array, names, Evaluate and the
// local result arrays, so a reordering must reach all of them.
constexpr Function functions[3] = {Function::sine, Function::cosine, Function::tangent};
constexpr const char* names[3] = {"sin", "cos", "tan"};

class Mpfr : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // MPFR significands lie in [1/2, 1), so exponent -1073 makes the smallest positive value
        // 2^-1074, the smallest subnormal double, and 1024 keeps finite values below 2^1024.
        // mpfr_subnormalize relies on this range, which is library state and so must be set before
        // any evaluation.
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
    }

    // f(x) at `precision` bits, rounded to nearest; for 53 bits with subnormal results.
    static void Evaluate(int function, double x, mpfr_t result)
    {
        mpfr_t argument;
        mpfr_init2(argument, 53);
        mpfr_set_d(argument, x, MPFR_RNDN);
        // The ternary value tells on which side of the exact result the rounding fell.
        // mpfr_subnormalize needs it to avoid rounding twice when it shortens the significand.
        const int inexact = function == 0   ? mpfr_sin(result, argument, MPFR_RNDN)
                            : function == 1 ? mpfr_cos(result, argument, MPFR_RNDN)
                                            : mpfr_tan(result, argument, MPFR_RNDN);
        // A precision of 53 marks a result meant to become a double. The 400-bit reference values
        // skip this step and keep all their bits.
        if (mpfr_get_prec(result) == 53) {
            mpfr_subnormalize(result, inexact, MPFR_RNDN);
        }
        mpfr_clear(argument);
    }

    static double Rounded(int function, double x)
    {
        mpfr_t result;
        mpfr_init2(result, 53);
        Evaluate(function, x, result);
        const double value = mpfr_get_d(result, MPFR_RNDN);
        mpfr_clear(result);
        return value;
    }

    // |f(x) - (hi + lo)| / bound.
    static double ErrorOverBound(int function, double x, const Approximation& a)
    {
        mpfr_t exact;
        mpfr_init2(exact, 400);
        Evaluate(function, x, exact);
        // Subtracting at 400 bits keeps the tiny remainder meaningful after the leading digits
        // cancel; in double arithmetic it would be lost. A ratio of at most 1 means the bound
        // held.
        mpfr_sub_d(exact, exact, a.hi, MPFR_RNDN);
        mpfr_sub_d(exact, exact, a.lo, MPFR_RNDN);
        const double error = std::fabs(mpfr_get_d(exact, MPFR_RNDN));
        mpfr_clear(exact);
        return error / a.bound;
    }
};

bool Same(double a, double b)
{
    // Comparing bytes tells 0.0 from -0.0, which == would accept as equal, so the sign of a zero
    // result is checked too.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Describe(const char* what, double x, double got, double expected)
{
    char text[200];
    std::snprintf(text, sizeof text, "%s(%a): %a, expected %a", what, x, got, expected);
    return text;
}

// The seeded sample: ordinary headings, wide headings, every binade, any bit pattern, and
// the doubles beside multiples of pi/2.
double SampleArgument(seeded::Stream& random, std::uint64_t index)
{
    // The index, not the stream, picks the kind, so six consecutive indices cover all six kinds.
    switch (index % 6) {
    case 0: return random.Between(-20.0, 20.0);
    case 1: return random.Between(-1e6, 1e6);
    case 2: return std::ldexp(random.Between(1.0, 2.0), random.Below(120) - 60) * (random.OneIn(2) ? -1.0 : 1.0);
    case 3: {
        for (;;) {
            const std::uint64_t bits = random.Next();
            double x;
            std::memcpy(&x, &bits, sizeof x);
            // Patterns for infinities and NaN are drawn again, so this case may consume more than
            // one value of the stream.
            if (std::isfinite(x)) {
                return x;
            }
        }
    }
    case 4: {
        const double nearest = std::round(random.Between(-4e4, 4e4)) * 1.5707963267948966;
        double x = nearest;
        // Each step moves to an adjacent double in a random direction, so steps may undo one
        // another. From a multiple of zero, one step gives a subnormal, 2^-1074 in size.
        for (int steps = random.Below(6); steps > 0; --steps) {
            x = std::nextafter(x, random.OneIn(2) ? 1e9 : -1e9);
        }
        return x;
    }
    // This reaches into the subnormals: 1.5 scaled by 2^-1075 lies below 2^-1074, and ldexp rounds
    // it up to that value.
    default: return std::ldexp(random.Between(1.0, 2.0), random.Below(1100) - 1075);
    }
}

TEST_F(Mpfr, EveryResultIsTheNearestDouble)
{
    seeded::Stream random(20240917);
    int failures = 0;
    constexpr int batch = 5;
    double xs[batch];
    // The limit is tested only between arguments. One pass can add three single failures and five
    // from the array, so the count may end above 10.
    for (std::uint64_t i = 0; i < TRIG_MPFR_SAMPLE && failures < 10; ++i) {
        const double x = SampleArgument(random, i);
        xs[i % batch] = x;
        const double got[3] = {correctly_rounded::Sin(x), correctly_rounded::Cos(x), correctly_rounded::Tan(x)};
        for (int f = 0; f < 3; ++f) {
            const double expected = Rounded(f, x);
            if (!Same(got[f], expected)) {
                ADD_FAILURE() << Describe(names[f], x, got[f], expected);
                ++failures;
            }
        }
        // The array form runs once its slots are refilled, first at i = 4. Five slots against six
        // kinds shift the mix: the first batch holds kinds 0 to 4, the next 5, 0, 1, 2, 3.
        if (i % batch == batch - 1) {
            double sines[batch];
            double cosines[batch];
            correctly_rounded::SinCos(xs, batch, sines, cosines);
            for (int j = 0; j < batch; ++j) {
                if (!Same(sines[j], Rounded(0, xs[j])) || !Same(cosines[j], Rounded(1, xs[j]))) {
                    ADD_FAILURE() << Describe("SinCos of an array", xs[j], sines[j], Rounded(0, xs[j]));
                    ++failures;
                }
            }
        }
    }
}

TEST_F(Mpfr, TheFastStageStaysWithinItsBound)
{
    seeded::Stream random(77);
    double worst[3] = {0.0, 0.0, 0.0};
    for (std::uint64_t i = 0; i < TRIG_MPFR_SAMPLE / 4; ++i) {
        const double x = SampleArgument(random, i);
        // Smaller arguments, zeros and subnormals included, are not measured, so this test says
        // nothing about the fast stage there.
        if (std::fabs(x) < 0x1p-27) {
            continue;
        }
        const correctly_rounded::detail::SineCosine sc = correctly_rounded::detail::FastSinCos(x);
        const Approximation approximations[3] = {sc.sine, sc.cosine, correctly_rounded::detail::FastTan(x)};
        for (int f = 0; f < 3; ++f) {
            const double ratio = ErrorOverBound(f, x, approximations[f]);
            // The first violation ends the test, before the check on the worst ratios. A NaN ratio
            // fails as well, since it compares false.
            ASSERT_LE(ratio, 1.0) << names[f] << "(" << std::hexfloat << x << ")";
            worst[f] = std::max(worst[f], ratio);
        }
    }
    // A bound far above every error would send needless work to the accurate stage.
    for (int f = 0; f < 3; ++f) {
        // A worst ratio of 0.04 would fail here: the bound would be 25 times the largest error
        // seen.
        EXPECT_GT(worst[f], 0.05) << names[f];
    }
}

TEST_F(Mpfr, TheAccurateStageAloneIsRight)
{
    seeded::Stream random(4242);
    int failures = 0;
    for (std::uint64_t i = 0; i < TRIG_MPFR_SAMPLE / 20 && failures < 10; ++i) {
        const double x = SampleArgument(random, i);
        for (int f = 0; f < 3; ++f) {
            // Calling this stage directly also tests it on arguments that the fast stage could
            // settle by itself.
            const double got = correctly_rounded::detail::Accurate(functions[f], x);
            const double expected = Rounded(f, x);
            if (!Same(got, expected)) {
                ADD_FAILURE() << Describe(names[f], x, got, expected);
                ++failures;
            }
        }
    }
}

// The checked-in table of the portable suite is what MPFR says.
TEST_F(Mpfr, TheCheckedInTableAgrees)
{
    // The expected values are computed afresh for every row, and a mismatch does not stop the
    // loop, so one run reports all rows that disagree.
    for (const trig_reference::TableCase& c : trig_reference::cases) {
        EXPECT_TRUE(Same(c.sine, Rounded(0, c.x))) << Describe("sin", c.x, c.sine, Rounded(0, c.x));
        EXPECT_TRUE(Same(c.cosine, Rounded(1, c.x))) << Describe("cos", c.x, c.cosine, Rounded(1, c.x));
        EXPECT_TRUE(Same(c.tangent, Rounded(2, c.x))) << Describe("tan", c.x, c.tangent, Rounded(2, c.x));
    }
}

}  // namespace
