/*
 * Paints buttons and combo boxes in the classic bevelled look with an SDL renderer. Edges, frames
 * and arrows are all built from Fill, while texts come as ready images from texts and are clipped
 * to their box. PaintControl draws a control in its closed form; PaintOpenList draws the dropped
 * list separately, so that it can be painted after the controls it covers.
 */
#include "platform/portable/drivers/sdl/control_painter.h"

#include <algorithm>

#include "platform/portable/include/controls.h"

namespace portable::sdl {

namespace {

// A rectangle smaller than twice by turns inside out, which IsEmpty catches before anything is
// drawn.
RECT Inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// right and bottom lie just outside the area, so equal edges already mean empty.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

SDL_Rect ToSdl(const RECT& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Space between a text and the left edge of its box.
constexpr int kTextIndent = 2;

}  // namespace

void ControlPainter::Fill(const RECT& area, std::uint32_t colour)
{
    if (IsEmpty(area)) {
        return;
    }
    // The colour is 0xRRGGBB and the casts keep the lowest byte: 0x123456 gives 0x12, 0x34 and
    // 0x56.
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                           static_cast<Uint8>(colour), 0xFF);
    const SDL_Rect rect = ToSdl(area);
    SDL_RenderFillRect(renderer, &rect);
}

// One line around area: the bottom and right lines over the whole length in bottomRight,
// then the top and left ones, which stop short of them, in topLeft.
void ControlPainter::Bevel(const RECT& area, std::uint32_t topLeft, std::uint32_t bottomRight)
{
    Fill(RECT{area.left, area.bottom - 1, area.right, area.bottom}, bottomRight);
    Fill(RECT{area.right - 1, area.top, area.right, area.bottom}, bottomRight);
    Fill(RECT{area.left, area.top, area.right - 1, area.top + 1}, topLeft);
    Fill(RECT{area.left, area.top, area.left + 1, area.bottom - 1}, topLeft);
}

// The sides overlap at the corners, which does not show because they share one colour.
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
    Bevel(area, classic::kHighlight, classic::kDarkShadow);
    Bevel(Inset(area, 1), classic::kLight, classic::kShadow);
}

// A pushed button: a dark frame around a shadow frame, no light at all.
void ControlPainter::FlatPressedEdge(const RECT& area)
{
    Frame(area, classic::kDarkShadow);
    Frame(Inset(area, 1), classic::kShadow);
}

// The reverse of RaisedEdge: shade on the top and left, light on the bottom and right.
void ControlPainter::SunkenEdge(const RECT& area)
{
    Bevel(area, classic::kShadow, classic::kHighlight);
    Bevel(Inset(area, 1), classic::kDarkShadow, classic::kLight);
}

// The platform's dotted focus rectangle: every other pixel, in the colour of the text it
// surrounds.
void ControlPainter::FocusRectangle(const RECT& area, std::uint32_t colour)
{
    if (IsEmpty(area)) {
        return;
    }
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                           static_cast<Uint8>(colour), 0xFF);
    // From left 10 to right 15 the dots fall on 10, 12 and 14. right and bottom are exclusive,
    // hence the - 1 for the far sides.
    for (int x = area.left; x < area.right; x += 2) {
        SDL_RenderDrawPoint(renderer, x, area.top);
        SDL_RenderDrawPoint(renderer, x, area.bottom - 1);
    }
    for (int y = area.top; y < area.bottom; y += 2) {
        SDL_RenderDrawPoint(renderer, area.left, y);
        SDL_RenderDrawPoint(renderer, area.right - 1, y);
    }
}

// A solid triangle four rows high, pointing down, its top row 7 pixels wide.
void ControlPainter::DownArrow(int centreX, int centreY)
{
    for (int row = 0; row < 4; ++row) {
        // Half widths of 3, 2, 1 and 0 give rows of 7, 5, 3 and 1 pixels, from centreY - 2 to
        // centreY + 1.
        const int half = 3 - row;
        const int y = centreY - 2 + row;
        Fill(RECT{centreX - half, y, centreX + half + 1, y + 1}, classic::kWindowText);
    }
}

void ControlPainter::Text(const RECT& area, std::string_view text, std::uint32_t colour, Align align)
{
    if (IsEmpty(area)) {
        return;
    }
    const TextImage* image = texts.Get(font, text, colour);
    if (image == nullptr) {
        return;
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // A centred text wider than its box starts left of it and loses both ends: 50 pixels in a box
    // of 40 begin 5 to the left. A left-aligned one loses only its end.
    const int x = align == Align::Centre ? area.left + (width - image->width) / 2 : area.left + kTextIndent;
    const int y = area.top + (height - image->height) / 2;
    const SDL_Rect clip = ToSdl(area);
    const SDL_Rect target{x, y, image->width, image->height};
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_RenderCopy(renderer, image->texture, nullptr, &target);
    // The clip belongs to the renderer and would cut off later drawing if it stayed set.
    SDL_RenderSetClipRect(renderer, nullptr);
}

void ControlPainter::PaintControl(const ControlView& view)
{
    // Whatever is not a button is painted as a combo box.
    if (view.kind == ControlKind::Button) {
        PaintButton(view);
    } else {
        PaintComboBox(view);
    }
}

void ControlPainter::PaintButton(const ControlView& view)
{
    const RECT& area = view.rect;
    Fill(area, classic::kFace);
    // Leaves out the two lines of the edge.
    RECT label = Inset(area, 2);
    if (view.pressed) {
        FlatPressedEdge(area);
        // The caption sinks with the button.
        label = RECT{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
    } else {
        RaisedEdge(area);
    }
    Text(label, view.text, classic::kWindowText, Align::Centre);
    if (view.focused) {
        // The focus rectangle stays in place when the button is pressed; only the caption moves.
        FocusRectangle(Inset(area, 4), classic::kWindowText);
    }
}

void ControlPainter::PaintComboBox(const ControlView& view)
{
    // Only the position and width of the control count here; its height is not used for the field.
    const RECT field = controls::ComboFieldRect(view.rect.left, view.rect.top, view.rect.right - view.rect.left);
    const RECT inside = Inset(field, 2);
    Fill(inside, classic::kWindow);
    SunkenEdge(field);

    // In a field narrower than the button, the button shrinks to the space inside and does not
    // stick out on the left.
    const RECT button{std::max(inside.left, inside.right - kScrollBarWidth), inside.top, inside.right, inside.bottom};
    Fill(button, classic::kFace);
    const int arrowX = (button.left + button.right) / 2;
    const int arrowY = (button.top + button.bottom) / 2;
    if (view.dropped) {
        Frame(button, classic::kShadow);
        // The arrow sinks by one pixel with its button, like a caption.
        DownArrow(arrowX + 1, arrowY + 1);
    } else {
        RaisedEdge(button);
        DownArrow(arrowX, arrowY);
    }

    // The selected item, highlighted while the box has the focus, as a drop-down list shows it.
    const RECT textBox{inside.left + 1, inside.top + 1, button.left - 1, inside.bottom - 1};
    if (view.focused) {
        Fill(textBox, classic::kSelection);
        Text(textBox, view.text, classic::kSelectionText, Align::Left);
        FocusRectangle(textBox, classic::kSelectionText);
    } else {
        Text(textBox, view.text, classic::kWindowText, Align::Left);
    }
}

void ControlPainter::PaintOpenList(const ControlView& view)
{
    if (!view.dropped || view.visibleItems <= 0) {
        return;
    }
    const RECT field = controls::ComboFieldRect(view.rect.left, view.rect.top, view.rect.right - view.rect.left);
    const RECT list = controls::ComboListRect(field, view.visibleItems);
    Fill(list, classic::kWindow);
    Frame(list, classic::kWindowFrame);

    const int itemCount = static_cast<int>(view.items.size());
    const bool scrolls = itemCount > view.visibleItems;
    // The 1 is the list's frame line; the scroll bar takes its width only when there are more
    // items than rows.
    const int textRight = list.right - 1 - (scrolls ? kScrollBarWidth : 0);
    for (int row = 0; row < view.visibleItems; ++row) {
        // Rows count from the top of the shown part: with topItem 3, row 2 shows item 5. Rows
        // without an item stay blank.
        const int item = view.topItem + row;
        if (item < 0 || item >= itemCount) {
            continue;
        }
        const RECT cell = controls::ComboItemRect(field, row);
        // The list's frame is drawn over the first and last rows' outer lines.
        const RECT inner{cell.left + 1, std::max(cell.top, list.top + 1), textRight,
                         std::min(cell.bottom, list.bottom - 1)};
        // highlight is an index into the whole list, not a row.
        if (item == view.highlight) {
            Fill(inner, classic::kSelection);
            Text(inner, view.items[static_cast<std::size_t>(item)], classic::kSelectionText, Align::Left);
        } else {
            Text(inner, view.items[static_cast<std::size_t>(item)], classic::kWindowText, Align::Left);
        }
    }

    if (scrolls) {
        // Where the shown rows sit in the whole list.
        const RECT track{textRight, list.top + 1, list.right - 1, list.bottom - 1};
        Fill(track, classic::kScrollTrack);
        const int trackHeight = track.bottom - track.top;
        // The thumb's share of the track is the share of items shown, but at least 8 pixels so
        // that it stays visible in a long list. A track of 100 with 5 of 20 items shown gives 25.
        const int thumbHeight = std::max(8, trackHeight * view.visibleItems / itemCount);
        const int travel = trackHeight - thumbHeight;
        const int lastTop = itemCount - view.visibleItems;
        // The thumb moves through what it leaves free of the track. With travel 75, lastTop 15 and
        // topItem 6 it sits 30 pixels down. Multiplying before dividing keeps the fraction from
        // being lost, and the clamp keeps the thumb inside the track.
        const int thumbTop = track.top + (lastTop > 0 ? travel * std::clamp(view.topItem, 0, lastTop) / lastTop : 0);
        const RECT thumb{track.left, thumbTop, track.right, thumbTop + thumbHeight};
        Fill(thumb, classic::kFace);
        RaisedEdge(thumb);
    }
}

}  // namespace portable::sdl
