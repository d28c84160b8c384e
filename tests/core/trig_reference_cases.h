#pragma once
// The checked-in hard cases of the core's sine, cosine and tangent, as MPFR rounds them
// (trig_reference_cases.inc, written by mpfr/trig_reference_cases_generator.cpp): the
// portable suite checks the core against them, the MPFR suite checks them against MPFR.

namespace trig_reference {

struct TableCase {
    double x;
    double sine;
    double cosine;
    double tangent;
    const char* why;
};

inline constexpr TableCase cases[] = {
#include "tests/core/trig_reference_cases.inc"
};

}  // namespace trig_reference
