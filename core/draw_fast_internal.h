#pragma once

// Shared between the portable fast drawing (draw_fast.cpp) and its wide-vector version
// (draw_fast_avx2.cpp). Nothing outside those two files includes this header.

#include <cstddef>
#include <cstdint>

#include "core/random_generator.h"
#include "core/world_types.h"

namespace fastdraw {

// The widest run of screen columns drawn in one pass; wider screens are drawn in bands
// of this many columns, so every piece of per-frame scratch has a fixed size.
constexpr int bandColumns = 640;

// In noise mode a wall cell's colour is this marker until its pixels get their random
// colours. Both real cell colours carry a full alpha byte, so the top bit alone tells a
// wall pixel from the others.
constexpr std::uint32_t wallMarker = 0;

// The generator's state after k draws from state s is multiplier[k] * s + increment[k].
// A column's wall pixels in one cell row are drawn from the column's state at the top of
// the cell row: the pixel r rows further down takes draws 3r + 1, 3r + 2 and 3r + 3, so
// every pixel of a cell row can be coloured without waiting for the one above it.
// Cell rows taller than `rowGroup` screen rows are coloured in groups of that many.
constexpr int rowGroup = 16;
constexpr int tabulatedDraws = 3 * rowGroup + 1;

struct DrawsAhead {
    std::uint32_t multiplier[tabulatedDraws];
    std::uint32_t increment[tabulatedDraws];
};

constexpr DrawsAhead MakeDrawsAhead()
{
    DrawsAhead draws{};
    draws.multiplier[0] = 1;
    draws.increment[0] = 0;
    for (int k = 1; k < tabulatedDraws; ++k) {
        draws.multiplier[k] = draws.multiplier[k - 1] * RandomGenerator::multiplier;
        draws.increment[k] = draws.increment[k - 1] * RandomGenerator::multiplier + RandomGenerator::increment;
    }
    return draws;
}

constexpr DrawsAhead drawsAhead = MakeDrawsAhead();

// A colour from the three draws of one noise pixel: each draw is bits 16..30 of its state,
// taken modulo 255.
constexpr std::uint32_t NoiseColourFromDraws(std::uint32_t first, std::uint32_t second, std::uint32_t third)
{
    const std::uint32_t r = ((first >> 16) & 0x7FFFu) % 255u;
    const std::uint32_t g = ((second >> 16) & 0x7FFFu) % 255u;
    const std::uint32_t b = ((third >> 16) & 0x7FFFu) % 255u;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The colour of the noise pixel whose draws start at `state`; moves `state` past them.
inline std::uint32_t NoiseColour(std::uint32_t& state)
{
    const std::uint32_t first = state * drawsAhead.multiplier[1] + drawsAhead.increment[1];
    const std::uint32_t second = state * drawsAhead.multiplier[2] + drawsAhead.increment[2];
    const std::uint32_t third = state * drawsAhead.multiplier[3] + drawsAhead.increment[3];
    state = third;
    return NoiseColourFromDraws(first, second, third);
}

// Which frame column each screen column of a band shows, fixed for the whole frame.
struct BandLayout {
    static constexpr int laneCount = 8;
    static constexpr int chunkCount = bandColumns / laneCount;

    int count = 0;  // screen columns in the band, 1..bandColumns
    // Frame column of each screen column.
    std::int32_t cellOf[bandColumns];
    // For vector code, the band in runs ("chunks") of laneCount screen columns: where the
    // laneCount cells a chunk is gathered from start (at most 128 - laneCount, so that the
    // read stays in the row), and each screen column's frame column relative to that.
    std::int32_t chunkFirstCell[chunkCount];
    std::int32_t laneOffset[bandColumns];
    // False when a chunk spans more than laneCount frame columns (screens narrower than
    // the frame), which vector code cannot gather with one permutation.
    bool chunksFitLanes = false;
};

// The screen rows of one cell row within one band.
struct CellRowTarget {
    std::uint32_t* firstRow;  // the band's first pixel in the cell row's first screen row
    std::ptrdiff_t pitchWords;
    int rows;  // at least 1

    std::uint32_t* Row(int r) const { return firstRow + static_cast<std::ptrdiff_t>(r) * pitchWords; }
};

// What the vector kernels work out from a cell row's cells alone, kept for the next cell
// row when that one shows the same cells (most neighbouring cell rows of a view do).
struct CellRowScratch {
    static constexpr int chunkCount = BandLayout::chunkCount;

    // One word per screen column: the cell's colour (wallMarker for a wall in noise mode).
    alignas(32) std::uint32_t words[bandColumns];
    // Noise mode: the chunks (by first column, in memory order) with no wall pixel, with
    // nothing but wall pixels, and with both.
    std::uint16_t plainChunks[chunkCount];
    std::uint16_t fullChunks[chunkCount];
    std::uint16_t mixedChunks[chunkCount];
    int plainCount;
    int fullCount;
    int mixedCount;
};

// The per-cell-row steps of a frame, which have a wide-vector version. `scratch` holds
// what the previous call for the band worked out, which is still right when `sameCells`
// says this cell row equals the previous one.
struct RowKernels {
    // Writes every pixel of the cell row `cells` (its frame columns) in solid colouring.
    void (*solidCellRow)(const std::int32_t* cells, std::uint32_t solidColour, const BandLayout& layout,
                         const CellRowTarget& target, CellRowScratch& scratch, bool sameCells);
    // Writes every pixel of the cell row in noise colouring; states[x] is the generator
    // state of the band's screen column x, moved on over the column's wall pixels.
    void (*noiseCellRow)(const std::int32_t* cells, const BandLayout& layout, const CellRowTarget& target,
                         std::uint32_t* states, CellRowScratch& scratch, bool sameCells);
};

// The AVX2 kernels, null when this build has none; they may only run on a processor with
// AVX2 (see fast_path.h).
const RowKernels* Avx2RowKernels();

}  // namespace fastdraw
