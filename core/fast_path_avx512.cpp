// The fast paths' vector kernels at 64 bytes, for AVX-512 (the foundation with the byte
// and word, doubleword and quadword, and vector-length extensions). This file alone is
// compiled with them (see CMakeLists.txt), and its kernels only run when the processor
// reports all four.

// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include "core/fast_kernels.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && defined(__AVX512VL__)

#include "core/caster_fast_vector.h"
#include "core/draw_fast_vector.h"
#include "core/ray_walk_lanes.h"

namespace {
constexpr VectorKernels kernels{fastdraw::VectorDraw<64>::kernels, fastcast::VectorPaint<64>::Paint,
                                 fastcast::VectorRays<64>::Cast};
}  // namespace

const VectorKernels* Avx512Kernels()
{
    return &kernels;
}

#else

const VectorKernels* Avx512Kernels()
{
    return nullptr;
}

#endif
