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

}  // namespace fastcast
