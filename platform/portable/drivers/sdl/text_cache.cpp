#include "platform/portable/drivers/sdl/text_cache.h"

#include "platform/portable/drivers/sdl/ansi_text.h"

namespace portable::sdl {

namespace {

// A program that keeps changing a caption would otherwise grow the cache without end.
constexpr std::size_t maximumImages = 256;

}  // namespace

TextCache::~TextCache() { Clear(); }

void TextCache::Clear()
{
    for (auto& [key, image] : images) {
        if (image.texture != nullptr) {
            SDL_DestroyTexture(image.texture);
        }
    }
    images.clear();
}

const TextImage* TextCache::Get(TTF_Font* font, std::string_view text, std::uint32_t colour)
{
    if (font == nullptr || text.empty()) {
        return nullptr;
    }
    auto key = std::make_pair(std::string(text), colour);
    if (const auto found = images.find(key); found != images.end()) {
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    if (images.size() >= maximumImages) {
        Clear();
    }

    TextImage image;
    const SDL_Color sdlColour{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                              static_cast<Uint8>(colour), 0xFF};
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, AnsiToUtf8(text).c_str(), sdlColour)) {
        image.texture = SDL_CreateTextureFromSurface(renderer, surface);
        image.width = surface->w;
        image.height = surface->h;
        SDL_FreeSurface(surface);
        if (image.texture != nullptr) {
            SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // A text that failed is remembered too, so that it is not retried on every redraw.
    const auto stored = images.emplace(std::move(key), image).first;
    return stored->second.texture != nullptr ? &stored->second : nullptr;
}

}  // namespace portable::sdl
