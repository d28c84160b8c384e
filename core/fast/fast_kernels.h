#pragma once

// The vector kernels of the fast paths, one set per instruction set, all from the same
// source (draw_fast_vector.h, caster_fast_vector.h) compiled at each vector width by
// fast_path_sse2.cpp (SSE2, and SIMD128 in WebAssembly), fast_path_avx2.cpp and
// fast_path_avx512.cpp. Nothing outside the
// fast paths includes this header.

#include "core/fast/caster_fast_internal.h"
#include "core/fast/draw_fast_internal.h"

struct VectorKernels {
    fastdraw::BandKernels draw;
    fastcast::PaintSlices paint;
    fastcast::CastRays cast;  // null where the rays walk faster one at a time
};

// Each is null when this build has no kernels for that instruction set (another target,
// another compiler); the kernels may only run on a processor that has the instructions
// (see fast_path.h).
const VectorKernels* Sse2Kernels();
const VectorKernels* Simd128Kernels();
const VectorKernels* Avx2Kernels();
const VectorKernels* Avx512Kernels();

// The kernels of the path in use; null for the portable path.
const VectorKernels* ActiveVectorKernels();
