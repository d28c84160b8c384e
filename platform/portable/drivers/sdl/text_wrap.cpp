/*
 * Rebuilds a text so that its lines measure within a limit, taking every width from the caller's
 * function. WrapText cuts the text at its own line ends and passes each piece to one LineBreaker,
 * which appends to the string WrapText returns. A piece that is too wide goes word by word into a
 * pending line, written out once the next word no longer fits.
 */
#include "platform/portable/drivers/sdl/text_wrap.h"

#include <cstddef>
#include <vector>

namespace portable::sdl {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: in C3 A9 the first byte starts a character, the
// second does not.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The longest start of word, cut where a character starts, that fits maxWidth; at least
// the first character.
std::size_t FittingStart(std::string_view word, int maxWidth, const TextWidth& widthOf)
{
    std::vector<std::size_t> cuts;  // ends of the first 1, 2, ... characters
    for (std::size_t i = 1; i <= word.size(); ++i) {
        if (i == word.size() || StartsCharacter(word[i])) {
            cuts.push_back(i);
        }
    }
    // Wider with every character: the last cut that fits, found by halving.
    std::size_t low = 0;
    // An empty word would leave no cuts and wrap this around; Word returns before it gets here
    // with one.
    std::size_t high = cuts.size() - 1;
    while (low < high) {
        // Rounded up so that the search ends: with low 0 and high 1, rounding down would try 0 for
        // ever.
        const std::size_t middle = (low + high + 1) / 2;
        if (widthOf(word.substr(0, cuts[middle])) <= maxWidth) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return cuts[low];
}

class LineBreaker {
public:
    LineBreaker(int widest, const TextWidth& measure, std::string& into)
        : maxWidth(widest), widthOf(measure), out(into)
    {
    }

    void Paragraph(std::string_view paragraph)
    {
        if (widthOf(paragraph) <= maxWidth) {
            out += paragraph;
            return;
        }
        firstLine = true;
        line.clear();
        std::size_t position = 0;
        while (position <= paragraph.size()) {
            std::size_t end = paragraph.find(' ', position);
            if (end == std::string_view::npos) {
                end = paragraph.size();
            }
            Word(paragraph.substr(position, end - position));
            position = end + 1;
        }
        if (!line.empty()) {
            Emit(line);
        }
    }

private:
    void Word(std::string_view word)
    {
        if (!line.empty()) {
            std::string longer = line;
            longer += ' ';
            longer += word;
            if (widthOf(longer) <= maxWidth) {
                line = std::move(longer);
                return;
            }
            Emit(line);
            line.clear();
        }
        // The spaces where a line was broken go with the break.
        if (word.empty()) {
            return;
        }
        while (widthOf(word) > maxWidth) {
            const std::size_t cut = FittingStart(word, maxWidth, widthOf);
            // A single character wider than the limit cannot be cut further, so it stays as the
            // pending line.
            if (cut == word.size()) {
                break;
            }
            Emit(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = word;
    }

    void Emit(std::string_view text)
    {
        // The first line of a paragraph needs no break: WrapText has already written the one
        // before it.
        if (!firstLine) {
            out += '\n';
        }
        out += text;
        firstLine = false;
    }

    int maxWidth;
    const TextWidth& widthOf;
    std::string& out;
    std::string line;
    bool firstLine = true;
};

}  // namespace

std::string WrapText(std::string_view text, int maxWidth, const TextWidth& widthOf)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    LineBreaker breaker(maxWidth, widthOf, out);
    std::size_t position = 0;
    for (;;) {
        const std::size_t end = text.find('\n', position);
        // A text ending in '\n' gives a last, empty paragraph, so "a\n" keeps its line end.
        breaker.Paragraph(text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position));
        if (end == std::string_view::npos) {
            break;
        }
        out += '\n';
        position = end + 1;
    }
    return out;
}

}  // namespace portable::sdl
