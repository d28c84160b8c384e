/*
 * Finds a sans-serif font file and opens it at most once, keeping the outcome for later calls. Get
 * tries the file fontconfig names, then the fixed fallback path, and records in problem why
 * neither worked. The destructor undoes only the steps that succeeded, closing the font before it
 * shuts SDL2_ttf down.
 */
#include "platform/portable/drivers/sdl/control_font.h"

#include <fontconfig/fontconfig.h>

namespace portable::sdl {

std::string FindSansFontFile()
{
    if (!FcInit()) {
        return {};
    }
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans"));
    if (pattern != nullptr) {
        // Both substitutions fill in the pattern and have to come before FcFontMatch.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
                // The string belongs to match, so it is copied before the pattern is destroyed.
                path = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    // Nothing else here uses fontconfig: SDL2_ttf opens the file itself.
    FcFini();
    return path;
}

ControlFont::~ControlFont()
{
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
    if (ttfStarted) {
        TTF_Quit();
    }
}

TTF_Font* ControlFont::Get()
{
    // A failure is remembered too: later calls return null without trying again, and problem keeps
    // its text.
    if (tried) {
        return font;
    }
    tried = true;
    if (TTF_Init() != 0) {
        problem = std::string("the text renderer (SDL2_ttf) could not start: ") + TTF_GetError();
        return nullptr;
    }
    ttfStarted = true;

    const std::string found = FindSansFontFile();
    std::string attempts;
    if (found.empty()) {
        attempts = "fontconfig knows no sans-serif font";
    } else {
        font = TTF_OpenFont(found.c_str(), controlFontSize);
        if (font != nullptr) {
            return font;
        }
        // The error is read now, because a failing attempt at the fallback would replace it.
        attempts = "fontconfig chose " + found + ", which cannot be opened (" + TTF_GetError() + ")";
    }
    font = TTF_OpenFont(fallbackFontPath, controlFontSize);
    if (font != nullptr) {
        return font;
    }
    problem = attempts + ", and " + fallbackFontPath + " cannot be opened either (" + TTF_GetError() + ")";
    return nullptr;
}

}  // namespace portable::sdl
