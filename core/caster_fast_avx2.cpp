// The fast cast's painter with AVX2: one frame row of eight columns per step.
//
// Only the function below is compiled for AVX2 (through a target attribute, so that the
// rest of the program keeps the baseline instruction set), and it only runs when the
// processor reports AVX2.

#include "core/caster_fast_internal.h"

#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))

#include <immintrin.h>

namespace fastcast {
namespace {

constexpr int lanes = 8;

__attribute__((target("avx2"))) inline __m256i Load(const void* words)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(words));
}

__attribute__((target("avx2"))) void PaintSlicesAvx2(const Slices& slices, const CellFrame& templateFrame,
                                                     CellFrame& frame)
{
    const __m256i wall = _mm256_set1_epi32(cellWall);
    for (int i = 0; i < frameColumns; i += lanes) {
        const __m256i first = Load(&slices.first[i]);
        const __m256i lastRow = Load(&slices.lastRow[i]);
        const __m256i topRow = Load(&slices.topRow[i]);
        const __m256d scaledLow = _mm256_loadu_pd(&slices.scaled[i]);
        const __m256d scaledHigh = _mm256_loadu_pd(&slices.scaled[i + 4]);
        const __m256i emptyRows = Load(&slices.emptyPatternRows[i]);
        for (int half = 0; half < 2; ++half) {
            __m256i stipple = Load(&slices.stippleRows[half][i]);
            __m256i painted = Load(&slices.paintedRows[half][i]);
            for (int j = half * 32; j < half * 32 + 32; ++j) {
                const __m256i row = _mm256_set1_epi32(j);
                // Pattern row of every lane, exactly as the scalar formula: the int-to-double
                // conversion is exact and the multiplication is one IEEE product.
                const __m256i inSlice = _mm256_sub_epi32(row, topRow);
                const __m128i patternLow = _mm256_cvttpd_epi32(
                    _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(inSlice)), scaledLow));
                const __m128i patternHigh = _mm256_cvttpd_epi32(
                    _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(inSlice, 1)), scaledHigh));
                const __m256i patternRow = _mm256_set_m128i(patternHigh, patternLow);
                // Sign bits: set where the cell keeps the template. Outside first..lastRow
                // one of the differences is negative; rows outside the slice may give any
                // pattern row, and a shift by 32 or more gives 0.
                const __m256i outside = _mm256_or_si256(_mm256_sub_epi32(row, first), _mm256_sub_epi32(lastRow, row));
                __m256i keep = _mm256_or_si256(_mm256_or_si256(outside, _mm256_sllv_epi32(emptyRows, patternRow)), stipple);
                keep = _mm256_andnot_si256(painted, keep);
                std::int32_t* cells = &frame[static_cast<std::size_t>(j) * frameColumns + i];
                const __m256i original = Load(&templateFrame[static_cast<std::size_t>(j) * frameColumns + i]);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells),
                                    _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(wall),
                                                                         _mm256_castsi256_ps(original),
                                                                         _mm256_castsi256_ps(keep))));
                stipple = _mm256_slli_epi32(stipple, 1);
                painted = _mm256_slli_epi32(painted, 1);
            }
        }
    }
    const std::size_t panelStart = static_cast<std::size_t>(viewMaskRows) * frameColumns;
    std::memcpy(&frame[panelStart], &templateFrame[panelStart], (frameCells - panelStart) * sizeof(std::int32_t));
}

}  // namespace

PaintSlices Avx2PaintSlices()
{
    return PaintSlicesAvx2;
}

}  // namespace fastcast

#else

namespace fastcast {

PaintSlices Avx2PaintSlices()
{
    return nullptr;
}

}  // namespace fastcast

#endif
