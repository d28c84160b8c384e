#pragma once

#include <array>
#include <cstdint>

// The coarse frame the caster fills: 128 columns by 72 rows, row-major
// (cell of column i, row j is element j * 128 + i).
// 0 = empty (black), 1 = wall (wall colour), 2 = panel (white).
// Rows 0..63 are the 3-D view, rows 64..71 the panel band.
constexpr int frameColumns = 128;
constexpr int frameRows = 72;
constexpr int frameCells = frameColumns * frameRows;
constexpr int panelFirstRow = 64;

enum CellValue : std::int32_t { cellEmpty = 0, cellWall = 1, cellPanel = 2 };

// Colours of the cell values (a wall's comes from the colouring mode). Every colour is
// opaque: its alpha byte is full.
constexpr std::uint32_t opaqueAlpha = 0xFF000000u;
constexpr std::uint32_t emptyColour = opaqueAlpha;
constexpr std::uint32_t panelColour = 0xFFFFFFFFu;

using CellFrame = std::array<std::int32_t, frameCells>;

// 16 row masks: bit c of row r marks cell (c, r) solid. Each cell is 64 by 64 world units.
constexpr int mapSize = 16;
constexpr double cellSize = 64.0;
using WorldMap = std::array<std::uint32_t, mapSize>;

// A 16 by 16 one-bit wall pattern: bit k of a row is pattern column k; a set bit leaves
// the pixel empty.
using WallPattern = std::array<std::uint32_t, 16>;
