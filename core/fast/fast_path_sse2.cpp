// The fast paths' vector kernels at 16 bytes. This file is compiled for the target's
// baseline: on x86 that is SSE2 (x86-64 always has it, and the 32-bit Windows build is
// compiled for it); the same source compiles for WebAssembly's SIMD128.

// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include "core/fast/fast_kernels.h"

#if defined(__SSE2__) || defined(__wasm_simd128__)

#include "core/fast/caster_fast_vector.h"
#include "core/fast/draw_fast_vector.h"
#include "core/fast/ray_walk_lanes.h"

namespace {
#if defined(__SSE2__)
// SSE2 has no blend, no shift by a count per lane and no rounding instruction, so its rays
// walk faster one at a time than two to a vector: the scalar walk, then the vector painter.
constexpr VectorKernels kernels{fastdraw::VectorDraw<16>::kernels, fastcast::VectorPaint<16>::Paint, nullptr};
#else
constexpr VectorKernels kernels{fastdraw::VectorDraw<16>::kernels, fastcast::VectorPaint<16>::Paint,
                                 fastcast::VectorRays<16>::Cast};
#endif
}  // namespace

const VectorKernels* Sse2Kernels()
{
#if defined(__SSE2__)
    return &kernels;
#else
    return nullptr;
#endif
}

const VectorKernels* Simd128Kernels()
{
#if defined(__wasm_simd128__)
    return &kernels;
#else
    return nullptr;
#endif
}

#else

const VectorKernels* Sse2Kernels()
{
    return nullptr;
}

const VectorKernels* Simd128Kernels()
{
    return nullptr;
}

#endif
