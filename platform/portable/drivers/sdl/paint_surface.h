#pragma once
// An SDL renderer as the controls' painter sees it: rectangles drawn with the renderer,
// texts rendered with SDL2_ttf and kept in a TextCache.

#include <cstdint>
#include <string_view>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/portable/drivers/control_painter.h"
#include "platform/portable/drivers/sdl/text_cache.h"

namespace portable::sdl {

class RendererSurface final : public drivers::PaintSurface {
public:
    // font may be null: the painter then writes in its built-in font. origin is where the
    // renderer's (0, 0) lies in the painter's coordinates (a pop-up's place in its owner).
    RendererSurface(SDL_Renderer* target, TextCache& cache, TTF_Font* textFont, POINT rendererOrigin = POINT{0, 0})
        : renderer(target), texts(cache), font(textFont), origin(rendererOrigin)
    {
    }

    void Fill(const RECT& area, std::uint32_t colour) override;
    bool Text(const RECT& area, std::string_view text, std::uint32_t colour, drivers::TextAlign align) override;

private:
    SDL_Rect ToRenderer(const RECT& area) const;

    SDL_Renderer* renderer;
    TextCache& texts;
    TTF_Font* font;
    POINT origin;
};

}  // namespace portable::sdl
