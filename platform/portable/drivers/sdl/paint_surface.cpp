/*
 * Draws the painter's rectangles and texts on an SDL renderer, moving each area into the
 * renderer's coordinates first.
 */
#include "platform/portable/drivers/sdl/paint_surface.h"

namespace portable::sdl {

SDL_Rect RendererSurface::ToRenderer(const RECT& area) const
{
    // With origin (100, 50), an area from (110, 60) to (150, 80) becomes x 10, y 10, width 40,
    // height 20.
    return SDL_Rect{area.left - origin.x, area.top - origin.y, area.right - area.left, area.bottom - area.top};
}

void RendererSurface::Fill(const RECT& area, std::uint32_t colour)
{
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                           static_cast<Uint8>(colour), 0xFF);
    const SDL_Rect rect = ToRenderer(area);
    SDL_RenderFillRect(renderer, &rect);
}

bool RendererSurface::Text(const RECT& area, std::string_view text, std::uint32_t colour, drivers::TextAlign align)
{
    if (font == nullptr) {
        return false;
    }
    const TextImage* image = texts.Get(font, text, colour);
    if (image == nullptr) {
        return false;
    }
    const SDL_Rect clip = ToRenderer(area);
    // An image wider than the area starts left of it when centred, and the clip cuts both ends.
    const int x = align == drivers::TextAlign::Centre ? clip.x + (clip.w - image->width) / 2
                                                      : clip.x + drivers::textIndent;
    const int y = clip.y + (clip.h - image->height) / 2;
    const SDL_Rect target{x, y, image->width, image->height};
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_RenderCopy(renderer, image->texture, nullptr, &target);
    // The clip is renderer state: left set, it would cut off later drawing.
    SDL_RenderSetClipRect(renderer, nullptr);
    return true;
}

}  // namespace portable::sdl
