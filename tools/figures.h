#pragma once

#include <string>
#include <vector>

#include "core/raycaster.h"
#include "tools/picture.h"

// The explainer's pictures that raycast-render does not draw itself (raycast-figure).

namespace figurecolours {
constexpr std::uint32_t background = 0xFFF4F3EEu;
constexpr std::uint32_t empty = 0xFF000000u;
constexpr std::uint32_t wall = 0xFF9CB4D8u;
constexpr std::uint32_t panel = 0xFFFFFFFFu;
constexpr std::uint32_t grid = 0xFF3C3C3Cu;
constexpr std::uint32_t stippled = 0xFF3A4F78u;  // a wall cell the distance stipple left empty
constexpr std::uint32_t highlight = 0xFFE0701Cu;
constexpr std::uint32_t guide = 0xFF9A9A9Au;
constexpr std::uint32_t rowLine = 0xFF707070u;
constexpr std::uint32_t stripGap = 0xFF8C8C8Cu;
}  // namespace figurecolours

// Reads the text raycast-render --cells writes (72 lines of 128 digits 0, 1, 2). Returns
// an empty string on success or what is wrong with the text.
std::string ParseCellsText(const std::string& text, CellFrame& cells);

// The cell frame enlarged, `scale` pixels per cell (3 or more) with a one-pixel grid
// between the cells.
Picture DrawCellsPicture(const CellFrame& cells, int scale);

// How one column's wall slice is made, for the frame the world's pose gives: on the left
// the wall pattern with the slice's pattern column outlined; then that pattern column, top
// of the wall first; then the frame column's view rows 0..63, each row in the colour of its
// cell (a wall cell the distance stipple emptied in a colour of its own); grey lines show
// which frame rows read which pattern row. Casts the world. Returns an empty string on
// success or what went wrong.
std::string DrawSlicePicture(Raycaster& world, int column, Picture& picture);

// The pictures side by side, `gap` grey pixels apart; all must be of one height.
std::string DrawStrip(const std::vector<Picture>& pictures, int gap, Picture& strip);

// Reads a PNG file into `picture`. Returns an empty string on success or what went wrong.
std::string ReadPng(const std::string& path, Picture& picture);
