#pragma once

// The fast drawing's cell-row kernels, written once over vectors of `Bytes` bytes and
// compiled at each width by the fast_path_<instruction set>.cpp files (see
// vector_lanes.h for why everything here has internal linkage).
//
// One vector holds the words of `lanes` neighbouring screen columns, a "chunk". A cell
// row is turned once into one word per screen column; in noise colouring its chunks are
// also sorted into those without a wall pixel (copied), those with nothing else
// (coloured) and the mixed ones (coloured and blended), and every screen row of the cell
// row walks the three lists. The next cell row is worked out before the current one is
// drawn: its words are written by overlapping stores, and a load that meets several
// recent stores waits for all of them to reach the cache.

#include <cstddef>
#include <cstdint>

#include "core/draw_fast_internal.h"
#include "core/raycaster.h"
#include "core/vector_lanes.h"

namespace fastdraw {
namespace {

template <int Bytes>
struct VectorDraw {
    using Vectors = lanes::Vectors<Bytes>;
    using U32 = typename Vectors::U32;
    using I32 = typename Vectors::I32;
    using U16 = typename Vectors::U16;
    static constexpr int lanes = Vectors::words;
    static_assert(lanes >= narrowestLanes && lanes <= widestLanes, "the scratch is sized for these widths");
    static_assert(bandColumns % lanes == 0, "a band of whole chunks");

    // The screen rows of one cell row within the band.
    struct CellRowTarget {
        std::uint32_t* firstRow;  // the band's first pixel in the cell row's first screen row
        std::ptrdiff_t pitchWords;
        int rows;  // at least 1

        std::uint32_t* RowAt(int r) const { return firstRow + static_cast<std::ptrdiff_t>(r) * pitchWords; }
    };

    using ChunkCells = BandLayout::ChunkCells;

    static const ChunkCells& PlanChunkCells(const BandLayout& layout)
    {
        ChunkCells& plan = layout.chunkCells;
        if (plan.lanes == lanes) {
            return plan;
        }
        plan.lanes = lanes;
        plan.byPermutation = lanes::fastLanePermutation<Bytes>;
        for (int chunk = 0; plan.byPermutation && chunk < layout.count / lanes; ++chunk) {
            const int x = chunk * lanes;
            const int first = layout.cellOf[x] < frameColumns - lanes ? layout.cellOf[x] : frameColumns - lanes;
            plan.chunkFirstCell[chunk] = first;
            plan.byPermutation = layout.cellOf[x + lanes - 1] - first < lanes;
            for (int k = 0; k < lanes; ++k) {
                plan.laneOffset[x + k] = static_cast<std::uint32_t>(layout.cellOf[x + k] - first);
            }
        }
        return plan;
    }

    // Sorts a cell row's chunks by their words' wall pixels (the top bit is set for the
    // pixels that are not walls). Each chunk goes on every list and only its own list
    // grows, so that sorting needs no branch.
    struct ChunkSorter {
        CellRowScratch& scratch;
        int plainCount = 0;
        int fullCount = 0;
        int mixedCount = 0;

        void Add(int column, U32 words)
        {
            constexpr unsigned allLanes = (1u << lanes) - 1u;
            const unsigned plainLanes = lanes::TopBits<Bytes>(words);
            const int isPlain = plainLanes == allLanes;
            const int isFull = plainLanes == 0;
            scratch.plainChunks[plainCount] = static_cast<std::uint16_t>(column);
            scratch.fullChunks[fullCount] = static_cast<std::uint16_t>(column);
            scratch.mixedChunks[mixedCount] = static_cast<std::uint16_t>(column);
            plainCount += isPlain;
            fullCount += isFull;
            mixedCount += 1 - isPlain - isFull;
        }

        void Finish()
        {
            scratch.plainCount = plainCount;
            scratch.fullCount = fullCount;
            scratch.mixedCount = mixedCount;
            scratch.sorted = true;
        }
    };

    static void SortChunks(const BandLayout& layout, CellRowScratch& scratch)
    {
        ChunkSorter sorter{scratch};
        for (int x = 0; x + lanes <= layout.count; x += lanes) {
            sorter.Add(x, lanes::Load<U32>(scratch.words + x));
        }
        sorter.Finish();
    }

    // One word per screen column of the band for the cell row `cells`, wall cells getting
    // `wallColour`; in noise colouring (`sort`) the chunks sorted too, where that costs
    // nothing extra. Cell values 0 and 1 have their colours, every other value (negative
    // ones too, as unsigned) the panel colour.
    static void CellRowWords(const std::int32_t* cells, std::uint32_t wallColour, const BandLayout& layout,
                             const ChunkCells& plan, CellRowScratch& scratch, bool sort)
    {
        std::uint32_t* const words = scratch.words;
        scratch.sorted = false;
        if (plan.byPermutation) {
            // Each chunk gathers its cells and turns them into colours with two
            // permutations, and is stored once.
            U32 table{};
            table[0] = emptyColour;
            table[1] = wallColour;
            table[2] = panelColour;
            ChunkSorter sorter{scratch};
            const int whole = layout.count / lanes * lanes;
            for (int x = 0; x < whole; x += lanes) {
                const U32 values = lanes::PermuteLanes<Bytes>(lanes::Load<U32>(cells + plan.chunkFirstCell[x / lanes]),
                                                              lanes::Load<U32>(plan.laneOffset + x));
                const U32 colours = lanes::PermuteLanes<Bytes>(table, values < 2u ? values : 2u);
                lanes::Store(words + x, colours);
                if (sort) {
                    sorter.Add(x, colours);
                }
            }
            if (sort) {
                sorter.Finish();
            }
            for (int x = whole; x < layout.count; ++x) {
                const auto value = static_cast<std::uint32_t>(cells[layout.cellOf[x]]);
                words[x] = table[value < 2u ? value : 2u];
            }
            return;
        }

        // Without a permutation, every frame column's colour is stored a vector at a time
        // over its screen columns, in order, so that the part of a store that reaches into
        // the next frame column's columns is overwritten by that column's own stores. (A
        // load that meets several recent stores waits for all of them to reach the cache:
        // the chunks are sorted later.)
        std::uint32_t colours[frameColumns];
        const U32 wall = lanes::Splat<U32>(wallColour);
        for (int k = 0; k < frameColumns; k += lanes) {
            const I32 value = lanes::Load<I32>(cells + k);
            const U32 isWall = reinterpret_cast<U32>(value == std::int32_t{cellWall});
            const U32 isEmpty = reinterpret_cast<U32>(value == std::int32_t{cellEmpty});
            lanes::Store(colours + k, (wall & isWall) | (emptyColour & isEmpty) | (panelColour & ~(isWall | isEmpty)));
        }
        const auto storeRun = [&](int stores) {
            for (int k = layout.firstCell; k <= layout.lastCell; ++k) {
                std::uint32_t* const at = words + layout.cellStart[k];
                const U32 colour = lanes::Splat<U32>(colours[k]);
                for (int n = 0; n < stores; ++n) {
                    lanes::Store(at + n * lanes, colour);
                }
            }
        };
        // A fixed number of stores per frame column, which reaches at most two vectors
        // past the band, for the usual screens; stores up to each column's end otherwise.
        if (layout.widestCell <= lanes) {
            storeRun(1);
        } else if (layout.widestCell <= 2 * lanes) {
            storeRun(2);
        } else {
            for (int k = layout.firstCell; k <= layout.lastCell; ++k) {
                const U32 colour = lanes::Splat<U32>(colours[k]);
                const int end = layout.cellStart[k + 1];
                for (int x = layout.cellStart[k]; x < end; x += lanes) {
                    lanes::Store(words + x, colour);
                }
            }
        }
    }

    static const std::int32_t* CellsOf(const std::int32_t* frame, int cellRow)
    {
        return frame + static_cast<std::ptrdiff_t>(cellRow) * frameColumns;
    }

    static bool SameCells(const std::int32_t* cells, const std::int32_t* otherCells)
    {
        U32 differences{};
        for (int k = 0; k < frameColumns; k += lanes) {
            differences |= lanes::Load<U32>(cells + k) ^ lanes::Load<U32>(otherCells + k);
        }
        return lanes::AllZero<Bytes>(differences);
    }

    // The first cell row from `cellRow` on that covers a screen row (frameRows if none).
    static int NextShownRow(const BandRows& rows, int cellRow)
    {
        while (cellRow < frameRows && rows.Count(cellRow) == 0) {
            ++cellRow;
        }
        return cellRow;
    }

    // Every cell row of the band shown on screen, in order: `prepare(scratch, cells)` works
    // a cell row out, `draw(scratch, cellRow)` writes its screen rows. A cell row that
    // shows the cells of the one before it reuses that one's scratch.
    template <typename Prepare, typename Draw>
    static void EveryCellRow(const std::int32_t* frame, const BandRows& rows, BandScratch& scratch, Prepare prepare,
                             Draw draw)
    {
        int cellRow = NextShownRow(rows, 0);
        if (cellRow == frameRows) {
            return;
        }
        int current = 0;
        prepare(scratch.cellRow[current], CellsOf(frame, cellRow));
        while (cellRow < frameRows) {
            const int next = NextShownRow(rows, cellRow + 1);
            int nextScratch = current;
            if (next < frameRows && !SameCells(CellsOf(frame, next), CellsOf(frame, cellRow))) {
                nextScratch = 1 - current;
                prepare(scratch.cellRow[nextScratch], CellsOf(frame, next));
            }
            draw(scratch.cellRow[current], cellRow);
            current = nextScratch;
            cellRow = next;
        }
    }

    // words[0 .. count - 1] into row, count a multiple of lanes. A few vectors are loaded
    // before they are stored, so that a load does not wait behind a store to an address
    // that looks like its own.
    static void CopyWords(const std::uint32_t* words, std::uint32_t* row, int count)
    {
        int x = 0;
        for (; x + 4 * lanes <= count; x += 4 * lanes) {
            const U32 first = lanes::Load<U32>(words + x);
            const U32 second = lanes::Load<U32>(words + x + lanes);
            const U32 third = lanes::Load<U32>(words + x + 2 * lanes);
            const U32 fourth = lanes::Load<U32>(words + x + 3 * lanes);
            lanes::Store(row + x, first);
            lanes::Store(row + x + lanes, second);
            lanes::Store(row + x + 2 * lanes, third);
            lanes::Store(row + x + 3 * lanes, fourth);
        }
        for (; x < count; x += lanes) {
            lanes::Store(row + x, lanes::Load<U32>(words + x));
        }
    }

    static void SolidBand(const std::int32_t* frame, std::uint32_t solidColour, const BandLayout& layout,
                          const BandRows& rows, BandScratch& scratch)
    {
        const int whole = layout.count / lanes * lanes;
        const ChunkCells& plan = PlanChunkCells(layout);
        EveryCellRow(
            frame, rows, scratch,
            [&](CellRowScratch& cellRow, const std::int32_t* cells) {
                CellRowWords(cells, solidColour, layout, plan, cellRow, false);
            },
            [&](const CellRowScratch& cellRow, int j) {
                for (int y = rows.firstRow[j]; y < rows.firstRow[j + 1]; ++y) {
                    std::uint32_t* row = rows.firstPixel + static_cast<std::ptrdiff_t>(y) * rows.pitchWords;
                    CopyWords(cellRow.words, row, whole);
                    for (int x = whole; x < layout.count; ++x) {
                        row[x] = cellRow.words[x];
                    }
                }
            });
    }

    // The colours of `lanes` noise pixels from their three draws. Each draw is bits 16..30
    // of its state: the red and the blue draw share one pair of 16-bit halves (red in
    // the upper half, where it belongs), green gets the upper half of another word, and
    // each half is reduced modulo 255 in place.
    static U32 ColoursFromDraws(U32 first, U32 second, U32 third)
    {
        const U32 redBlue = lanes::JoinHalves<Bytes>(lanes::ShiftLanesRight<Bytes, 16>(third), first);
        const U16 redBlueColours = lanes::Remainder255<Bytes>(lanes::ByteSum15<Bytes>(reinterpret_cast<U16>(redBlue)));
        const U16 greenColour =
            lanes::Remainder255<Bytes>(lanes::ByteSum15<Bytes>(reinterpret_cast<U16>(second & 0xFFFF0000u)));
        return reinterpret_cast<U32>(redBlueColours) |
               lanes::ShiftLanesRight<Bytes, 8>(reinterpret_cast<U32>(greenColour)) | 0xFF000000u;
    }

    // The draws of one screen row of a group: the pixel r rows below the group's top takes
    // its column's draws 3r + 1 .. 3r + 3.
    struct RowDraws {
        U32 multiplier[3];
        U32 increment[3];

        explicit RowDraws(int r)
        {
            for (int k = 0; k < 3; ++k) {
                multiplier[k] = lanes::Splat<U32>(drawsAhead.multiplier[3 * r + k + 1]);
                increment[k] = lanes::Splat<U32>(drawsAhead.increment[3 * r + k + 1]);
            }
        }

        // The colours of the pixels whose columns stood at `state` at the top of the
        // group; `third` gets the state after the pixels' draws.
        U32 Colours(U32 state, U32& third) const
        {
            third = state * multiplier[2] + increment[2];
            return ColoursFromDraws(state * multiplier[0] + increment[0], state * multiplier[1] + increment[1], third);
        }
    };

    // One screen row of a group whose columns stood at `states` at the group's top: the
    // plain chunks are copied, the wall chunks coloured. In the group's last row the
    // states move on past the group.
    template <bool lastRow>
    static void NoiseRow(const CellRowScratch& scratch, const RowDraws& draws, std::uint32_t* states,
                         std::uint32_t* row)
    {
        const int plainCount = scratch.plainCount;
        for (int n = 0; n < plainCount; ++n) {
            const int x = scratch.plainChunks[n];
            lanes::Store(row + x, lanes::Load<U32>(scratch.words + x));
        }
        const int fullCount = scratch.fullCount;
        for (int n = 0; n < fullCount; ++n) {
            const int x = scratch.fullChunks[n];
            U32 third;
            lanes::Store(row + x, draws.Colours(lanes::Load<U32>(states + x), third));
            if (lastRow) {
                lanes::Store(states + x, third);
            }
        }
        const int mixedCount = scratch.mixedCount;
        for (int n = 0; n < mixedCount; ++n) {
            const int x = scratch.mixedChunks[n];
            // Wall pixels hold the marker 0 and the others a colour with its top bit set.
            const U32 words = lanes::Load<U32>(scratch.words + x);
            const U32 plain = reinterpret_cast<U32>(reinterpret_cast<I32>(words) >> 31);
            const U32 state = lanes::Load<U32>(states + x);
            U32 third;
            lanes::Store(row + x, words | (draws.Colours(state, third) & ~plain));
            if (lastRow) {
                lanes::Store(states + x, (state & plain) | (third & ~plain));
            }
        }
    }

    // The screen rows of one cell row in noise colouring.
    static void NoiseCellRow(const CellRowScratch& scratch, const BandLayout& layout, const CellRowTarget& target,
                             std::uint32_t* states)
    {
        for (int first = 0; first < target.rows; first += rowGroup) {
            const int groupRows = target.rows - first < rowGroup ? target.rows - first : rowGroup;
            for (int r = 0; r < groupRows; ++r) {
                std::uint32_t* const row = target.RowAt(first + r);
                const RowDraws draws(r);
                if (r + 1 < groupRows) {
                    NoiseRow<false>(scratch, draws, states, row);
                } else {
                    NoiseRow<true>(scratch, draws, states, row);
                }
            }
        }

        // The columns after the last whole chunk, one by one.
        const std::uint32_t* words = scratch.words;
        for (int x = layout.count / lanes * lanes; x < layout.count; ++x) {
            if (words[x] == wallMarker) {
                std::uint32_t state = states[x];
                for (int r = 0; r < target.rows; ++r) {
                    target.RowAt(r)[x] = NoiseColour(state);
                }
                states[x] = state;
            } else {
                for (int r = 0; r < target.rows; ++r) {
                    target.RowAt(r)[x] = words[x];
                }
            }
        }
    }

    static void NoiseBand(const std::int32_t* frame, const BandLayout& layout, const BandRows& rows,
                          std::uint32_t* states, BandScratch& scratch)
    {
        const ChunkCells& plan = PlanChunkCells(layout);
        EveryCellRow(
            frame, rows, scratch,
            [&](CellRowScratch& cellRow, const std::int32_t* cells) {
                CellRowWords(cells, wallMarker, layout, plan, cellRow, true);
            },
            [&](CellRowScratch& cellRow, int j) {
                if (!cellRow.sorted) {
                    SortChunks(layout, cellRow);
                }
                const CellRowTarget target{rows.firstPixel + static_cast<std::ptrdiff_t>(rows.firstRow[j]) * rows.pitchWords,
                                           rows.pitchWords, rows.Count(j)};
                NoiseCellRow(cellRow, layout, target, states);
            });
    }

    static void CountWallPixels(const std::int32_t* frame, const int* firstRow, std::int32_t* wallPixels)
    {
        for (int k = 0; k < frameColumns; k += lanes) {
            I32 sum{};
            for (int j = 0; j < frameRows; ++j) {
                const I32 cells = lanes::Load<I32>(CellsOf(frame, j) + k);
                sum += (cells == std::int32_t{cellWall}) & (firstRow[j + 1] - firstRow[j]);
            }
            lanes::Store(wallPixels + k, sum);
        }
    }

    static constexpr BandKernels kernels{CountWallPixels, SolidBand, NoiseBand};
};

}  // namespace
}  // namespace fastdraw
