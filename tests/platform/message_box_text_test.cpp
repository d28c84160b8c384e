// The line breaking of the sdl driver's message boxes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/portable/drivers/sdl/text_wrap.h"

using portable::sdl::WrapText;

namespace {

// One pixel per character, as a fixed font of width 1 would give.
int Characters(std::string_view utf8)
{
    // A UTF-8 continuation byte has the top bits 10, so masking with 0xC0 gives 0x80 and it is not
    // counted. "\xC3\xA9" is two bytes but one character: 0xC3 masks to 0xC0 and counts, 0xA9
    // masks to 0x80 and does not.
    int count = 0;
    for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

}  // namespace

TEST(MessageBoxText, LongLinesBreakAtSpacesAndOnlyLongWordsAreCut)
{
    struct Case {
        const char* what;
        const char* text;
        int maxWidth;
        const char* wrapped;
    };
    // In the third row "one two" is 7 wide and " three" would make it 13, over the 9 allowed, so
    // the break falls after "two". "three four" is 10 wide and breaks as well.
    static const Case cases[] = {
        {"a text that fits", "Error Couldnt create font", 40, "Error Couldnt create font"},
        {"a line exactly as wide as allowed", "abc def", 7, "abc def"},
        {"breaks at the last space that fits", "one two three four", 9, "one two\nthree\nfour"},
        {"the final line feed stays", "Couldnt create window!.\n", 10, "Couldnt\ncreate\nwindow!.\n"},
        {"each line on its own", "aaa bbb\nccc ddd", 3, "aaa\nbbb\nccc\nddd"},
        {"blank lines stay", "a\n\nb c", 1, "a\n\nb\nc"},
        {"a word wider than a line is cut", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"a long word after a short one starts its own line", "ab abcdefghij", 4, "ab\nabcd\nefgh\nij"},
        {"spaces inside a line stay, the ones at a break go", "a  b  c", 4, "a  b\nc"},
        {"characters are never split", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2,
         "\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9\n\xC3\xA9"},
        {"a line narrower than a character keeps one", "abc", 0, "a\nb\nc"},
        {"nothing", "", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapText(c.text, c.maxWidth, Characters), c.wrapped);
    }
}

TEST(MessageBoxText, WidthsComeFromTheFontNotFromCountingCharacters)
{
    // A proportional font: W is three times as wide as the other letters.
    const auto proportional = [](std::string_view utf8) {
        int width = 0;
        for (const char c : utf8) width += c == 'W' ? 3 : 1;
        return width;
    };
    // Three W's measure exactly 9 and fill the line. The whole text has only 7 characters, so a
    // wrapper that counted characters would leave it unbroken. In the last check two W's take 6 of
    // 7 and a third would need 9.
    EXPECT_EQ(WrapText("WWW iii", 9, proportional), "WWW\niii");
    EXPECT_EQ(WrapText("iii iii", 9, proportional), "iii iii");
    EXPECT_EQ(WrapText("WWWWW", 7, proportional), "WW\nWW\nW");
}

TEST(MessageBoxText, TheLongestErrorTextBreaksIntoLinesThatFitAndLosesNothing)
{
    // As long as ShowError lets a text be: 4999 characters.
    std::string text;
    while (text.size() < 4999) text += "Error couldnt create the device for the window. ";
    // The loop adds whole sentences of 48 characters and overshoots to 5040. The cut leaves the
    // text ending in "Error c", without a trailing space.
    text.resize(4999);
    constexpr int lineWidth = 137;
    const std::string wrapped = WrapText(text, lineWidth, Characters);
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start <= wrapped.size()) {
        // The last line has no line feed after it, so find gives npos and the minimum turns that
        // into the end of the text. The next start then lies past the size and ends the loop.
        const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        EXPECT_LE(Characters(std::string_view(wrapped).substr(start, end - start)), lineWidth) << "line " << lines;
        ++lines;
        start = end + 1;
    }
    // The bound is 42 lines. It allows each line to fall up to 20 characters short of the width,
    // while the longest word here has 7.
    EXPECT_LE(lines, 4999u / (lineWidth - 20));
    // Every break took one space, so the words and their order are all there.
    std::string rejoined = wrapped;
    for (char& c : rejoined) c = c == '\n' ? ' ' : c;
    EXPECT_EQ(rejoined, text);
}
