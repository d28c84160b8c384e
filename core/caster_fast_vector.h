#pragma once

// The fast cast's painter, written once over vectors of `Bytes` bytes and compiled at
// each width by the fast_path_<instruction set>.cpp files (see vector_lanes.h for why
// everything here has internal linkage): one frame row of `lanes` neighbouring columns
// per step.

#include <cstddef>
#include <cstdint>

#include "core/caster_fast_internal.h"
#include "core/vector_lanes.h"

namespace fastcast {
namespace {

template <int Bytes>
struct VectorPaint {
    using Vectors = lanes::Vectors<Bytes>;
    using U32 = typename Vectors::U32;
    using I32 = typename Vectors::I32;
    using F64 = typename Vectors::F64;
    static constexpr int lanes = Vectors::words;
    static constexpr int doubles = Vectors::doubles;
    static_assert(frameColumns % lanes == 0, "a frame row of whole vectors");

    static void Paint(const Slices& slices, const std::int32_t* templateCells, std::int32_t* cells)
    {
        const I32 wall = lanes::Splat<I32>(std::int32_t{cellWall});
        for (int i = 0; i < frameColumns; i += lanes) {
            const I32 first = lanes::Load<I32>(&slices.first[i]);
            const I32 lastRow = lanes::Load<I32>(&slices.lastRow[i]);
            const U32 emptyRows = lanes::Load<U32>(&slices.emptyPatternRows[i]);
            const F64 scaledLow = lanes::Load<F64>(&slices.scaled[i]);
            const F64 scaledHigh = lanes::Load<F64>(&slices.scaled[i + doubles]);
            // Row j's place in the slice, j - topRow: whole numbers far below 2^53, so
            // adding 1 per row keeps them exact.
            F64 sliceRowLow = lanes::Load<F64>(&slices.sliceRowAtZero[i]);
            F64 sliceRowHigh = lanes::Load<F64>(&slices.sliceRowAtZero[i + doubles]);
            I32 row{};
            for (int half = 0; half < 2; ++half) {
                U32 stipple = lanes::Load<U32>(&slices.stippleRows[half][i]);
                U32 painted = lanes::Load<U32>(&slices.paintedRows[half][i]);
                for (int j = half * 32; j < half * 32 + 32; ++j) {
                    // The pattern row of every lane, exactly as the scalar formula: one IEEE
                    // product, truncated.
                    const I32 patternRow =
                        lanes::TruncateToInt32<Bytes>(sliceRowLow * scaledLow, sliceRowHigh * scaledHigh);
                    // Top bits: set where the cell keeps the template. Outside first..lastRow
                    // one of the differences is negative; rows outside the slice may give
                    // any pattern row, and so any bit.
                    const I32 outside = (row - first) | (lastRow - row);
                    const I32 keep = (outside | lanes::BitToTop<Bytes>(emptyRows, patternRow) |
                                      reinterpret_cast<I32>(stipple)) &
                                     ~reinterpret_cast<I32>(painted);
                    const std::size_t at = static_cast<std::size_t>(j) * frameColumns + i;
                    lanes::Store(cells + at,
                                 lanes::SelectByTop<Bytes>(keep, lanes::Load<I32>(templateCells + at), wall));
                    sliceRowLow += 1.0;
                    sliceRowHigh += 1.0;
                    row += 1;
                    stipple <<= 1;
                    painted <<= 1;
                }
            }
        }
        const std::size_t panelStart = static_cast<std::size_t>(viewMaskRows) * frameColumns;
        __builtin_memcpy(cells + panelStart, templateCells + panelStart, (frameCells - panelStart) * sizeof(std::int32_t));
    }
};

}  // namespace
}  // namespace fastcast
