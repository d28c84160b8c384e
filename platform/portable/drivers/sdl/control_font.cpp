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
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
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
    if (tried) {
        return font;
    }
    tried = true;
    if (TTF_Init() != 0) {
        problem = std::string("The text renderer (SDL2_ttf) could not start:\n") + TTF_GetError() +
                  "\n\nThe controls are drawn without their texts.";
        return nullptr;
    }
    ttfStarted = true;

    const std::string found = FindSansFontFile();
    std::string attempts;
    if (found.empty()) {
        attempts = "fontconfig knows no sans-serif font";
    } else {
        font = TTF_OpenFont(found.c_str(), kControlFontSize);
        if (font != nullptr) {
            return font;
        }
        attempts = "fontconfig chose " + found + ",\nwhich cannot be opened (" + TTF_GetError() + ")";
    }
    font = TTF_OpenFont(kFallbackFontPath, kControlFontSize);
    if (font != nullptr) {
        return font;
    }
    // The box that shows this does not wrap lines.
    problem = "No font for the window's controls:\n" + attempts + ",\nand " + kFallbackFontPath +
              " cannot be opened either\n(" + TTF_GetError() +
              ").\n\nThe controls are drawn without their texts.\nInstalling a sans-serif font "
              "(for example the package fonts-dejavu-core) fixes this.";
    return nullptr;
}

}  // namespace portable::sdl
