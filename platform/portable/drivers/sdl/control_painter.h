#pragma once
// Draws the predefined controls the way the platform's classic look does: grey raised
// buttons, a sunken white field with a drop-down arrow for a combo box, and its open list
// as a framed white box of items with the highlighted one in the selection colour.

#include <cstdint>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/portable/drivers/display_driver.h"
#include "platform/portable/drivers/sdl/text_cache.h"

namespace portable::sdl {

// The classic scheme's colours, 0xRRGGBB.
namespace classic {
inline constexpr std::uint32_t kFace = 0xD4D0C8;
inline constexpr std::uint32_t kHighlight = 0xFFFFFF;
inline constexpr std::uint32_t kLight = 0xD4D0C8;
inline constexpr std::uint32_t kShadow = 0x808080;
inline constexpr std::uint32_t kDarkShadow = 0x404040;
inline constexpr std::uint32_t kWindow = 0xFFFFFF;
inline constexpr std::uint32_t kWindowText = 0x000000;
inline constexpr std::uint32_t kWindowFrame = 0x000000;
inline constexpr std::uint32_t kSelection = 0x0A246A;
inline constexpr std::uint32_t kSelectionText = 0xFFFFFF;
inline constexpr std::uint32_t kScrollTrack = 0xECEAE6;
}  // namespace classic

// Width of a combo box's drop-down button and of a list's scroll bar.
inline constexpr int kScrollBarWidth = 16;

class ControlPainter {
public:
    // font may be null: the controls are then drawn without their texts.
    ControlPainter(SDL_Renderer* target, TextCache& cache, TTF_Font* textFont)
        : renderer(target), texts(cache), font(textFont)
    {
    }

    // The control as it looks closed; a combo box's open list is drawn by PaintOpenList,
    // after every control, so that it covers what lies below.
    void PaintControl(const ControlView& view);
    void PaintOpenList(const ControlView& view);

private:
    enum class Align { Left, Centre };

    void PaintButton(const ControlView& view);
    void PaintComboBox(const ControlView& view);
    void Fill(const RECT& area, std::uint32_t colour);
    void Bevel(const RECT& area, std::uint32_t topLeft, std::uint32_t bottomRight);
    void RaisedEdge(const RECT& area);
    void FlatPressedEdge(const RECT& area);
    void SunkenEdge(const RECT& area);
    void Frame(const RECT& area, std::uint32_t colour);
    void FocusRectangle(const RECT& area, std::uint32_t colour);
    void DownArrow(int centreX, int centreY);
    void Text(const RECT& area, std::string_view text, std::uint32_t colour, Align align);

    SDL_Renderer* renderer;
    TextCache& texts;
    TTF_Font* font;
};

}  // namespace portable::sdl
