#pragma once
// Where the predefined controls are: the one geometry that the layer's hit testing, the
// drivers' drawing and the tests' clicks share. All rectangles are in the client
// coordinates of the control's top-level window; a rectangle includes left/top and
// excludes right/bottom.

#include "platform/portable/include/win32_api.h"

namespace portable::controls {

// A CBS_DROPDOWNLIST combo box is this tall when closed, whatever height it was created
// with; the created height is the room for the closed box and its open list together.
inline constexpr int comboFieldHeight = 24;
// Each item of an open list.
inline constexpr int comboItemHeight = 20;

// The closed combo box at (x, y) of the given width.
constexpr RECT ComboFieldRect(int x, int y, int width)
{
    return RECT{x, y, x + width, y + comboFieldHeight};
}

// How many items an open list shows: as many as fit below the field in the created
// height, at least one, and no more than there are.
constexpr int ComboVisibleItems(int createdHeight, int itemCount)
{
    int fit = (createdHeight - comboFieldHeight) / comboItemHeight;
    if (fit < 1) {
        fit = 1;
    }
    return itemCount < fit ? itemCount : fit;
}

// The open list: directly below the field (or directly above it, where the screen has no
// room below), as wide as it, one row per shown item.
constexpr RECT ComboListRect(const RECT& field, int visibleItems, bool above = false)
{
    const int height = visibleItems * comboItemHeight;
    const int top = above ? field.top - height : field.bottom;
    return RECT{field.left, top, field.right, top + height};
}

// The row of an open list below its field that shows item topItem + row.
constexpr RECT ComboItemRect(const RECT& field, int row)
{
    const int top = field.bottom + row * comboItemHeight;
    return RECT{field.left, top, field.right, top + comboItemHeight};
}

// The row of the open list with this rectangle that shows item topItem + row.
constexpr RECT ComboRowRect(const RECT& list, int row)
{
    const int top = list.top + row * comboItemHeight;
    return RECT{list.left, top, list.right, top + comboItemHeight};
}

// The centre of a rectangle, where a test clicks.
constexpr POINT Centre(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

constexpr bool Contains(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace portable::controls
