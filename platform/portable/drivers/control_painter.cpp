/*
 * Paints buttons and combo boxes in the classic look, using nothing of the surface but filled
 * rectangles and text. PaintWindowControls fetches each control's view from the host and paints
 * the controls in a first pass and their open lists in a second, so that lists lie over
 * neighbouring controls. Shapes are built from Fill, which drops empty rectangles, and text falls
 * back to a built-in bitmap font when the surface cannot draw it. Painting order matters
 * throughout, as later fills cover earlier ones.
 */
#include "platform/portable/drivers/control_painter.h"

#include <algorithm>

#include "platform/portable/drivers/builtin_font.h"
#include "platform/portable/include/controls.h"

namespace portable::drivers {

namespace {

// An area narrower than twice the inset comes out with its sides crossed; IsEmpty recognises that,
// so Fill paints nothing for it.
RECT Inset(const RECT& area, int by) { return RECT{area.left + by, area.top + by, area.right - by, area.bottom - by}; }

// Right and bottom lie just outside the area, so equal sides already mean empty.
bool IsEmpty(const RECT& area) { return area.right <= area.left || area.bottom <= area.top; }

}  // namespace

void ControlPainter::Fill(const RECT& area, std::uint32_t colour)
{
    if (!IsEmpty(area)) {
        surface.Fill(area, colour);
    }
}

// One line around area: the bottom and right lines over the whole length in bottomRight,
// then the top and left ones, which stop short of them, in topLeft.
void ControlPainter::Bevel(const RECT& area, std::uint32_t topLeft, std::uint32_t bottomRight)
{
    // For an area from 0,0 to 10,10 the bottom line covers x 0 to 9 and the top one x 0 to 8, so
    // the top right and bottom left corners take the bottomRight colour.
    Fill(RECT{area.left, area.bottom - 1, area.right, area.bottom}, bottomRight);
    Fill(RECT{area.right - 1, area.top, area.right, area.bottom}, bottomRight);
    Fill(RECT{area.left, area.top, area.right - 1, area.top + 1}, topLeft);
    Fill(RECT{area.left, area.top, area.left + 1, area.bottom - 1}, topLeft);
}

void ControlPainter::Frame(const RECT& area, std::uint32_t colour)
{
    Fill(RECT{area.left, area.top, area.right, area.top + 1}, colour);
    Fill(RECT{area.left, area.bottom - 1, area.right, area.bottom}, colour);
    Fill(RECT{area.left, area.top, area.left + 1, area.bottom}, colour);
    Fill(RECT{area.right - 1, area.top, area.right, area.bottom}, colour);
}

// Two lines of light on the top and left, two of shade on the bottom and right.
void ControlPainter::RaisedEdge(const RECT& area)
{
    Bevel(area, classic::highlight, classic::darkShadow);
    Bevel(Inset(area, 1), classic::light, classic::shadow);
}

// A pushed button: a dark frame around a shadow frame, no light at all.
void ControlPainter::FlatPressedEdge(const RECT& area)
{
    Frame(area, classic::darkShadow);
    Frame(Inset(area, 1), classic::shadow);
}

// The raised edge turned round: shade at the top left, light at the bottom right. Both edges are
// two pixels thick, which is why callers inset by 2 to get at the inside.
void ControlPainter::SunkenEdge(const RECT& area)
{
    Bevel(area, classic::shadow, classic::highlight);
    Bevel(Inset(area, 1), classic::darkShadow, classic::light);
}

// The platform's dotted focus rectangle: every other pixel, in the colour of the text it
// surrounds.
void ControlPainter::FocusRectangle(const RECT& area, std::uint32_t colour)
{
    // Fill alone would not be enough here: with zero width but some height, the second loop would
    // still paint one-pixel dots down the sides.
    if (IsEmpty(area)) {
        return;
    }
    for (int x = area.left; x < area.right; x += 2) {
        Fill(RECT{x, area.top, x + 1, area.top + 1}, colour);
        Fill(RECT{x, area.bottom - 1, x + 1, area.bottom}, colour);
    }
    for (int y = area.top; y < area.bottom; y += 2) {
        Fill(RECT{area.left, y, area.left + 1, y + 1}, colour);
        Fill(RECT{area.right - 1, y, area.right, y + 1}, colour);
    }
}

// A solid triangle four rows high, pointing down, its top row 7 pixels wide.
void ControlPainter::DownArrow(int centreX, int centreY)
{
    for (int row = 0; row < 4; ++row) {
        // The half widths 3, 2, 1, 0 give rows of 7, 5, 3 and 1 pixels, from centreY - 2 down to
        // centreY + 1.
        const int half = 3 - row;
        const int y = centreY - 2 + row;
        Fill(RECT{centreX - half, y, centreX + half + 1, y + 1}, classic::windowText);
    }
}

void ControlPainter::Text(const RECT& area, std::string_view text, std::uint32_t colour, TextAlign align)
{
    if (IsEmpty(area) || text.empty()) {
        return;
    }
    // The surface answers false when it could not draw the text, and the built-in font steps in.
    if (!surface.Text(area, text, colour, align)) {
        BuiltinText(area, text, colour, align);
    }
}

// The text in the built-in font, placed as a surface places its own: each run of ink in a
// glyph row is one rectangle, cut to the area.
void ControlPainter::BuiltinText(const RECT& area, std::string_view text, std::uint32_t colour, TextAlign align)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // Centred text wider than its area starts left of it: 35 pixels in an area of 20 begin 7 to
    // the left, as -15 / 2 rounds towards zero. The overhang is cut off run by run below.
    const int left =
        align == TextAlign::Centre ? area.left + (width - BuiltinTextWidth(text)) / 2 : area.left + textIndent;
    const int top = area.top + (height - builtinCellHeight) / 2;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto character = static_cast<unsigned char>(text[index]);
        const int cellLeft = left + static_cast<int>(index) * builtinCellWidth;
        // Cells only move right from here, so no later character can show either.
        if (cellLeft >= area.right) {
            break;
        }
        for (int row = 0; row < builtinGlyphRows; ++row) {
            const int y = top + row;
            if (y < area.top || y >= area.bottom) {
                continue;
            }
            // The header has no step because the body moves column itself, past a blank or past a
            // whole run. Ink in columns 0, 1, 2 and 4 becomes two rectangles, 0 to 3 and 4 to 5,
            // right ends excluded.
            for (int column = 0; column < builtinGlyphWidth;) {
                if (!BuiltinGlyphInk(character, column, row)) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < builtinGlyphWidth && BuiltinGlyphInk(character, column, row)) {
                    ++column;
                }
                // A run wholly left of the area ends up with its right side at or before its left
                // one, and Fill discards it.
                const RECT run{std::max(cellLeft + start, static_cast<int>(area.left)), y,
                               std::min(cellLeft + column, static_cast<int>(area.right)), y + 1};
                Fill(run, colour);
            }
        }
    }
}

void ControlPainter::PaintControl(const ControlView& view)
{
    // Every kind other than Button is painted as a combo box.
    if (view.kind == ControlKind::Button) {
        PaintButton(view);
    } else {
        PaintComboBox(view);
    }
}

void ControlPainter::PaintButton(const ControlView& view)
{
    const RECT& area = view.rect;
    Fill(area, classic::face);
    RECT label = Inset(area, 2);
    if (view.pressed) {
        FlatPressedEdge(area);
        // The caption sinks with the button.
        label = RECT{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
    } else {
        RaisedEdge(area);
    }
    Text(label, view.text, classic::windowText, TextAlign::Centre);
    if (view.focused) {
        // Four pixels in, the focus rectangle stays clear of the two-pixel edge. It comes last, so
        // neither the face nor the caption covers it.
        FocusRectangle(Inset(area, 4), classic::windowText);
    }
}

void ControlPainter::PaintComboBox(const ControlView& view)
{
    // Only the position and width of the control's rectangle are used. PaintOpenList derives the
    // field by the same call, which keeps the list attached to it.
    const RECT field = controls::ComboFieldRect(view.rect.left, view.rect.top, view.rect.right - view.rect.left);
    const RECT inside = Inset(field, 2);
    Fill(inside, classic::window);
    SunkenEdge(field);

    // The maximum keeps the button inside a field that is narrower than a scroll bar.
    const RECT button{std::max(inside.left, inside.right - scrollBarWidth), inside.top, inside.right, inside.bottom};
    Fill(button, classic::face);
    const int arrowX = (button.left + button.right) / 2;
    const int arrowY = (button.top + button.bottom) / 2;
    if (view.dropped) {
        Frame(button, classic::shadow);
        // The arrow moves one pixel right and down while the list is open, like the caption of a
        // pressed button.
        DownArrow(arrowX + 1, arrowY + 1);
    } else {
        RaisedEdge(button);
        DownArrow(arrowX, arrowY);
    }

    // The selected item, highlighted while the box has the focus, as a drop-down list shows it.
    const RECT textBox{inside.left + 1, inside.top + 1, button.left - 1, inside.bottom - 1};
    if (view.focused) {
        Fill(textBox, classic::selection);
        Text(textBox, view.text, classic::selectionText, TextAlign::Left);
        FocusRectangle(textBox, classic::selectionText);
    } else {
        Text(textBox, view.text, classic::windowText, TextAlign::Left);
    }
}

void ControlPainter::PaintOpenList(const ControlView& view)
{
    if (!view.dropped || view.visibleItems <= 0) {
        return;
    }
    const RECT field = controls::ComboFieldRect(view.rect.left, view.rect.top, view.rect.right - view.rect.left);
    const RECT list = controls::ComboListRect(field, view.visibleItems, view.listAbove);
    Fill(list, classic::window);
    Frame(list, classic::windowFrame);

    const int itemCount = static_cast<int>(view.items.size());
    const bool scrolls = itemCount > view.visibleItems;
    // Leaves out the frame's right line and, when the list scrolls, the bar, so neither text nor
    // selection runs beneath it.
    const int textRight = list.right - 1 - (scrolls ? scrollBarWidth : 0);
    for (int row = 0; row < view.visibleItems; ++row) {
        const int item = view.topItem + row;
        // Rows without an item keep the plain background, for example when topItem is close to the
        // end or the list has fewer items than rows.
        if (item < 0 || item >= itemCount) {
            continue;
        }
        const RECT cell = controls::ComboRowRect(list, row);
        // The list's frame is drawn over the first and last rows' outer lines.
        const RECT inner{cell.left + 1, std::max(cell.top, list.top + 1), textRight,
                         std::min(cell.bottom, list.bottom - 1)};
        if (item == view.highlight) {
            Fill(inner, classic::selection);
            Text(inner, view.items[static_cast<std::size_t>(item)], classic::selectionText, TextAlign::Left);
        } else {
            Text(inner, view.items[static_cast<std::size_t>(item)], classic::windowText, TextAlign::Left);
        }
    }

    if (scrolls) {
        // Where the shown rows sit in the whole list.
        const RECT track{textRight, list.top + 1, list.right - 1, list.bottom - 1};
        Fill(track, classic::scrollTrack);
        const int trackHeight = track.bottom - track.top;
        // The thumb's share of the track is the visible share of the items, but at least 8 pixels.
        // A track of 120 with 8 of 40 items visible gives 24.
        const int thumbHeight = std::max(8, trackHeight * view.visibleItems / itemCount);
        const int travel = trackHeight - thumbHeight;
        const int lastTop = itemCount - view.visibleItems;
        // Spreads the possible top items over the free travel. In the same example travel is 96
        // and lastTop 32, so topItem 16 puts the thumb 48 below the track's top. The clamp keeps
        // it within the track for a topItem out of range.
        const int thumbTop = track.top + (lastTop > 0 ? travel * std::clamp(view.topItem, 0, lastTop) / lastTop : 0);
        const RECT thumb{track.left, thumbTop, track.right, thumbTop + thumbHeight};
        Fill(thumb, classic::face);
        RaisedEdge(thumb);
    }
}

// Returns the index of the open list left for the caller to paint, or -1. With popUp set, the
// first open list is held back this way and any further ones are painted here; without it, all are
// painted here.
int PaintWindowControls(const DriverHost& host, HWND window, PaintSurface& surface, bool popUp)
{
    const int count = host.ControlCount(window);
    ControlPainter painter(surface);
    ControlView view;
    for (int index = 0; index < count; ++index) {
        // A control the host does not deliver is skipped, so the view, which is reused between
        // rounds, is never painted with a previous control's contents.
        if (host.GetControl(window, index, view) && view.visible) {
            painter.PaintControl(view);
        }
    }
    int listed = -1;
    for (int index = 0; index < count; ++index) {
        if (host.GetControl(window, index, view) && view.visible && view.dropped && view.visibleItems > 0) {
            if (listed < 0 && popUp) {
                listed = index;
            } else {
                painter.PaintOpenList(view);
            }
        }
    }
    return listed;
}

}  // namespace portable::drivers
