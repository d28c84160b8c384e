#pragma once
// The font SDL's message boxes draw their text with on X11, to measure a text before the
// box is made.

#include <memory>
#include <string>
#include <string_view>

namespace portable::sdl {

class X11BoxFont {
public:
    // The font set of the display DISPLAY names, chosen as SDL chooses it (the same font
    // pattern, under the user's locale); null when there is no such display or font.
    static std::unique_ptr<X11BoxFont> Open();
    ~X11BoxFont();
    X11BoxFont(const X11BoxFont&) = delete;
    X11BoxFont& operator=(const X11BoxFont&) = delete;

    // The width of a UTF-8 text in pixels.
    int Width(std::string_view utf8) const;
    // The height of one line of text in pixels.
    int LineHeight() const { return lineHeight; }

private:
    struct Native;
    X11BoxFont(std::unique_ptr<Native> openedFont, int fontLineHeight, std::string locale);

    std::unique_ptr<Native> native;
    int lineHeight;
    std::string savedLocale;  // restored when the font is closed
};

}  // namespace portable::sdl
