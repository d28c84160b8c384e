#pragma once

// The two stages behind correctly_rounded::Sin, Cos and Tan, open to the tests so that
// each can be checked on its own: the fast stage's error bound against the exact value,
// the accurate stage against a reference wherever the fast one would have answered.

namespace correctly_rounded::detail {

// The fast stage's result: the exact value lies within `bound` of hi + lo.
struct Approximation {
    double hi;
    double lo;
    double bound;
};

struct SineCosine {
    Approximation sine;
    Approximation cosine;
};

// For finite x with 2^-27 <= |x|: double-double values of sin x and cos x (tan x) with a
// rigorous bound on their error.
SineCosine FastSinCos(double x);
Approximation FastTan(double x);

// Ziv's rounding test: true, with the nearest double in `rounded`, when every value within
// the bound of the approximation rounds to the same double.
bool RoundsSurely(const Approximation& value, double& rounded);

enum class Function { sine, cosine, tangent };

// The accurate stage alone: fixed-point arithmetic on multi-word integers, exact argument
// reduction, precision raised until the rounding is settled. Any finite x.
double Accurate(Function function, double x);

}  // namespace correctly_rounded::detail
