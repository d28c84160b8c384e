#pragma once
// The font the controls' texts are drawn in: the desktop's sans-serif face, found through
// fontconfig, opened with SDL2_ttf. Without one the painter writes them in its built-in
// bitmap font.

#include <string>

#include <SDL_ttf.h>

namespace portable::sdl {

// Where to look when fontconfig has no sans-serif face to offer.
inline constexpr const char* fallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Pixel size of the controls' text: close to the platform's 8-point dialog font.
inline constexpr int controlFontSize = 12;

class ControlFont {
public:
    ControlFont() = default;
    ~ControlFont();
    ControlFont(const ControlFont&) = delete;
    ControlFont& operator=(const ControlFont&) = delete;

    // Opens the font on first use. Returns the font, or null when none could be opened;
    // Problem() then says why, in a few words for one line.
    TTF_Font* Get();
    const std::string& Problem() const { return problem; }

private:
    bool tried = false;
    bool ttfStarted = false;
    TTF_Font* font = nullptr;
    std::string problem;
};

// The file fontconfig chooses for "sans", or an empty string when it offers none.
std::string FindSansFontFile();

}  // namespace portable::sdl
