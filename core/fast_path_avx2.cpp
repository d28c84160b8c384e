// The fast paths' vector kernels at 32 bytes, for AVX2. This file alone is compiled with
// AVX2 (see CMakeLists.txt), and its kernels only run when the processor reports it.

// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include "core/fast_kernels.h"

#if defined(__AVX2__)

#include "core/caster_fast_vector.h"
#include "core/draw_fast_vector.h"
#include "core/ray_walk_lanes.h"

namespace {
constexpr VectorKernels kernels{fastdraw::VectorDraw<32>::kernels, fastcast::VectorPaint<32>::Paint,
                                 fastcast::VectorRays<32>::Cast};
}  // namespace

const VectorKernels* Avx2Kernels()
{
    return &kernels;
}

#else

const VectorKernels* Avx2Kernels()
{
    return nullptr;
}

#endif
