#pragma once

// Shared between the fast cast (caster_fast.cpp) and its vector painter
// (caster_fast_vector.h). Nothing outside the fast paths includes this header.

#include <cstdint>

#include "core/world_types.h"

namespace fastcast {

// The cast in two steps: the rays give every frame column a description of its slice, and
// a painter turns the descriptions into the cells of rows 0..63.
//
// Rows are numbered 0..63 within bit masks written "row-reversed": row j of a 32-row
// half is bit 31 - (j % 32), so that shifting a mask left by j % 32 brings row j's bit to
// the sign position, where vector blends read it.
constexpr int viewMaskRows = panelFirstRow;

struct Slices {
    // Column i paints rows first[i] .. lastRow[i] (none when lastRow < first) where its
    // pattern and the distance stipple allow; row j lies in pattern row
    // (int)((j - topRow[i]) * scaled[i]).
    std::int32_t first[frameColumns];
    std::int32_t lastRow[frameColumns];
    std::int32_t topRow[frameColumns];
    double scaled[frameColumns];
    // Where row 0 lies in the slice, -topRow[i], as a double: row j lies j rows further.
    double sliceRowAtZero[frameColumns];
    // Bit 31 - r set: pattern row r leaves the column's cells empty.
    std::uint32_t emptyPatternRows[frameColumns];
    // Row-reversed masks of the rows 0..31 and 32..63: rows the stipple keeps empty, and
    // rows painted outright (the columns whose slice is too tall for the formula above,
    // worked out row by row; they have no rows of their own).
    std::uint32_t stippleRows[2][frameColumns];
    std::uint32_t paintedRows[2][frameColumns];
};

// Writes rows 0..63 of the frame `cells`: 1 where `slices` paints, the template's cell
// elsewhere; the rows after them are the template's.
using PaintSlices = void (*)(const Slices& slices, const std::int32_t* templateCells, std::int32_t* cells);

// What the rays of one frame start from, for the vector kernels that cast them all at
// once: the viewer and the world's constants, each ray's angle, sine and cosine, and the
// cosine of its angle to the heading.
struct Rays {
    double posX;
    double posY;
    double halfTurn;
    double quarterTurn;
    double threeQuarterTurn;
    double farDistance;
    double projDist;
    double centreRow;
    double viewRows;
    // The first grid line each family meets: below and above the viewer (y = 64k), left
    // and right of it (x = 64k). The same for every ray.
    double lineBelow;
    double lineAbove;
    double lineLeft;
    double lineRight;
    // The map's rows (bit c of row r: cell (c, r) solid) and its columns (bit r of
    // column c).
    std::uint32_t map[16];
    std::uint32_t mapColumns[16];
    double angle[frameColumns];
    double sine[frameColumns];
    double cosine[frameColumns];
    const double* relativeCosine;
    // Bit 31 - r of [pattern][k] set: pattern row r of the pattern leaves the cells of
    // pattern column k empty.
    const std::uint32_t (*emptyPatternRows)[16];
    // Row-reversed masks of the rows the stipple keeps empty in each column at each
    // distance: [0] from 192 on (period 4), [1] from 256 on (period 3), [2] from 384 on
    // (period 2); rows 0..31 and 32..63.
    const std::uint32_t (*stippleByColumn)[2][frameColumns];
};

// Each column's hit, kept for the columns the kernels leave to the scalar steps.
struct ColumnHits {
    double side[frameColumns];
    double perp[frameColumns];
    double hitX[frameColumns];
    double hitY[frameColumns];
};

// Casts every column's ray and describes its slice in `slices` (with no rows painted
// outright). Bit i % 32 of word i / 32 of `leftOver` is set for the columns whose slice
// it cannot describe: too tall (or too short) for the pattern row formula, or hit where
// the offset along the face leaves the 32-bit range; their slices are empty, and the
// scalar steps work them out from `hits`.
using CastRays = void (*)(const Rays& rays, Slices& slices, ColumnHits& hits, std::uint32_t* leftOver);

}  // namespace fastcast
