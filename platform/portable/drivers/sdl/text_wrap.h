#pragma once
// Line breaking for the texts of message boxes. SDL's boxes never wrap: they are as wide
// as their longest line, so one long error text makes a box wider than the screen, and
// past the widest window X allows the box cannot be shown at all.

#include <functional>
#include <string>
#include <string_view>

namespace portable::sdl {

// The width in pixels of a piece of UTF-8 text, as the box will draw it.
using TextWidth = std::function<int(std::string_view utf8)>;

// Breaks every line of text (lines end at '\n') that is wider than maxWidth: at the last
// space that lets the line fit, the space itself dropped, and inside a word only where
// the word alone is wider than maxWidth. Characters are never split, and every line keeps
// at least one character however narrow maxWidth is. Lines that fit are left as they are.
std::string WrapText(std::string_view text, int maxWidth, const TextWidth& widthOf);

// How wide a line of a box's text may be on a screen screenWidth pixels wide when the
// box's font is lineHeight pixels high: SDL's boxes leave a margin of about one line
// height on either side of their text, and as much again is kept for a window manager's
// frame.
constexpr int BoxTextWidth(int screenWidth, int lineHeight) { return screenWidth - 4 * (lineHeight + 2); }

}  // namespace portable::sdl
