#pragma once
// Paints the predefined controls the way the platform's classic look does, for every
// driver that draws them: grey raised buttons, a sunken white field with a drop-down arrow
// for a combo box, and its open list as a framed white box of items with the highlighted
// one in the selection colour. A driver gives the painter a PaintSurface, which knows
// only rectangles of one colour and lines of text; where the surface has no font, the
// texts are drawn in the built-in bitmap font, one rectangle per run of ink.

#include <cstdint>
#include <string_view>

#include "platform/portable/drivers/display_driver.h"

namespace portable::drivers {

// The classic scheme's colours, 0xRRGGBB.
namespace classic {
inline constexpr std::uint32_t face = 0xD4D0C8;
inline constexpr std::uint32_t highlight = 0xFFFFFF;
inline constexpr std::uint32_t light = 0xD4D0C8;
inline constexpr std::uint32_t shadow = 0x808080;
inline constexpr std::uint32_t darkShadow = 0x404040;
inline constexpr std::uint32_t window = 0xFFFFFF;
inline constexpr std::uint32_t windowText = 0x000000;
inline constexpr std::uint32_t windowFrame = 0x000000;
inline constexpr std::uint32_t selection = 0x0A246A;
inline constexpr std::uint32_t selectionText = 0xFFFFFF;
inline constexpr std::uint32_t scrollTrack = 0xECEAE6;
}  // namespace classic

// Width of a combo box's drop-down button and of a list's scroll bar.
inline constexpr int scrollBarWidth = 16;
// Space between a left-aligned text and the left edge of its box.
inline constexpr int textIndent = 2;

enum class TextAlign { Left, Centre };

// What a driver paints on, in the client coordinates of the top-level window the controls
// are in (a surface for a pop-up moves them to its own origin).
class PaintSurface {
public:
    // Fills [left, right) x [top, bottom), which is never empty, with colour 0xRRGGBB.
    virtual void Fill(const RECT& area, std::uint32_t colour) = 0;
    // Writes one line of ANSI text, never empty, in the surface's own font: clipped to
    // area, centred in its height, and across it or textIndent from its left edge. False
    // when the surface has no font to write it in; nothing is drawn then.
    virtual bool Text(const RECT& area, std::string_view text, std::uint32_t colour, TextAlign align) = 0;

protected:
    ~PaintSurface() = default;
};

class ControlPainter {
public:
    explicit ControlPainter(PaintSurface& target) : surface(target) {}

    // The control as it looks closed; a combo box's open list is painted by PaintOpenList,
    // after every control, so that it covers what lies below.
    void PaintControl(const ControlView& view);
    void PaintOpenList(const ControlView& view);

private:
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
    void Text(const RECT& area, std::string_view text, std::uint32_t colour, TextAlign align);
    void BuiltinText(const RECT& area, std::string_view text, std::uint32_t colour, TextAlign align);

    PaintSurface& surface;
};

// Paints the visible controls of the top-level window in creation order, then the open
// lists over them, but for one: the first, which goes into a pop-up of its own where
// popUp allows one. Returns that list's control index, or -1 when none goes there. One
// list is open at a time; should there be more, the others stay inside the window.
int PaintWindowControls(const DriverHost& host, HWND window, PaintSurface& surface, bool popUp);

}  // namespace portable::drivers
