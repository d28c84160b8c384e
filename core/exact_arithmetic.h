#pragma once

// The core's arithmetic is exact to its written order of operations: every product and
// every sum of a double rounds once, where it is written, in IEEE 754 double precision.
// The correctly rounded trigonometry depends on it (its error-free sums and products are
// wrong otherwise), and so does every cell of a frame. Our own build asks for it with its
// flags; this header makes it hold whatever flags a file of the core is compiled with: what
// the compiler lets a source file force is forced here, and what it does not stops the
// build. It comes before anything else in each file, so that every function the file
// defines, those of the headers it includes too, is compiled the same way.

#include <cfloat>

#if defined(__FAST_MATH__)
// (Linking with -ffast-math or -funsafe-math-optimizations also sets the processor to
// flush tiny values to zero, for the whole program: that is the program's choice, and no
// file of it can undo it.)
#error "the ray-casting core cannot be built with -ffast-math (or -Ofast): it must round as written"
#endif

#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the ray-casting core cannot be built with -ffinite-math-only: it meets infinities and NaNs"
#endif

// GCC's -fsingle-precision-constant would make every unsuffixed constant a float.
static_assert(1.0000000001 != 1.0,
              "the ray-casting core cannot be built with -fsingle-precision-constant: its constants are doubles");

// x87 arithmetic rounds to 64 bits of precision in its registers and to 53 only when it
// stores to memory, so a result depends on where the compiler spilled. Nothing in a source
// file can move the arithmetic to SSE2 registers without changing what the program needs
// of the processor.
#if (defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0) || (defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0)
#error "the ray-casting core needs doubles evaluated as doubles, not in x87 extended precision: -msse2 -mfpmath=sse"
#endif
#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2_MATH__)
#error "the ray-casting core needs SSE2 arithmetic on x86, not the x87 unit: -msse2 -mfpmath=sse"
#endif

#if defined(__clang__)
#if !defined(__wasm__)
// No reassociation, no reciprocals, signed zeros kept: what -funsafe-math-optimizations and
// its parts would otherwise allow. Clang has this pragma for some targets only (WebAssembly
// is not one of them), and it sets the contraction to its precise default, so it comes
// before the pragma that turns contraction off.
#pragma float_control(precise, on)
#endif
// A fused multiply-add rounds once where the written formula rounds twice. Clang contracts
// within an expression by default; this turns that off (and -ffp-contract=on with it).
// Clang's -ffp-contract=fast alone disregards every pragma and defines nothing a file could
// test, so that one flag is neither undone nor refused here.
#pragma STDC FP_CONTRACT OFF
// No reassociation where the pragma above is missing: -fassociative-math would otherwise
// fold the error terms of exact sums to zero.
#pragma clang fp reassociate(off)
#elif defined(__GNUC__)
// GCC contracts across statements by default (-ffp-contract=fast) and ignores the standard
// pragma; its optimize pragma sets the contraction, and undoes the unsafe-maths flags that
// come without -ffast-math, for every function defined after it.
#pragma GCC optimize("fp-contract=off", "no-unsafe-math-optimizations", "no-associative-math", "no-reciprocal-math",   \
                     "signed-zeros", "trapping-math")
#endif
