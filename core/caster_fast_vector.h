#pragma once

// The fast cast's painter, written once over vectors of `Bytes` bytes and compiled at
// each width by the fast_path_<instruction set>.cpp files (see vector_lanes.h for why
// everything here has internal linkage): one frame row of `lanes` neighbouring columns
// per step.

#include "core/exact_arithmetic.h"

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

    static void Paint(const Slices& slices, const std::int32_t* templateCells, std::int32_t* cells)
    {
        RowMasks masks;
        MaskRows(slices, masks);
        const I32 wall = lanes::Splat<I32>(std::int32_t{cellWall});
        for (int i = 0; i < frameColumns; i += lanes) {
            const int firstRow = masks.firstRow[i / lanes];
            const int lastRow = masks.lastRow[i / lanes];
            const auto copyRows = [&](int from, int to) {
                for (int j = from; j < to; ++j) {
                    const std::size_t at = static_cast<std::size_t>(j) * frameColumns + i;
                    lanes::Store(cells + at, lanes::Load<I32>(templateCells + at));
                }
            };
            if (firstRow > lastRow) {
                copyRows(0, viewMaskRows);
                continue;
            }
            copyRows(0, firstRow);
            if (!masks.patterned[i / lanes]) {
                // Only slices too tall for the formula, painted as worked out.
                for (int half = firstRow / 32; half <= lastRow / 32; ++half) {
                    const int from = firstRow > 32 * half ? firstRow : 32 * half;
                    const int to = lastRow < 32 * half + 31 ? lastRow : 32 * half + 31;
                    U32 painted = lanes::Load<U32>(&slices.paintedRows[half][i]) << (from - 32 * half);
                    for (int j = from; j <= to; ++j) {
                        const std::size_t at = static_cast<std::size_t>(j) * frameColumns + i;
                        lanes::Store(cells + at, lanes::SelectByTop<Bytes>(~reinterpret_cast<I32>(painted),
                                                                           lanes::Load<I32>(templateCells + at), wall));
                        painted <<= 1;
                    }
                }
                copyRows(lastRow + 1, viewMaskRows);
                continue;
            }
            const U32 emptyRows = lanes::Load<U32>(&slices.emptyPatternRows[i]);
            const F64 scaledLow = lanes::Load<F64>(&slices.scaled[i]);
            const F64 scaledHigh = lanes::Load<F64>(&slices.scaled[i + doubles]);
            // Row j's place in the slice, j - topRow: whole numbers far below 2^53, so
            // adding 1 per row keeps them exact.
            F64 sliceRowLow = lanes::Load<F64>(&slices.sliceRowAtZero[i]) + static_cast<double>(firstRow);
            F64 sliceRowHigh = lanes::Load<F64>(&slices.sliceRowAtZero[i + doubles]) + static_cast<double>(firstRow);
            for (int half = firstRow / 32; half <= lastRow / 32; ++half) {
                const int from = firstRow > 32 * half ? firstRow : 32 * half;
                const int to = lastRow < 32 * half + 31 ? lastRow : 32 * half + 31;
                // Row j's bit at the top: the masks move up one bit per row.
                U32 keep = lanes::Load<U32>(&masks.keep[half][i]) << (from - 32 * half);
                U32 painted = lanes::Load<U32>(&slices.paintedRows[half][i]) << (from - 32 * half);
                for (int j = from; j <= to; ++j) {
                    // The pattern row of every lane, exactly as the scalar formula: one IEEE
                    // product, truncated. Rows outside the slice may give any pattern row,
                    // and so any bit: their `keep` bit decides.
                    const I32 patternRow =
                        lanes::TruncateToInt32<Bytes>(sliceRowLow * scaledLow, sliceRowHigh * scaledHigh);
                    const I32 keepTemplate = (reinterpret_cast<I32>(keep) | lanes::BitToTop<Bytes>(emptyRows, patternRow)) &
                                             ~reinterpret_cast<I32>(painted);
                    const std::size_t at = static_cast<std::size_t>(j) * frameColumns + i;
                    lanes::Store(cells + at,
                                 lanes::SelectByTop<Bytes>(keepTemplate, lanes::Load<I32>(templateCells + at), wall));
                    sliceRowLow += 1.0;
                    sliceRowHigh += 1.0;
                    keep <<= 1;
                    painted <<= 1;
                }
            }
            copyRows(lastRow + 1, viewMaskRows);
        }
        const std::size_t panelStart = static_cast<std::size_t>(viewMaskRows) * frameColumns;
        __builtin_memcpy(cells + panelStart, templateCells + panelStart, (frameCells - panelStart) * sizeof(std::int32_t));
    }
};

}  // namespace
}  // namespace fastcast
