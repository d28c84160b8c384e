#pragma once

// The fast drawing's cell-row kernels, written once over vectors of `Bytes` bytes and
// compiled at each width by the fast_path_<instruction set>.cpp files (see
// vector_lanes.h for why everything here has internal linkage).
//
// One vector holds the words of `lanes` neighbouring screen columns, a "chunk". A cell
// row is turned once into one word per screen column; in noise colouring its chunks are
// also sorted, in memory order, into runs without a wall pixel (copied) and runs with
// wall pixels (coloured, and blended with the words where a chunk has both), and every
// screen row of the cell row walks the runs. The next cell row is worked out before the
// current one is drawn: where the target has no lane permutation its words are written
// by overlapping stores, and a load that meets several recent stores waits for all of
// them to reach the cache.

#include <cstddef>
#include <cstdint>

#include "core/fast/draw_fast_internal.h"
#include "core/raycaster.h"
#include "core/fast/vector_lanes.h"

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

    // Sorts a cell row's chunks, in memory order, into runs by their words' wall pixels
    // (the top bit is set for the pixels that are not walls).
    struct ChunkSorter {
        CellRowScratch& scratch;
        int runStart = 0;
        CellRowScratch::RunKind kind = CellRowScratch::plainRun;

        explicit ChunkSorter(CellRowScratch& sorted) : scratch(sorted) { scratch.runCount = 0; }

        void Add(int column, U32 words)
        {
            constexpr unsigned allLanes = (1u << lanes) - 1u;
            const unsigned plainLanes = lanes::TopBits<Bytes>(words);
            const CellRowScratch::RunKind chunkKind =
                plainLanes == allLanes ? CellRowScratch::plainRun : CellRowScratch::wallRun;
            if (chunkKind != kind) {
                EndRun(column);
                kind = chunkKind;
                runStart = column;
            }
        }

        void EndRun(int end)
        {
            if (end > runStart) {
                scratch.runs[scratch.runCount++] = {static_cast<std::uint16_t>(runStart), static_cast<std::uint16_t>(end),
                                                    kind};
            }
        }

        void Finish(int end)
        {
            EndRun(end);
            scratch.sorted = true;
        }
    };

    static void SortChunks(const BandLayout& layout, CellRowScratch& scratch)
    {
        ChunkSorter sorter(scratch);
        int x = 0;
        for (; x + lanes <= layout.count; x += lanes) {
            sorter.Add(x, lanes::Load<U32>(scratch.words + x));
        }
        sorter.Finish(x);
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
            ChunkSorter sorter(scratch);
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
                sorter.Finish(whole);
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
               lanes::ShiftLanesRight<Bytes, 8>(reinterpret_cast<U32>(greenColour)) | opaqueAlpha;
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

    // --- Without a 32-bit multiplication ---
    //
    // Only the upper 16 bits of a draw's state make its colour, and those come from 16-bit
    // products: with s = sh 2^16 + sl, and the multiplier M and increment C split the same
    // way, the upper half of M s + C (modulo 2^32) is hi(ml sl) + lo(mh sl) + lo(ml sh) + ch,
    // plus the carry out of lo(ml sl) + cl. Each 16-bit lane of a vector works out one draw,
    // so that one vector holds the red and blue draws of a chunk (red in the upper
    // halves, as in the words) and another the green draws of two chunks. The chunks of the
    // wall runs are coloured in pairs; one left over in a run takes the 32-bit way.
    static constexpr bool byHalves = !lanes::fastMultiply32<Bytes>;

    // One draw per 16-bit lane: the multiplier's halves, the increment's upper half, and
    // the carry test (lo(ml sl) ^ 0x8000 greater, as signed, than carryAbove).
    struct HalfDrawConstants {
        alignas(64) std::uint16_t lowMultiplier[2 * lanes];
        alignas(64) std::uint16_t highMultiplier[2 * lanes];
        alignas(64) std::uint16_t highIncrement[2 * lanes];
        alignas(64) std::uint16_t carryAbove[2 * lanes];
    };
    struct HalfRowDraws {
        HalfDrawConstants redBlue;  // lanes: blue (draw 3r + 3), red (draw 3r + 1)
        HalfDrawConstants green;    // draw 3r + 2 in every lane
    };
    struct HalfGroupDraws {
        HalfRowDraws row[rowGroup];
    };

    static constexpr void SetHalfDraw(HalfDrawConstants& constants, int lane, int draw)
    {
        const std::uint32_t multiplier = drawsAhead.multiplier[draw];
        const std::uint32_t increment = drawsAhead.increment[draw];
        constants.lowMultiplier[lane] = static_cast<std::uint16_t>(multiplier & 0xFFFFu);
        constants.highMultiplier[lane] = static_cast<std::uint16_t>(multiplier >> 16);
        constants.highIncrement[lane] = static_cast<std::uint16_t>(increment >> 16);
        // A carry when lo(ml sl) > 0xFFFF - cl, unsigned: with the top bits flipped, a
        // signed comparison.
        constants.carryAbove[lane] = static_cast<std::uint16_t>((0xFFFFu - (increment & 0xFFFFu)) ^ 0x8000u);
    }

    static constexpr HalfGroupDraws MakeHalfGroupDraws()
    {
        HalfGroupDraws draws{};
        for (int r = 0; r < rowGroup; ++r) {
            for (int lane = 0; lane < 2 * lanes; ++lane) {
                SetHalfDraw(draws.row[r].redBlue, lane, lane % 2 == 0 ? 3 * r + 3 : 3 * r + 1);
                SetHalfDraw(draws.row[r].green, lane, 3 * r + 2);
            }
        }
        return draws;
    }

    static constexpr HalfGroupDraws halfGroupDraws = MakeHalfGroupDraws();

    // The upper halves of the draws of the lanes' states, given as their lower halves
    // `low` and upper halves `high`.
    static U16 UpperHalves(U16 low, U16 high, const HalfDrawConstants& constants)
    {
        using I16 = typename Vectors::I16;
        const U16 lowMultiplier = lanes::Load<U16>(constants.lowMultiplier);
        const U16 lowProduct = low * lowMultiplier;
        const U16 carry = reinterpret_cast<U16>(reinterpret_cast<I16>(lowProduct ^ 0x8000) >
                                                lanes::Load<I16>(constants.carryAbove));
        return lanes::MultiplyHigh16<Bytes>(low, lowMultiplier) + low * lanes::Load<U16>(constants.highMultiplier) +
               high * lowMultiplier + lanes::Load<U16>(constants.highIncrement) - carry;
    }

    // A pair of wall chunks as the 16-bit lanes want their states, worked out at the top
    // of a group: for each chunk both halves of a lane hold the state's lower half (then
    // its upper half), and for the green draws the first chunk's halves are in the lower
    // halves and the second chunk's in the upper ones.
    struct HalfStates {
        alignas(64) std::uint16_t firstLow[2 * lanes];
        alignas(64) std::uint16_t firstHigh[2 * lanes];
        alignas(64) std::uint16_t secondLow[2 * lanes];
        alignas(64) std::uint16_t secondHigh[2 * lanes];
        alignas(64) std::uint16_t bothLow[2 * lanes];
        alignas(64) std::uint16_t bothHigh[2 * lanes];
    };

    static void SplitStates(U32 first, U32 second, HalfStates& halves)
    {
        lanes::Store(halves.firstLow, (first & 0xFFFFu) | (first << 16));
        lanes::Store(halves.firstHigh, (first >> 16) | (first & 0xFFFF0000u));
        lanes::Store(halves.secondLow, (second & 0xFFFFu) | (second << 16));
        lanes::Store(halves.secondHigh, (second >> 16) | (second & 0xFFFF0000u));
        lanes::Store(halves.bothLow, (first & 0xFFFFu) | (second << 16));
        lanes::Store(halves.bothHigh, (first >> 16) | (second & 0xFFFF0000u));
    }

    // The colours of the two chunks of a pair in row r of their group.
    static void PairColours(const HalfStates& halves, const HalfRowDraws& draws, U32& first, U32& second)
    {
        const auto colour = [](U16 upperHalves) {
            return lanes::Remainder255<Bytes>(lanes::ByteSum15<Bytes>(upperHalves));
        };
        const U16 firstRedBlue = colour(
            UpperHalves(lanes::Load<U16>(halves.firstLow), lanes::Load<U16>(halves.firstHigh), draws.redBlue));
        const U16 secondRedBlue = colour(
            UpperHalves(lanes::Load<U16>(halves.secondLow), lanes::Load<U16>(halves.secondHigh), draws.redBlue));
        const U32 green = reinterpret_cast<U32>(
            colour(UpperHalves(lanes::Load<U16>(halves.bothLow), lanes::Load<U16>(halves.bothHigh), draws.green)));
        // Green of the first chunk goes up by 8 bits, of the second down by 8; what either
        // shift brings along lands in bytes that are zero or the alpha byte.
        first = reinterpret_cast<U32>(firstRedBlue) | (green << 8) | opaqueAlpha;
        second = reinterpret_cast<U32>(secondRedBlue) | (green >> 8) | opaqueAlpha;
    }

    // The colours of row r of a group, run by run in memory order, for the columns whose
    // states stood at `states` at the top of the group; in the group's last row the states
    // move on past the group. `halves`: the wall chunks' states split for the 16-bit way,
    // pair by pair in run order (the chunk left over in a run of odd length takes the
    // 32-bit way).
    template <bool lastRow>
    static void NoiseRow(const CellRowScratch& scratch, int r, std::uint32_t* states, const HalfStates* halves,
                         std::uint32_t* row)
    {
        const RowDraws draws(r);
        // A chunk's colours over its words: wall pixels hold the marker 0 and the others a
        // colour with its top bit set, which keeps its word and its column's state.
        const auto put = [&](int x, U32 colours, U32 third) {
            const U32 words = lanes::Load<U32>(scratch.words + x);
            const U32 plain = reinterpret_cast<U32>(reinterpret_cast<I32>(words) >> 31);
            lanes::Store(row + x, words | (colours & ~plain));
            if (lastRow) {
                lanes::Store(states + x, (lanes::Load<U32>(states + x) & plain) | (third & ~plain));
            }
        };
        int pair = 0;
        for (int n = 0; n < scratch.runCount; ++n) {
            const CellRowScratch::Run run = scratch.runs[n];
            int x = run.first;
            if (run.kind == CellRowScratch::plainRun) {
                CopyWords(scratch.words + x, row + x, run.end - x);
                continue;
            }
            if constexpr (byHalves) {
                const HalfRowDraws& halfDraws = halfGroupDraws.row[r];
                for (; x + 2 * lanes <= run.end; x += 2 * lanes, ++pair) {
                    U32 first;
                    U32 second;
                    PairColours(halves[pair], halfDraws, first, second);
                    U32 firstThird{};
                    U32 secondThird{};
                    if (lastRow) {
                        firstThird = lanes::Load<U32>(states + x) * draws.multiplier[2] + draws.increment[2];
                        secondThird = lanes::Load<U32>(states + x + lanes) * draws.multiplier[2] + draws.increment[2];
                    }
                    put(x, first, firstThird);
                    put(x + lanes, second, secondThird);
                }
            }
            for (; x < run.end; x += lanes) {
                U32 third;
                const U32 colours = draws.Colours(lanes::Load<U32>(states + x), third);
                put(x, colours, third);
            }
        }
    }

    // The wall chunks' states split for the 16-bit way, pair by pair in run order.
    static void SplitWallStates(const CellRowScratch& scratch, const std::uint32_t* states, HalfStates* halves)
    {
        int pair = 0;
        for (int n = 0; n < scratch.runCount; ++n) {
            const CellRowScratch::Run run = scratch.runs[n];
            if (run.kind == CellRowScratch::plainRun) {
                continue;
            }
            for (int x = run.first; x + 2 * lanes <= run.end; x += 2 * lanes, ++pair) {
                SplitStates(lanes::Load<U32>(states + x), lanes::Load<U32>(states + x + lanes), halves[pair]);
            }
        }
    }

    // The screen rows of one cell row in noise colouring.
    static void NoiseCellRow(const CellRowScratch& scratch, const BandLayout& layout, const CellRowTarget& target,
                             std::uint32_t* states)
    {
        HalfStates halves[byHalves ? bandColumns / (2 * lanes) : 1];
        for (int first = 0; first < target.rows; first += rowGroup) {
            const int groupRows = target.rows - first < rowGroup ? target.rows - first : rowGroup;
            if constexpr (byHalves) {
                SplitWallStates(scratch, states, halves);
            }
            for (int r = 0; r + 1 < groupRows; ++r) {
                NoiseRow<false>(scratch, r, states, halves, target.RowAt(first + r));
            }
            NoiseRow<true>(scratch, groupRows - 1, states, halves, target.RowAt(first + groupRows - 1));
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
