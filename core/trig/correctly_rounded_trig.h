#pragma once

// sin, cos and tan of our own, rounded correctly: each returns the double nearest to the
// exact value of the function at its argument (the argument taken as the exact rational
// number it is, however large). The C runtimes round some results the other way in the
// last bit (glibc, msvcrt and musl each for different arguments), and a cell that sits on
// a boundary then changes; with these the cast is the same on every system.
//
// Only IEEE 754 basic operations are used (no fused multiply-add, no x87), so the results
// depend on nothing but the argument. NaN and infinite arguments give NaN; the sign of a
// zero argument is kept by Sin and Tan.

namespace correctly_rounded {

double Sin(double x);
double Cos(double x);
double Tan(double x);

// Sin(x) and Cos(x) from one argument reduction.
void SinCos(double x, double& sine, double& cosine);

// SinCos of each of x[0 .. count - 1], two at a time where the processor allows: the same
// results, faster.
void SinCos(const double* x, int count, double* sine, double* cosine);

}  // namespace correctly_rounded
