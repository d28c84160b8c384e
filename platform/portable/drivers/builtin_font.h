#pragma once
// The controls' font of last resort: a small bitmap font of the printable ASCII characters,
// drawn for this program and compiled in, so that a control shows its text even on a
// machine where no font of the system can be opened. Every driver paints with it through
// the ControlPainter when its own text drawing cannot.

#include <string_view>

namespace portable::drivers {

// Each character is a cell this wide and high; its glyph uses the first builtinGlyphWidth
// columns and builtinGlyphRows rows, the rest keeps characters and lines apart.
inline constexpr int builtinCellWidth = 6;
inline constexpr int builtinCellHeight = 10;
inline constexpr int builtinGlyphWidth = 5;
inline constexpr int builtinGlyphRows = 9;

// Whether the glyph of an ANSI character has ink at (column, row) of its cell. Characters
// the font does not have (controls, and everything above 0x7E) show as a hollow box.
bool BuiltinGlyphInk(unsigned char character, int column, int row);

// How wide a text is in the built-in font, from the first glyph's left column to the last
// one's right column.
int BuiltinTextWidth(std::string_view text);

}  // namespace portable::drivers
