#pragma once

// Shared between the portable fast drawing (draw_fast.cpp) and its vector kernels
// (draw_fast_vector.h). Nothing outside the fast paths includes this header.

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
    GeneratorJump ahead;
    for (int k = 0; k < tabulatedDraws; ++k) {
        draws.multiplier[k] = ahead.multiplier;
        draws.increment[k] = ahead.increment;
        ahead = ahead.Then(oneDraw);
    }
    return draws;
}

constexpr DrawsAhead drawsAhead = MakeDrawsAhead();

// Internal linkage for the functions here: the vector kernels, compiled for instruction
// sets the baseline code must not use, include this header too, and no out-of-line copy
// of theirs may stand in for the baseline one.
namespace {

// A colour from the three draws of one noise pixel: each draw is bits 16..30 of its state,
// taken modulo 255.
constexpr std::uint32_t NoiseColourFromDraws(std::uint32_t first, std::uint32_t second, std::uint32_t third)
{
    const std::uint32_t r = ((first >> 16) & 0x7FFFu) % 255u;
    const std::uint32_t g = ((second >> 16) & 0x7FFFu) % 255u;
    const std::uint32_t b = ((third >> 16) & 0x7FFFu) % 255u;
    return opaqueAlpha | r << 16 | g << 8 | b;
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

}  // namespace

// Which frame column each screen column of a band shows, fixed for the whole frame.
struct BandLayout {
    int count = 0;  // screen columns in the band, 1..bandColumns
    // Frame column of each screen column.
    std::int32_t cellOf[bandColumns];
    // The same by frame columns: the band shows frame columns firstCell..lastCell, and
    // frame column k covers the band's columns cellStart[k] .. cellStart[k + 1] - 1 (none
    // on screens narrower than the frame, where some frame columns are never shown).
    int firstCell = 0;
    int lastCell = -1;
    std::int32_t cellStart[frameColumns + 1];
    // The most screen columns a frame column covers in the band.
    int widestCell = 0;

    // For the vector kernels of `lanes` lanes (0: none yet), worked out by the kernel the
    // first time it meets the layout: how each chunk of lanes columns gathers its cells
    // with one lane permutation. Chunk c reads the `lanes` cells from chunkFirstCell[c] on
    // (never past the row's last), and its lane k takes the cell laneOffset[c * lanes + k]
    // further. Screens narrower than the frame may have chunks that span more cells than
    // there are lanes: then byPermutation is false.
    struct ChunkCells {
        int lanes = 0;
        bool byPermutation = false;
        std::int32_t chunkFirstCell[bandColumns / 4];
        std::uint32_t laneOffset[bandColumns];
    };
    mutable ChunkCells chunkCells;
};

// Where a band's pixels go: screen row y of the band starts at firstPixel + y * pitchWords,
// and cell row j covers the screen rows firstRow[j] .. firstRow[j + 1] - 1 (none, on
// screens lower than the frame).
struct BandRows {
    std::uint32_t* firstPixel;
    std::ptrdiff_t pitchWords;
    int firstRow[frameRows + 1];

    int Count(int cellRow) const { return firstRow[cellRow + 1] - firstRow[cellRow]; }
};

// The most 32-bit lanes a vector kernel works on at once, and the fewest.
constexpr int widestLanes = 16;
constexpr int narrowestLanes = 4;

// What a kernel works out from a cell row's cells alone, kept for the next cell row when
// that one shows the same cells (most neighbouring cell rows of a view do).
struct CellRowScratch {
    static constexpr int chunkCount = bandColumns / narrowestLanes;

    // One word per screen column: the cell's colour (wallMarker for a wall in noise mode).
    // The vector kernels write the words whole vectors at a time, which may reach up to
    // two vectors past the band's last column.
    alignas(64) std::uint32_t words[bandColumns + 2 * widestLanes];
    // Noise mode, vector kernels: the chunks of columns in runs, in memory order, each from
    // its first column to the column after it: runs of chunks with no wall pixel, and runs
    // of chunks with wall pixels (some of them may have other pixels too).
    enum RunKind : std::uint8_t { plainRun, wallRun };
    struct Run {
        std::uint16_t first;
        std::uint16_t end;
        RunKind kind;
    };
    Run runs[chunkCount];
    int runCount;
    bool sorted;  // whether the runs are those of the words
};

// Two of them: the vector kernels work out the next cell row while they draw the current
// one, so that the words of a cell row are long stored when its rows read them.
struct BandScratch {
    CellRowScratch cellRow[2];
};

// The steps of a frame that have vector versions.
struct BandKernels {
    // wallPixels[k]: the screen pixels of frame column k's wall cells, for the cell rows'
    // screen rows firstRow (as in BandRows).
    void (*countWallPixels)(const std::int32_t* frame, const int* firstRow, std::int32_t* wallPixels);
    // Writes every pixel of the band in solid colouring.
    void (*solidBand)(const std::int32_t* frame, std::uint32_t solidColour, const BandLayout& layout,
                      const BandRows& rows, BandScratch& scratch);
    // Writes every pixel of the band in noise colouring; states[x] is the generator state
    // of the band's screen column x, moved on over the column's wall pixels.
    void (*noiseBand)(const std::int32_t* frame, const BandLayout& layout, const BandRows& rows,
                      std::uint32_t* states, BandScratch& scratch);
};

}  // namespace fastdraw
