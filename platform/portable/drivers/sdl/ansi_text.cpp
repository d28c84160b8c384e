/*
 * Converts Windows-1252 text to UTF-8 byte by byte: each byte becomes a code point, through the
 * table or unchanged, and is appended to the result.
 */
#include "platform/portable/drivers/sdl/ansi_text.h"

#include <cstdint>

namespace portable::sdl {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned codes become
// U+FFFD.
constexpr std::uint16_t highControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Writes one to three bytes, enough for code points up to 0xFFFF, which the table's entries and
// the plain bytes stay within.
void AppendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // The table's 0x20AC, for example, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string AnsiToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table's range.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            AppendUtf8(out, highControls[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);
        }
    }
    return out;
}

}  // namespace portable::sdl
