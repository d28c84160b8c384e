// Writes tests/core/trig_reference_cases.inc: arguments on which sin, cos and tan are hard
// to get right, each with the three results rounded to nearest by MPFR. Run by hand when
// the table should change (it is not part of the test run):
//
//   build/bin/trig-reference-cases-generator [searched arguments] > tests/core/trig_reference_cases.inc
//
// The cases:
// - the doubles nearest to multiples of pi/2: for every binade, the best approximations
//   from the continued fraction of 2^(E-52) * 2/pi (the reduction's worst cancellations),
//   and the neighbours of k pi/2 for small k;
// - tiny arguments, where sin x = x - x^3/6 + ..., tan x = x + x^3/3 + ... and
//   cos x = 1 - x^2/2 + ... run slowly across the midpoints between doubles: the doubles
//   nearest to each crossing are within about 2^-50 of an ulp of a midpoint;
// - the hardest of a seeded search over ordinary arguments (those the fast stage cannot
//   round, ranked by their distance to a midpoint);
// - edges: zeros, subnormals, the limits of the reduction methods, huge arguments, and the
//   program's own angle constants.

#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/trig/correctly_rounded_trig_internal.h"
#include "tests/core/poses.h"

namespace {

using correctly_rounded::detail::Approximation;

// Correctly rounded sin, cos or tan (0, 1, 2) of x, subnormal results included.
double Rounded(int function, double x)
{
    mpfr_t a;
    mpfr_t r;
    mpfr_init2(a, 53);
    mpfr_init2(r, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    int inexact = function == 0 ? mpfr_sin(r, a, MPFR_RNDN) : function == 1 ? mpfr_cos(r, a, MPFR_RNDN)
                                                                           : mpfr_tan(r, a, MPFR_RNDN);
    mpfr_subnormalize(r, inexact, MPFR_RNDN);
    const double result = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(a);
    mpfr_clear(r);
    return result;
}

// How close f(x) comes to a midpoint between doubles, in ulps of the result: 0.5 when it
// lies on a double, near 0 when it is hard to round.
double MidpointDistance(int function, double x)
{
    mpfr_t a;
    mpfr_t r;
    mpfr_init2(a, 53);
    mpfr_init2(r, 400);
    mpfr_set_d(a, x, MPFR_RNDN);
    if (function == 0) {
        mpfr_sin(r, a, MPFR_RNDN);
    } else if (function == 1) {
        mpfr_cos(r, a, MPFR_RNDN);
    } else {
        mpfr_tan(r, a, MPFR_RNDN);
    }
    mpfr_abs(r, r, MPFR_RNDN);
    // r / ulp(rounded r), fractional part compared with 1/2.
    const double rounded = std::fabs(Rounded(function, x));
    if (rounded == 0.0) {
        mpfr_clear(a);
        mpfr_clear(r);
        return 0.5;
    }
    int exponent = 0;
    std::frexp(rounded, &exponent);
    const int ulpExponent = std::max(exponent - 53, -1074);
    mpfr_mul_2si(r, r, -ulpExponent, MPFR_RNDN);
    mpfr_t whole;
    mpfr_init2(whole, 400);
    mpfr_floor(whole, r);
    mpfr_sub(r, r, whole, MPFR_RNDN);  // fraction in [0, 1)
    mpfr_sub_d(r, r, 0.5, MPFR_RNDN);
    const double distance = std::fabs(mpfr_get_d(r, MPFR_RNDN));
    mpfr_clear(whole);
    mpfr_clear(a);
    mpfr_clear(r);
    return distance;
}

double Hardest(double x)
{
    double best = 0.5;
    for (int function = 0; function < 3; ++function) {
        best = std::min(best, MidpointDistance(function, x));
    }
    return best;
}

struct Case {
    double x;
    std::string why;
};

// For x in [2^E, 2^(E+1)): the doubles m 2^(E-52), m in [2^52, 2^53), whose m alpha
// (alpha = 2^(E-52) * 2/pi modulo 1) lies nearest to an integer, from the last convergents
// of alpha's continued fraction below 2^53 and their small multiples.
std::vector<std::pair<double, double>> NearQuarterTurns(int binade)
{
    const int precision = std::max(0, binade) + 400;
    mpfr_t alpha;
    mpfr_t value;
    mpfr_t whole;
    mpfr_inits2(precision, alpha, value, whole, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(alpha, MPFR_RNDN);
    mpfr_ui_div(alpha, 2, alpha, MPFR_RNDN);
    mpfr_mul_2si(alpha, alpha, binade - 52, MPFR_RNDN);
    mpfr_frac(alpha, alpha, MPFR_RNDN);

    // Convergent denominators q_k of alpha's continued fraction.
    std::vector<double> denominators;
    mpfr_set(value, alpha, MPFR_RNDN);
    double previous = 0.0;  // q_{-2} = 1, q_{-1} = 0 in the usual recursion, shifted
    double current = 1.0;
    for (int step = 0; step < 200; ++step) {
        if (mpfr_zero_p(value)) {
            break;
        }
        mpfr_ui_div(value, 1, value, MPFR_RNDN);
        mpfr_floor(whole, value);
        const double partial = mpfr_get_d(whole, MPFR_RNDN);
        mpfr_sub(value, value, whole, MPFR_RNDN);
        const double next = partial * current + previous;
        if (!(next < 0x1p53)) {
            break;
        }
        previous = current;
        current = next;
        denominators.push_back(current);
    }

    std::vector<std::pair<double, double>> found;  // (distance to the nearest integer, x)
    const std::size_t first = denominators.size() > 4 ? denominators.size() - 4 : 0;
    for (std::size_t i = first; i < denominators.size(); ++i) {
        const double q = denominators[i];
        for (double multiple = std::ceil(0x1p52 / q); multiple * q < 0x1p53 && multiple <= 64.0; multiple += 1.0) {
            const double m = multiple * q;
            mpfr_mul_d(value, alpha, m, MPFR_RNDN);
            mpfr_frac(value, value, MPFR_RNDN);
            if (mpfr_cmp_d(value, 0.5) > 0) {
                mpfr_ui_sub(value, 1, value, MPFR_RNDN);
            }
            const double distance = mpfr_get_d(value, MPFR_RNDN);
            found.emplace_back(distance, std::ldexp(m, binade - 52));
        }
    }
    mpfr_clears(alpha, value, whole, static_cast<mpfr_ptr>(nullptr));
    std::sort(found.begin(), found.end());
    return found;
}

// The doubles nearest to the x where g(x) = target, g increasing near the root, found by
// bisection in MPFR between low and high; g(x) is sin x - x, tan x - x or 1 - cos x.
double Root(int which, double target, double low, double high)
{
    mpfr_t x;
    mpfr_t g;
    mpfr_inits2(300, x, g, static_cast<mpfr_ptr>(nullptr));
    mpfr_t lo;
    mpfr_t hi;
    mpfr_inits2(300, lo, hi, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(lo, low, MPFR_RNDN);
    mpfr_set_d(hi, high, MPFR_RNDN);
    for (int step = 0; step < 200; ++step) {
        mpfr_add(x, lo, hi, MPFR_RNDN);
        mpfr_div_2ui(x, x, 1, MPFR_RNDN);
        if (which == 0) {
            mpfr_sin(g, x, MPFR_RNDN);
            mpfr_sub(g, x, g, MPFR_RNDN);  // x - sin x, increasing
        } else if (which == 2) {
            mpfr_tan(g, x, MPFR_RNDN);
            mpfr_sub(g, g, x, MPFR_RNDN);  // tan x - x, increasing
        } else {
            mpfr_cos(g, x, MPFR_RNDN);
            mpfr_ui_sub(g, 1, g, MPFR_RNDN);  // 1 - cos x, increasing
        }
        if (mpfr_cmp_d(g, target) < 0) {
            mpfr_set(lo, x, MPFR_RNDN);
        } else {
            mpfr_set(hi, x, MPFR_RNDN);
        }
    }
    const double root = mpfr_get_d(lo, MPFR_RNDN);
    mpfr_clears(x, g, lo, hi, static_cast<mpfr_ptr>(nullptr));
    return root;
}

void AddTinyCrossings(std::vector<Case>& cases)
{
    // sin: x - sin x = (t + 1/2) ulp(x); tan: tan x - x = (t + 1/2) ulp(x), both within the
    // binade [2^E, 2^(E+1)); cos: 1 - cos x = (t + 1/2) 2^-53.
    for (const int which : {0, 2}) {
        for (int binade = -27; binade <= -20; ++binade) {
            const double low = std::ldexp(1.0, binade);
            const double high = std::ldexp(1.0, binade + 1);
            const double ulp = std::ldexp(1.0, binade - 52);
            const double gLow = which == 0 ? low * low * low / 6.0 : low * low * low / 3.0;
            const double gHigh = which == 0 ? high * high * high / 6.0 : high * high * high / 3.0;
            const double tFirst = std::max(0.0, std::ceil(gLow / ulp - 0.5));
            const double tLast = std::floor(gHigh / ulp - 0.5);
            int added = 0;
            for (double t = tFirst; t <= tLast && added < 3; t += std::max(1.0, std::floor((tLast - tFirst) / 3.0))) {
                const double root = Root(which, (t + 0.5) * ulp, low, high);
                for (double candidate = std::nextafter(root, 0.0); candidate <= std::nextafter(root, 1.0);
                     candidate = std::nextafter(candidate, 1.0)) {
                    if (candidate >= low && candidate < high && MidpointDistance(which, candidate) < 1e-9) {
                        cases.push_back({candidate, which == 0 ? "tiny: sin x crosses a midpoint below x"
                                                               : "tiny: tan x crosses a midpoint above x"});
                        ++added;
                    }
                }
            }
        }
    }
    for (const double t : {0.0, 1.0, 2.0, 5.0, 100.0, 12345.0, 1e6, 3e9}) {
        const double target = (t + 0.5) * 0x1p-53;
        const double guess = std::sqrt(2.0 * target);
        const double root = Root(1, target, guess * 0.5, guess * 2.0);
        for (double candidate = std::nextafter(root, 0.0); candidate <= std::nextafter(root, 1.0);
             candidate = std::nextafter(candidate, 1.0)) {
            if (MidpointDistance(1, candidate) < 1e-6) {
                cases.push_back({candidate, "tiny: cos x crosses a midpoint below 1"});
            }
        }
    }
}

// A seeded search over ordinary arguments: the ones the fast stage leaves undecided are
// the nearest to midpoints; the hardest few of each function are kept.
void AddSearched(std::vector<Case>& cases, std::uint64_t count)
{
    seeded::Stream random(0x7E57C0DEull);
    std::vector<std::pair<double, double>> undecided[3];
    for (std::uint64_t i = 0; i < count; ++i) {
        double x = 0.0;
        switch (i % 4) {
        case 0: x = random.Between(-20.0, 20.0); break;
        case 1: x = random.Between(-1e6, 1e6); break;
        case 2: x = std::ldexp(random.Between(1.0, 2.0), random.Below(80) - 27); break;
        default: {
            std::uint64_t bits = random.Next();
            std::memcpy(&x, &bits, sizeof x);
            if (!std::isfinite(x) || std::fabs(x) < 0x1p-27) {
                continue;
            }
        }
        }
        const correctly_rounded::detail::SineCosine sc = correctly_rounded::detail::FastSinCos(x);
        const Approximation approximations[3] = {sc.sine, sc.cosine, correctly_rounded::detail::FastTan(x)};
        for (int function = 0; function < 3; ++function) {
            double rounded = 0.0;
            if (!correctly_rounded::detail::RoundsSurely(approximations[function], rounded)) {
                undecided[function].emplace_back(MidpointDistance(function, x), x);
            }
        }
    }
    const char* names[3] = {"searched: sin near a midpoint", "searched: cos near a midpoint",
                            "searched: tan near a midpoint"};
    for (int function = 0; function < 3; ++function) {
        std::sort(undecided[function].begin(), undecided[function].end());
        for (std::size_t i = 0; i < undecided[function].size() && i < 12; ++i) {
            cases.push_back({undecided[function][i].second, names[function]});
        }
    }
}

void AddEdges(std::vector<Case>& cases)
{
    const char* edge = "edge";
    for (const double x : {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1.8p-1070, DBL_MIN, -DBL_MIN, 0x1.fffffffffffffp-1023,
                           0x1p-27, std::nextafter(0x1p-27, 0.0), std::nextafter(0x1p-27, 1.0), 0x1p-26, 0x1p-20,
                           0x1p17, std::nextafter(0x1p17, 0.0), std::nextafter(0x1p17, 1e9), -0x1p17, 0x1p26,
                           0x1p52, 0x1p53, 0x1p63, 1e22, -1e22, 1e100, 1e200, 1e300, -1e300, 0x1p1023, DBL_MAX,
                           -DBL_MAX, 1.0, -1.0, 0.5, 2.0, 10.0, 100.0, 1000.0, 1e6}) {
        cases.push_back({x, edge});
    }
    // The program's angle constants, from its eight-decimal pi.
    const double pi = 3.14159265;
    const double degree = pi * 0.005555555555555556;
    const double halfFov = degree * 30.0;
    for (const double x : {pi, pi * 0.5, pi * 1.5, degree, degree * 5.0, halfFov, -halfFov, halfFov * 0.015625}) {
        cases.push_back({x, "the program's angle constants"});
    }
    // The doubles beside k pi/2 for small k, where the reduction cancels most.
    mpfr_t value;
    mpfr_init2(value, 200);
    for (int k = 1; k <= 64; ++k) {
        mpfr_const_pi(value, MPFR_RNDN);
        mpfr_mul_si(value, value, k, MPFR_RNDN);
        mpfr_div_2ui(value, value, 1, MPFR_RNDN);
        const double nearest = mpfr_get_d(value, MPFR_RNDN);
        cases.push_back({nearest, "nearest to k pi/2, small k"});
        if (k <= 8) {
            cases.push_back({std::nextafter(nearest, 0.0), "beside k pi/2, small k"});
            cases.push_back({std::nextafter(nearest, 1e9), "beside k pi/2, small k"});
        }
    }
    mpfr_clear(value);
}

}  // namespace

int main(int argc, char** argv)
{
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    const std::uint64_t searched = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 20000000;

    std::vector<Case> cases;
    AddEdges(cases);

    // Per binade the best approximation of a quarter turn; overall the 40 closest.
    std::vector<std::pair<double, double>> quarterTurns;
    for (int binade = 0; binade <= 1023; ++binade) {
        const std::vector<std::pair<double, double>> found = NearQuarterTurns(binade);
        if (!found.empty()) {
            quarterTurns.push_back(found.front());
            if (binade % 32 == 0 || binade < 24) {
                cases.push_back({found.front().second, "near a multiple of pi/2, one per binade"});
            }
        }
    }
    std::sort(quarterTurns.begin(), quarterTurns.end());
    for (std::size_t i = 0; i < 40 && i < quarterTurns.size(); ++i) {
        cases.push_back({quarterTurns[i].second, "among the closest doubles to a multiple of pi/2"});
    }

    AddTinyCrossings(cases);
    AddSearched(cases, searched);

    // One line per argument, in the order found; repeats dropped.
    std::map<std::uint64_t, bool> seen;
    std::printf("// Generated by tests/core/mpfr/trig_reference_cases_generator.cpp with MPFR %s; do not edit.\n",
                mpfr_get_version());
    std::printf("// {x, sin x, cos x, tan x, why}, each result the double nearest to the exact value;\n");
    std::printf("// hardness: how near the hardest of the three comes to a midpoint, in ulps.\n");
    for (const Case& c : cases) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &c.x, sizeof bits);
        if (seen[bits]) {
            continue;
        }
        seen[bits] = true;
        std::printf("{%a, %a, %a, %a, \"%s\"},  // hardness %.3g\n", c.x, Rounded(0, c.x), Rounded(1, c.x),
                    Rounded(2, c.x), c.why.c_str(), Hardest(c.x));
    }
    return 0;
}
