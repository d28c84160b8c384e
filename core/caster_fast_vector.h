#pragma once

// The fast cast's painter, written once over vectors of `Bytes` bytes and compiled at
// each width by the fast_path_<instruction set>.cpp files (see vector_lanes.h for why
// everything here has internal linkage): `lanes` neighbouring columns of one frame row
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

    // Row-reversed masks (as in Slices) of each column's rows that keep the template
    // whatever the pattern says (outside the slice's rows, or stippled), and the range of
    // rows a chunk of columns has to work out; the other rows are the template's.
    struct RowMasks {
        std::uint32_t keep[2][frameColumns];
        std::int32_t firstRow[frameColumns / lanes];
        std::int32_t lastRow[frameColumns / lanes];
        bool patterned[frameColumns / lanes];  // some column of the chunk has slice rows
    };

    static void MaskRows(const Slices& slices, RowMasks& masks)
    {
        for (int chunk = 0; chunk < frameColumns / lanes; ++chunk) {
            int firstRow = viewMaskRows;
            int lastRow = -1;
            bool patterned = false;
            for (int i = chunk * lanes; i < chunk * lanes + lanes; ++i) {
                const int first = slices.first[i];
                const int last = slices.lastRow[i];
                for (int half = 0; half < 2; ++half) {
                    // Rows a..b of the half (0..31) are the slice's.
                    const int a = first > 32 * half ? first - 32 * half : 0;
                    const int b = last < 32 * half + 31 ? last - 32 * half : 31;
                    const std::uint32_t sliceRows = a <= b ? (0xFFFFFFFFu >> a) & (0xFFFFFFFFu << (31 - b)) : 0u;
                    masks.keep[half][i] = ~sliceRows | slices.stippleRows[half][i];
                    // Painted rows need working out too.
                    if (slices.paintedRows[half][i] != 0) {
                        firstRow = firstRow < 32 * half ? firstRow : 32 * half;
                        lastRow = lastRow > 32 * half + 31 ? lastRow : 32 * half + 31;
                    }
                }
                if (first <= last) {
                    firstRow = firstRow < first ? firstRow : first;
                    lastRow = lastRow > last ? lastRow : last;
                    patterned = true;
                }
            }
            masks.firstRow[chunk] = firstRow;
            masks.lastRow[chunk] = lastRow;
            masks.patterned[chunk] = patterned;
        }
    }

    // Row by row, all the chunks of a row in turn: the frame and the template stream
    // through the cache once, each line of cells written whole (column by column, the
    // two would not stay in the first-level cache together).
    static void Paint(const Slices& slices, const std::int32_t* templateCells, std::int32_t* cells)
    {
        RowMasks masks;
        MaskRows(slices, masks);
        const I32 wall = lanes::Splat<I32>(std::int32_t{cellWall});
        for (int j = 0; j < viewMaskRows; ++j) {
            const int half = j / 32;
            const int shift = j % 32;
            const double row = static_cast<double>(j);
            for (int i = 0; i < frameColumns; i += lanes) {
                const std::size_t at = static_cast<std::size_t>(j) * frameColumns + i;
                const I32 templateRow = lanes::Load<I32>(templateCells + at);
                if (j < masks.firstRow[i / lanes] || j > masks.lastRow[i / lanes]) {
                    lanes::Store(cells + at, templateRow);
                    continue;
                }
                // The pattern row of every lane, exactly as the scalar formula: row j lies
                // j - topRow rows into the slice (whole numbers far below 2^53, so the sum
                // is exact), times 16 / H in one IEEE product, truncated. Rows outside the
                // slice may give any pattern row, and so any bit: their `keep` bit
                // decides. A slice too tall for the formula has only rows painted outright.
                const F64 sliceRowLow = lanes::Load<F64>(&slices.sliceRowAtZero[i]) + row;
                const F64 sliceRowHigh = lanes::Load<F64>(&slices.sliceRowAtZero[i + doubles]) + row;
                const I32 patternRow =
                    lanes::TruncateToInt32<Bytes>(sliceRowLow * lanes::Load<F64>(&slices.scaled[i]),
                                                  sliceRowHigh * lanes::Load<F64>(&slices.scaled[i + doubles]));
                const U32 keep = lanes::Load<U32>(&masks.keep[half][i]) << shift;
                const U32 painted = lanes::Load<U32>(&slices.paintedRows[half][i]) << shift;
                const I32 keepTemplate =
                    (reinterpret_cast<I32>(keep) |
                     lanes::BitToTop<Bytes>(lanes::Load<U32>(&slices.emptyPatternRows[i]), patternRow)) &
                    ~reinterpret_cast<I32>(painted);
                lanes::Store(cells + at, lanes::SelectByTop<Bytes>(keepTemplate, templateRow, wall));
            }
        }
        const std::size_t panelStart = static_cast<std::size_t>(viewMaskRows) * frameColumns;
        __builtin_memcpy(cells + panelStart, templateCells + panelStart, (frameCells - panelStart) * sizeof(std::int32_t));
    }
};

}  // namespace
}  // namespace fastcast
