// DrawToBackBuffer without the per-pixel detour of the plain definition
// (DrawToBackBufferPlain in draw_plain.cpp, which stays the definition).
//
// The plain definition walks the screen column by column and draws three values from the
// generator for every wall pixel, which fixes the colour of every pixel. This version
// writes the same pixels row by row, in memory order:
//
// - The number of wall pixels of each screen column follows from the cell frame alone, so
//   the generator state at the top of every column is known before any pixel is written:
//   each column's state is the previous column's, moved on by three draws per wall pixel
//   (one affine map of the 32-bit state, looked up or built by squaring).
// - Every screen row of one cell row shows the same cells. A cell row is turned once into
//   one word per screen column (the colour, or a marker for a wall pixel in noise mode);
//   in solid colouring its screen rows are copies of that. In noise colouring the wall
//   pixel r rows below the top of the cell row takes its column's draws 3r + 1 .. 3r + 3,
//   all reached from the column's state at the top with one multiply-add each, so no
//   pixel waits for the one above it and a whole vector of columns is coloured per step
//   (the vector kernels, draw_fast_vector.h; the portable ones below take one pixel at a
//   time).
// - The state of column W - 1 after the last row is the state the plain definition
//   leaves behind.
//
// All per-frame scratch is in fixed-size arrays on the stack (the layout of a screen of one
// band is kept from frame to frame, in static storage); screens wider than
// fastdraw::bandColumns are drawn in bands of columns, each band continuing the sequence
// where the previous one ended. Rows closer together than a screen row (a pitch below
// 4 * W) overlap, and only the plain order of writes gives their final colours: such
// surfaces are drawn the plain way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/fast/draw_fast_internal.h"
#include "core/fast/fast_kernels.h"
#include "core/fast/fast_path.h"
#include "core/raycaster.h"

namespace {

using fastdraw::BandLayout;
using fastdraw::BandKernels;
using fastdraw::BandRows;
using fastdraw::bandColumns;

// The three draws of one noise pixel.
constexpr GeneratorJump onePixel = oneDraw.Repeated(3);

// Jumps over every wall-pixel count a column of the two demo sizes can have.
constexpr int tabulatedJumps = 1024;
constexpr std::array<GeneratorJump, tabulatedJumps> pixelJumps = [] {
    std::array<GeneratorJump, tabulatedJumps> table{};
    for (int pixels = 1; pixels < tabulatedJumps; ++pixels) {
        table[pixels] = table[pixels - 1].Then(onePixel);
    }
    return table;
}();

GeneratorJump JumpOverPixels(std::int32_t pixels)
{
    if (pixels < tabulatedJumps) {
        return pixelJumps[static_cast<std::size_t>(pixels)];
    }
    return onePixel.Repeated(static_cast<std::uint64_t>(pixels));
}

// Colours of the cells of one frame row; `wallColour` for the wall cells.
void CellColours(const std::int32_t* cells, std::uint32_t wallColour, std::uint32_t* colours)
{
    for (int k = 0; k < frameColumns; ++k) {
        const std::int32_t value = cells[k];
        colours[k] = value == cellEmpty ? emptyColour : value == cellWall ? wallColour : panelColour;
    }
}

// --- Portable kernels -------------------------------------------------------------

// The screen rows of one cell row within one band.
struct CellRowTarget {
    std::uint32_t* firstRow;  // the band's first pixel in the cell row's first screen row
    std::ptrdiff_t pitchWords;
    int rows;

    std::uint32_t* Row(int r) const { return firstRow + static_cast<std::ptrdiff_t>(r) * pitchWords; }
};

CellRowTarget TargetOf(const BandRows& rows, int cellRow)
{
    return {rows.firstPixel + static_cast<std::ptrdiff_t>(rows.firstRow[cellRow]) * rows.pitchWords, rows.pitchWords,
            rows.Count(cellRow)};
}

const std::int32_t* CellRow(const std::int32_t* frame, int j)
{
    return frame + static_cast<std::ptrdiff_t>(j) * frameColumns;
}

bool SameCells(const std::int32_t* cells, const std::int32_t* previousCells)
{
    return previousCells != nullptr && std::memcmp(cells, previousCells, frameColumns * sizeof(std::int32_t)) == 0;
}

void SolidBandPortable(const std::int32_t* frame, std::uint32_t solidColour, const BandLayout& layout,
                       const BandRows& rows, fastdraw::BandScratch& scratch)
{
    std::uint32_t* words = scratch.cellRow[0].words;
    const std::int32_t* previousCells = nullptr;
    for (int j = 0; j < frameRows; ++j) {
        if (rows.Count(j) == 0) {
            continue;
        }
        const std::int32_t* cells = CellRow(frame, j);
        if (!SameCells(cells, previousCells)) {
            std::uint32_t colours[frameColumns];
            CellColours(cells, solidColour, colours);
            for (int x = 0; x < layout.count; ++x) {
                words[x] = colours[layout.cellOf[x]];
            }
        }
        previousCells = cells;
        const CellRowTarget target = TargetOf(rows, j);
        for (int r = 0; r < target.rows; ++r) {
            std::memcpy(target.Row(r), words, static_cast<std::size_t>(layout.count) * sizeof(std::uint32_t));
        }
    }
}

void NoiseBandPortable(const std::int32_t* frame, const BandLayout& layout, const BandRows& rows,
                       std::uint32_t* states, fastdraw::BandScratch&)
{
    for (int j = 0; j < frameRows; ++j) {
        if (rows.Count(j) == 0) {
            continue;
        }
        const CellRowTarget target = TargetOf(rows, j);
        std::uint32_t colours[frameColumns];
        CellColours(CellRow(frame, j), fastdraw::wallMarker, colours);
        for (int x = 0; x < layout.count; ++x) {
            const std::uint32_t colour = colours[layout.cellOf[x]];
            if (colour == fastdraw::wallMarker) {
                std::uint32_t state = states[x];
                for (int r = 0; r < target.rows; ++r) {
                    target.Row(r)[x] = fastdraw::NoiseColour(state);
                }
                states[x] = state;
            } else {
                for (int r = 0; r < target.rows; ++r) {
                    target.Row(r)[x] = colour;
                }
            }
        }
    }
}

void CountWallPixelsPortable(const std::int32_t* frame, const int* firstRow, std::int32_t* wallPixels)
{
    for (int k = 0; k < frameColumns; ++k) {
        wallPixels[k] = 0;
    }
    for (int j = 0; j < frameRows; ++j) {
        const std::int32_t rowCount = firstRow[j + 1] - firstRow[j];
        const std::int32_t* cells = CellRow(frame, j);
        for (int k = 0; k < frameColumns; ++k) {
            wallPixels[k] += cells[k] == cellWall ? rowCount : 0;
        }
    }
}

constexpr BandKernels portableKernels{CountWallPixelsPortable, SolidBandPortable, NoiseBandPortable};

const BandKernels& ActiveKernels()
{
    const VectorKernels* vector = ActiveVectorKernels();
    return vector != nullptr ? vector->draw : portableKernels;
}

// --- Frame geometry ---------------------------------------------------------------

// The screen rows of each cell row: cell row j covers rows firstRow[j] .. firstRow[j+1]-1
// (none, on screens lower than the frame). Row y shows cell row (y * 72) / H, so cell row
// j starts at the first y with y * 72 >= j * H.
void SpanRows(int height, int* firstRow)
{
    for (int j = 0; j <= frameRows; ++j) {
        firstRow[j] = static_cast<int>((static_cast<std::int64_t>(j) * height + (frameRows - 1)) / frameRows);
    }
}

// First screen column of frame column k, the first x with x * 128 >= k * W.
int FirstColumnOf(int cellColumn, int width)
{
    return static_cast<int>((static_cast<std::int64_t>(cellColumn) * width + (frameColumns - 1)) / frameColumns);
}

void LayOutBand(int firstColumn, int count, int width, BandLayout& layout)
{
    layout.count = count;
    int cell = static_cast<int>((static_cast<std::int64_t>(firstColumn) * frameColumns) / width);
    int nextCellStart = FirstColumnOf(cell + 1, width);
    for (int x = 0; x < count; ++x) {
        while (firstColumn + x >= nextCellStart) {
            ++cell;
            nextCellStart = FirstColumnOf(cell + 1, width);
        }
        layout.cellOf[x] = cell;
    }
    layout.firstCell = layout.cellOf[0];
    layout.lastCell = layout.cellOf[count - 1];
    layout.chunkCells.lanes = 0;
    layout.widestCell = 0;
    for (int k = layout.firstCell; k <= layout.lastCell + 1; ++k) {
        const int start = FirstColumnOf(k, width) - firstColumn;
        layout.cellStart[k] = start < 0 ? 0 : start > count ? count : start;
        if (k > layout.firstCell && layout.cellStart[k] - layout.cellStart[k - 1] > layout.widestCell) {
            layout.widestCell = layout.cellStart[k] - layout.cellStart[k - 1];
        }
    }
}

// The layout of the band at `firstColumn`: a screen of one band keeps its layout from
// frame to frame (the screen size changes rarely), wider ones lay out every band anew in
// `scratch`.
const BandLayout& LayoutFor(int firstColumn, int count, int width, BandLayout& scratch)
{
    static BandLayout single;
    static int singleWidth = 0;
    if (firstColumn == 0 && count == width) {
        if (singleWidth != width) {
            LayOutBand(0, width, width, single);
            singleWidth = width;
        }
        return single;
    }
    LayOutBand(firstColumn, count, width, scratch);
    return scratch;
}

// Where the rows of the locked surface start.
struct LockedRows {
    std::uint32_t* pixels;
    std::ptrdiff_t pitchWords;

    std::uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pitchWords; }
};

void DrawSolidBands(const Raycaster& world, const LockedRows& surface, int width, int height,
                    const BandKernels& kernels)
{
    BandRows rows;
    rows.pitchWords = surface.pitchWords;
    SpanRows(height, rows.firstRow);
    BandLayout bandLayout;
    fastdraw::BandScratch scratch;
    for (int firstColumn = 0; firstColumn < width; firstColumn += bandColumns) {
        const int count = width - firstColumn < bandColumns ? width - firstColumn : bandColumns;
        const BandLayout& layout = LayoutFor(firstColumn, count, width, bandLayout);
        rows.firstPixel = surface.Row(0) + firstColumn;
        kernels.solidBand(world.frame.data(), world.solidColour, layout, rows, scratch);
    }
}

void DrawNoiseBands(const Raycaster& world, const LockedRows& surface, int width, int height,
                    RandomGenerator& random, const BandKernels& kernels)
{
    BandRows rows;
    rows.pitchWords = surface.pitchWords;
    SpanRows(height, rows.firstRow);

    // Wall pixels of every screen column of each frame column (at most `height`), and the
    // jump over them.
    std::int32_t wallPixels[frameColumns];
    kernels.countWallPixels(world.frame.data(), rows.firstRow, wallPixels);
    GeneratorJump columnJump[frameColumns];
    for (int k = 0; k < frameColumns; ++k) {
        columnJump[k] = JumpOverPixels(wallPixels[k]);
    }

    BandLayout bandLayout;
    fastdraw::BandScratch scratch;
    std::uint32_t states[bandColumns];
    std::uint32_t state = random.state;
    for (int firstColumn = 0; firstColumn < width; firstColumn += bandColumns) {
        const int count = width - firstColumn < bandColumns ? width - firstColumn : bandColumns;
        const BandLayout& layout = LayoutFor(firstColumn, count, width, bandLayout);
        for (int x = 0; x < count; ++x) {
            states[x] = state;
            state = columnJump[layout.cellOf[x]].Apply(state);
        }
        rows.firstPixel = surface.Row(0) + firstColumn;
        kernels.noiseBand(world.frame.data(), layout, rows, states, scratch);
    }
    // `state` has been moved over every wall pixel of every column: it is where the last
    // column's own state ends up after the last row.
    random.state = state;
}

}  // namespace

void Raycaster::DrawToBackBuffer(PixelSurface& surface, int width, int height,
                                 RandomGenerator& random)
{
    if (!surface.Lock()) {
        return;
    }
    if (width > 0 && height > 0) {
        const LockedRows rows{surface.pixels, surface.pitch / 4};
        // Rows closer together than a screen row overlap, and then the order of the
        // writes decides which colour stays: only the plain order gives the right one.
        const bool rowsApart = height == 1 || rows.pitchWords >= width || rows.pitchWords <= -width;
        if (!rowsApart) {
            PutEveryPixel(surface, width, height, random);
        } else if (noiseColours == 1) {
            DrawNoiseBands(*this, rows, width, height, random, ActiveKernels());
        } else {
            DrawSolidBands(*this, rows, width, height, ActiveKernels());
        }
    }
    surface.Unlock();
}
