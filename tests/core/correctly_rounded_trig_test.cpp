// The core's own sin, cos and tan: the double nearest to the exact value for every
// argument. The references work on every target, the Windows build under Wine included:
// a table of hard cases whose results MPFR settled (tests/core/mpfr/ has its generator),
// and a slow exact evaluator of our own (exact_trig_reference.h).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/trig/correctly_rounded_trig.h"
#include "core/trig/correctly_rounded_trig_internal.h"
#include "tests/core/exact_trig_reference.h"
#include "tests/core/frame_helpers.h"
#include "tests/core/poses.h"
#include "tests/core/trig_reference_cases.h"

#ifndef TRIG_SAMPLE_SCALE
#define TRIG_SAMPLE_SCALE 1
#endif

namespace {

using correctly_rounded::detail::Function;

using trig_reference::TableCase;
constexpr const auto& hardCases = trig_reference::cases;

bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Hex(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// Everything the core offers for x against the expected results: the three functions,
// SinCos one at a time and in an array, and the accurate stage on its own.
void ExpectAll(double x, double sine, double cosine, double tangent, const std::string& context)
{
    SCOPED_TRACE(context + ", x = " + Hex(x));
    EXPECT_PRED2(Same, correctly_rounded::Sin(x), sine) << Hex(correctly_rounded::Sin(x)) << " != " << Hex(sine);
    EXPECT_PRED2(Same, correctly_rounded::Cos(x), cosine) << Hex(correctly_rounded::Cos(x)) << " != " << Hex(cosine);
    EXPECT_PRED2(Same, correctly_rounded::Tan(x), tangent) << Hex(correctly_rounded::Tan(x)) << " != " << Hex(tangent);
    double s = 0.0;
    double c = 0.0;
    correctly_rounded::SinCos(x, s, c);
    EXPECT_PRED2(Same, s, sine);
    EXPECT_PRED2(Same, c, cosine);
    const double pair[2] = {x, x};
    double sines[2];
    double cosines[2];
    correctly_rounded::SinCos(pair, 2, sines, cosines);
    EXPECT_PRED2(Same, sines[1], sine);
    EXPECT_PRED2(Same, cosines[1], cosine);
    EXPECT_PRED2(Same, correctly_rounded::detail::Accurate(Function::sine, x), sine);
    EXPECT_PRED2(Same, correctly_rounded::detail::Accurate(Function::cosine, x), cosine);
    EXPECT_PRED2(Same, correctly_rounded::detail::Accurate(Function::tangent, x), tangent);
}

TEST(CorrectlyRoundedTrig, HardCasesOfTheTable)
{
    for (const TableCase& c : hardCases) {
        ExpectAll(c.x, c.sine, c.cosine, c.tangent, c.why);
    }
}

TEST(CorrectlyRoundedTrig, TheExactReferenceAgreesWithTheTable)
{
    for (const TableCase& c : hardCases) {
        const exact_reference::Values values = exact_reference::EvaluateAll(c.x);
        EXPECT_PRED2(Same, values.sine, c.sine) << c.why << ", x = " << Hex(c.x);
        EXPECT_PRED2(Same, values.cosine, c.cosine) << c.why << ", x = " << Hex(c.x);
        EXPECT_PRED2(Same, values.tangent, c.tangent) << c.why << ", x = " << Hex(c.x);
    }
}

TEST(CorrectlyRoundedTrig, TheTableTakesEachFunctionToTheAccurateStage)
{
    // The cases nearest to midpoints are beyond any double-double first stage: the table
    // then proves the second stage on every build.
    int undecided[3] = {0, 0, 0};
    for (const TableCase& c : hardCases) {
        if (!(std::fabs(c.x) >= 0x1p-27 && std::isfinite(c.x))) {
            continue;
        }
        const correctly_rounded::detail::SineCosine sc = correctly_rounded::detail::FastSinCos(c.x);
        const correctly_rounded::detail::Approximation approximations[3] = {
            sc.sine, sc.cosine, correctly_rounded::detail::FastTan(c.x)};
        for (int f = 0; f < 3; ++f) {
            double rounded = 0.0;
            if (!correctly_rounded::detail::RoundsSurely(approximations[f], rounded)) {
                ++undecided[f];
            }
        }
    }
    EXPECT_GE(undecided[0], 10) << "sin";
    EXPECT_GE(undecided[1], 10) << "cos";
    EXPECT_GE(undecided[2], 10) << "tan";
}

TEST(CorrectlyRoundedTrig, NaNInfinitiesZerosAndSubnormals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double x : {nan, -nan, infinity, -infinity}) {
        SCOPED_TRACE(Hex(x));
        EXPECT_TRUE(std::isnan(correctly_rounded::Sin(x)));
        EXPECT_TRUE(std::isnan(correctly_rounded::Cos(x)));
        EXPECT_TRUE(std::isnan(correctly_rounded::Tan(x)));
        double s = 0.0;
        double c = 0.0;
        correctly_rounded::SinCos(x, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c));
        const double xs[3] = {1.0, x, 2.0};
        double sines[3];
        double cosines[3];
        correctly_rounded::SinCos(xs, 3, sines, cosines);
        EXPECT_TRUE(std::isnan(sines[1]) && std::isnan(cosines[1]));
        EXPECT_PRED2(Same, sines[0], correctly_rounded::Sin(1.0));
        EXPECT_PRED2(Same, cosines[2], correctly_rounded::Cos(2.0));
    }
    // Sin and Tan keep the sign of a zero; they return a subnormal argument itself.
    for (const double x : {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1.23456789abcdp-1030, DBL_MIN, -DBL_MIN}) {
        ExpectAll(x, x, 1.0, x, "zero or subnormal");
    }
}

// The headings the arrow keys reach: whole numbers of five-degree turns from 0, made the
// way the Raycaster makes them (its eight-decimal pi, one addition per key), and the ray
// angles of the views there.
TEST(CorrectlyRoundedTrig, HeadingsAndRaysTheArrowKeysReach)
{
    constexpr int presses = 720;  // ten whole turns each way
    std::vector<double> headings;
    for (const int code : {Raycaster::turnLeft, Raycaster::turnRight}) {
        auto world = MakeWorld();
        for (int press = 0; press < presses; ++press) {
            world->Move(code);
            headings.push_back(world->heading);
        }
    }
    auto world = MakeWorld();
    EXPECT_EQ(world->projDist, std::floor(64.0 / exact_reference::Evaluate(exact_reference::Which::tangent, world->halfFov)));

    std::vector<double> angles;
    for (std::size_t h = 0; h < headings.size(); ++h) {
        angles.push_back(headings[h]);
        if (h % (24 * TRIG_SAMPLE_SCALE) == 0) {
            double a = -world->halfFov + headings[h];
            double rel = -world->halfFov;
            for (int column = 0; column < world->columns; ++column) {
                angles.push_back(a);
                if (h == 0) {
                    angles.push_back(rel);
                }
                a = a + world->angleStep;
                rel = rel + world->angleStep;
            }
        }
    }
    std::vector<double> sines(angles.size());
    std::vector<double> cosines(angles.size());
    correctly_rounded::SinCos(angles.data(), static_cast<int>(angles.size()), sines.data(), cosines.data());
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const exact_reference::Values expected = exact_reference::EvaluateAll(angles[i]);
        ASSERT_PRED2(Same, sines[i], expected.sine) << "sin " << Hex(angles[i]);
        ASSERT_PRED2(Same, cosines[i], expected.cosine) << "cos " << Hex(angles[i]);
        ASSERT_PRED2(Same, correctly_rounded::Tan(angles[i]), expected.tangent) << "tan " << Hex(angles[i]);
    }
}

// A seeded sample: ordinary headings, wide ones, every binade, any bit pattern, and the
// doubles a few steps from multiples of pi/2.
double SampleArgument(seeded::Stream& random, std::uint64_t index)
{
    switch (index % 5) {
    case 0: return random.Between(-20.0, 20.0);
    case 1: return random.Between(-1e6, 1e6);
    case 2: return std::ldexp(random.Between(1.0, 2.0), random.Below(140) - 80) * (random.OneIn(2) ? -1.0 : 1.0);
    case 3:
        for (;;) {
            const std::uint64_t bits = random.Next();
            double x = 0.0;
            std::memcpy(&x, &bits, sizeof x);
            if (std::isfinite(x)) {
                return x;
            }
        }
    default: {
        double x = std::round(random.Between(-1e5, 1e5)) * 1.5707963267948966;
        for (int steps = random.Below(4); steps > 0; --steps) {
            x = std::nextafter(x, random.OneIn(2) ? 1e9 : -1e9);
        }
        return x;
    }
    }
}

TEST(CorrectlyRoundedTrig, SeededSampleAgainstTheExactReference)
{
    seeded::Stream random(0x5EED);
    for (int i = 0; i < 5000 / TRIG_SAMPLE_SCALE; ++i) {
        const double x = SampleArgument(random, static_cast<std::uint64_t>(i));
        const exact_reference::Values expected = exact_reference::EvaluateAll(x);
        ASSERT_PRED2(Same, correctly_rounded::Sin(x), expected.sine) << "sin " << Hex(x);
        ASSERT_PRED2(Same, correctly_rounded::Cos(x), expected.cosine) << "cos " << Hex(x);
        ASSERT_PRED2(Same, correctly_rounded::Tan(x), expected.tangent) << "tan " << Hex(x);
    }
}

// The two stages compute apart (a different reduction, different arithmetic): where the
// fast one answers it must say what the accurate one says.
TEST(CorrectlyRoundedTrig, LargeSeededSampleAgainstTheAccurateStage)
{
    seeded::Stream random(0xACC0);
    for (int i = 0; i < 40000 / TRIG_SAMPLE_SCALE; ++i) {
        const double x = SampleArgument(random, static_cast<std::uint64_t>(i));
        ASSERT_PRED2(Same, correctly_rounded::Sin(x), correctly_rounded::detail::Accurate(Function::sine, x))
            << "sin " << Hex(x);
        ASSERT_PRED2(Same, correctly_rounded::Cos(x), correctly_rounded::detail::Accurate(Function::cosine, x))
            << "cos " << Hex(x);
        ASSERT_PRED2(Same, correctly_rounded::Tan(x), correctly_rounded::detail::Accurate(Function::tangent, x))
            << "tan " << Hex(x);
    }
}

TEST(CorrectlyRoundedTrig, ArraysGiveWhatOneAtATimeGives)
{
    // Mixed pairs: both lanes ordinary, one huge, one tiny, one NaN; odd lengths.
    seeded::Stream random(99);
    std::vector<double> xs;
    for (int i = 0; i < 4001; ++i) {
        switch (i % 7) {
        case 0: xs.push_back(1e300 * random.Between(-1.0, 1.0)); break;
        case 1: xs.push_back(0x1p-30 * random.Between(-1.0, 1.0)); break;
        case 2: xs.push_back(i % 5 == 0 ? std::numeric_limits<double>::quiet_NaN() : 0x1p17); break;
        default: xs.push_back(random.Between(-100.0, 100.0)); break;
        }
    }
    for (const int count : {0, 1, 2, 3, 4000, 4001}) {
        std::vector<double> sines(xs.size(), -7.0);
        std::vector<double> cosines(xs.size(), -7.0);
        correctly_rounded::SinCos(xs.data(), count, sines.data(), cosines.data());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (static_cast<int>(i) >= count) {
                ASSERT_EQ(sines[i], -7.0) << "written past the end, count " << count;
                ASSERT_EQ(cosines[i], -7.0) << "written past the end, count " << count;
                continue;
            }
            double s = 0.0;
            double c = 0.0;
            correctly_rounded::SinCos(xs[i], s, c);
            ASSERT_TRUE(Same(sines[i], s) || (std::isnan(sines[i]) && std::isnan(s))) << Hex(xs[i]);
            ASSERT_TRUE(Same(cosines[i], c) || (std::isnan(cosines[i]) && std::isnan(c))) << Hex(xs[i]);
        }
    }
}

}  // namespace
