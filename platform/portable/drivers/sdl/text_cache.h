#pragma once
// Rendered texts of one window, kept as textures of its renderer: the controls show the
// same few strings on every redraw.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <SDL.h>
#include <SDL_ttf.h>

namespace portable::sdl {

struct TextImage {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

class TextCache {
public:
    explicit TextCache(SDL_Renderer* target) : renderer(target) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text (in the ANSI code page) in colour 0xRRGGBB, anti-aliased over a transparent
    // background; null for an empty text or one that could not be rendered.
    const TextImage* Get(TTF_Font* font, std::string_view text, std::uint32_t colour);

private:
    void Clear();

    SDL_Renderer* renderer;
    std::map<std::pair<std::string, std::uint32_t>, TextImage> images;
};

}  // namespace portable::sdl
