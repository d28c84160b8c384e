// The predefined "ComboBox" control, as a drop-down list. The controls live in the layer,
// not in a driver, so that every driver shows the same behaviour; drivers only draw them.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/portable/include/controls.h"
#include "platform/portable/user32/driver_host.h"
#include "platform/portable/user32/user32_private.h"

namespace portable::user32 {

namespace {

using controls::comboFieldHeight;
using controls::comboItemHeight;

int ItemCount(const Window& box)
{
    return static_cast<int>(box.combo.items.size());
}

int VisibleItems(const Window& box)
{
    return controls::ComboVisibleItems(box.combo.createdHeight, ItemCount(box));
}

void KeepVisible(Window& box, int item)
{
    const int shown = VisibleItems(box);
    if (item < 0 || shown <= 0) {
        return;
    }
    if (item < box.combo.topItem) {
        box.combo.topItem = item;
    }
    if (item >= box.combo.topItem + shown) {
        box.combo.topItem = item - shown + 1;
    }
}

// Every index the box holds stays inside its list when items come or go, also while the
// list is open: cancelling it restores the selection it opened with, which must still name
// an item (or none), and the open list must never start past the last item.
void FitIndices(Window& box)
{
    ComboState& combo = box.combo;
    const int count = ItemCount(box);
    const int lastTop = std::max(0, count - VisibleItems(box));
    combo.topItem = std::clamp(combo.topItem, 0, lastTop);
    combo.highlight = std::min(combo.highlight, count - 1);
}

// An index into the list after the item at index was removed: -1 if it named that item.
int AfterRemoval(int held, int index)
{
    if (held == index) {
        return -1;
    }
    return held > index ? held - 1 : held;
}

// An index into the list after an item was inserted at index (-1 stays -1).
int AfterInsertion(int held, int index) { return held >= index ? held + 1 : held; }

// The item under (x, y) in the combo box's own client coordinates, or -1.
int ItemAt(const Window& box, int x, int y)
{
    if (!box.combo.dropped) {
        return -1;
    }
    const RECT list =
        controls::ComboListRect(controls::ComboFieldRect(0, 0, box.width), VisibleItems(box), box.combo.listAbove);
    if (!controls::Contains(list, x, y)) {
        return -1;
    }
    const int item = box.combo.topItem + (y - list.top) / comboItemHeight;
    return item < ItemCount(box) ? item : -1;
}

// The system opens the list above its box when the screen has no room for it below and
// more above; where the driver cannot tell where the window is, below.
bool OpensAbove(Window& box)
{
    const Window* top = TopLevelOf(&box);
    if (top == nullptr) {
        return false;
    }
    const std::optional<RECT> screen = Driver().ScreenArea(top->handle);
    if (!screen) {
        return false;
    }
    const POINT origin = OriginInTopLevel(box);
    const RECT field = controls::ComboFieldRect(origin.x, origin.y, box.width);
    const RECT below = controls::ComboListRect(field, VisibleItems(box));
    return below.bottom > screen->bottom && field.top - screen->top > screen->bottom - field.bottom;
}

// Each notification may destroy the control (or its parent): the caller looks the window
// up again after every one.
bool Notify(HWND handle, int code)
{
    Window* box = Lookup(handle);
    if (box == nullptr) {
        return false;
    }
    NotifyParent(*box, code);
    return Lookup(handle) != nullptr;
}

void Open(HWND handle)
{
    Window* box = Lookup(handle);
    if (box == nullptr || box->combo.dropped) {
        return;
    }
    if (!Notify(handle, CBN_DROPDOWN)) {
        return;
    }
    box = Lookup(handle);
    box->combo.dropped = true;
    box->combo.listAbove = OpensAbove(*box);
    box->combo.selectionWhenOpened = box->combo.selection;
    box->combo.highlight = box->combo.selection;
    box->combo.topItem = 0;
    KeepVisible(*box, box->combo.highlight);
    SetCapture(handle);
    TellDriverChanged(*box);
}

void CloseList(Window& box)
{
    box.combo.dropped = false;
    box.combo.tracking = false;
    box.combo.pressedItem = -1;
    box.combo.highlight = -1;
    ReleaseCapture(box.handle);
    TellDriverChanged(box);
}

// Closes the open list taking item (the selection stays if item is -1).
void CloseAccepting(HWND handle, int item)
{
    Window* box = Lookup(handle);
    if (box == nullptr || !box->combo.dropped) {
        return;
    }
    // Keys moved the selection already, each with its own notification.
    const int before = box->combo.selection;
    if (item >= 0) {
        box->combo.selection = item;
    }
    const int after = box->combo.selection;
    CloseList(*box);
    if (!Notify(handle, CBN_SELENDOK) || !Notify(handle, CBN_CLOSEUP)) {
        return;
    }
    if (after != before) {
        Notify(handle, CBN_SELCHANGE);
    }
}

// Closes the open list restoring the selection it had when it opened.
void CloseCancelling(HWND handle)
{
    Window* box = Lookup(handle);
    if (box == nullptr || !box->combo.dropped) {
        return;
    }
    const int restored = box->combo.selectionWhenOpened;
    const bool changed = box->combo.selection != restored;
    box->combo.selection = restored;
    CloseList(*box);
    if (!Notify(handle, CBN_SELENDCANCEL) || !Notify(handle, CBN_CLOSEUP)) {
        return;
    }
    if (changed) {
        Notify(handle, CBN_SELCHANGE);
    }
}

// The item the keyboard moves from: the open list's highlight, else the selection.
int KeyboardItem(const Window& box)
{
    return box.combo.dropped ? box.combo.highlight : box.combo.selection;
}

// Selects item from the keyboard or the wheel: the open list highlights it and keeps it in
// view, and the parent hears of each new selection at once, not only when the list closes.
// In the closed box each new selection is also a selection ended: CBN_SELENDOK comes first,
// as under the system's combo box.
void MoveTo(Window& box, int item)
{
    const bool dropped = box.combo.dropped;
    if (dropped) {
        box.combo.highlight = item;
        KeepVisible(box, item);
    }
    const bool changed = item != box.combo.selection;
    box.combo.selection = item;
    TellDriverChanged(box);
    if (!changed) {
        return;
    }
    const HWND handle = box.handle;
    if (!dropped && !Notify(handle, CBN_SELENDOK)) {
        return;
    }
    Notify(handle, CBN_SELCHANGE);
}

void Step(HWND handle, int direction)
{
    Window* box = Lookup(handle);
    if (box == nullptr || ItemCount(*box) == 0) {
        return;
    }
    const int current = KeyboardItem(*box);
    MoveTo(*box, current < 0 ? 0 : std::clamp(current + direction, 0, ItemCount(*box) - 1));
}

// The letters of the ANSI code page (Windows-1252) in one case: ASCII, the accented
// capitals 0xC0..0xDE (but the multiplication sign) 0x20 below their small letters, and
// the four pairs that sit elsewhere.
unsigned char Lowercase(unsigned char character)
{
    if ((character >= 'A' && character <= 'Z') || (character >= 0xC0 && character <= 0xDE && character != 0xD7)) {
        return static_cast<unsigned char>(character + 0x20);
    }
    switch (character) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return character;
    }
}

// The item a typed character picks: the first after `after` (-1: from the top) whose text
// starts with that character in either case, going round past the end; -1 if there is none.
// Typing the same letter again so walks through every item that starts with it.
int ItemStartingWith(const Window& box, int after, unsigned char character)
{
    const int count = ItemCount(box);
    const unsigned char wanted = Lowercase(character);
    for (int step = 1; step <= count; ++step) {
        const int item = (std::max(after, -1) + step) % count;
        const std::string& text = box.combo.items[static_cast<std::size_t>(item)];
        if (!text.empty() && Lowercase(static_cast<unsigned char>(text[0])) == wanted) {
            return item;
        }
    }
    return -1;
}

void TypeCharacter(HWND handle, unsigned char character)
{
    Window* box = Lookup(handle);
    // Return, Escape, Backspace and Tab come as characters too; they name no item.
    if (box == nullptr || character < 0x20 || ItemCount(*box) == 0) {
        return;
    }
    const int item = ItemStartingWith(*box, KeyboardItem(*box), character);
    if (item >= 0) {
        MoveTo(*box, item);
    }
}

// The open list scrolls by rows, its highlight staying on its item.
void ScrollList(Window& box, int rows)
{
    const int lastTop = std::max(0, ItemCount(box) - VisibleItems(box));
    const int top = std::clamp(box.combo.topItem + rows, 0, lastTop);
    if (top == box.combo.topItem) {
        return;
    }
    box.combo.topItem = top;
    TellDriverChanged(box);
}

// One notch of the wheel is one item: the closed box selects the item before (wheel turned
// away from the user) or after the selection, the open list scrolls by one row. Turns
// smaller than a notch (fine-grained wheels, touchpads) add up to one.
void TurnWheel(HWND handle, int turn)
{
    Window* box = Lookup(handle);
    if (box == nullptr) {
        return;
    }
    ComboState& combo = box->combo;
    // Turning back throws away what was left of the other direction.
    if ((combo.wheelTurn > 0 && turn < 0) || (combo.wheelTurn < 0 && turn > 0)) {
        combo.wheelTurn = 0;
    }
    combo.wheelTurn += turn;
    const int notches = combo.wheelTurn / WHEEL_DELTA;
    combo.wheelTurn -= notches * WHEEL_DELTA;
    if (notches == 0) {
        return;
    }
    if (combo.dropped) {
        ScrollList(*box, -notches);
        return;
    }
    // Notch by notch, each selection with its own notification, as many key presses would.
    const int direction = notches > 0 ? -1 : +1;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        if (Lookup(handle) == nullptr) {
            return;
        }
        Step(handle, direction);
    }
}

LRESULT InsertItem(Window& box, int index, LPARAM text)
{
    const char* itemText = reinterpret_cast<const char*>(text);
    auto& items = box.combo.items;
    if (index < -1 || index > ItemCount(box)) {
        return CB_ERR;
    }
    if (index == -1) {
        index = ItemCount(box);
    }
    try {
        items.insert(items.begin() + index, itemText != nullptr ? itemText : "");
    } catch (const std::bad_alloc&) {
        return CB_ERRSPACE;  // no room for the item: the list is as it was
    }
    ComboState& combo = box.combo;
    combo.selection = AfterInsertion(combo.selection, index);
    combo.selectionWhenOpened = AfterInsertion(combo.selectionWhenOpened, index);
    combo.highlight = AfterInsertion(combo.highlight, index);
    combo.pressedItem = AfterInsertion(combo.pressedItem, index);
    FitIndices(box);
    TellDriverChanged(box);
    return index;
}

}  // namespace

void InitialiseComboBox(Window& box, const CREATESTRUCTA& create)
{
    // The created height is the room for the open list; the box itself is one row.
    box.combo.createdHeight = create.cy;
    box.height = comboFieldHeight;
}

LRESULT CALLBACK ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* box = Lookup(window);
    if (box == nullptr) {
        return 0;
    }
    ComboState& combo = box->combo;
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_ADDSTRING: return InsertItem(*box, -1, lParam);
    case CB_INSERTSTRING: return InsertItem(*box, index, lParam);
    case CB_DELETESTRING: {
        if (index < 0 || index >= ItemCount(*box)) {
            return CB_ERR;
        }
        combo.items.erase(combo.items.begin() + index);
        combo.selection = AfterRemoval(combo.selection, index);
        combo.selectionWhenOpened = AfterRemoval(combo.selectionWhenOpened, index);
        combo.pressedItem = AfterRemoval(combo.pressedItem, index);
        // The open list keeps a highlight on the item that took the deleted one's place.
        if (combo.highlight > index) {
            --combo.highlight;
        }
        FitIndices(*box);
        TellDriverChanged(*box);
        return ItemCount(*box);
    }
    case CB_GETCOUNT: return ItemCount(*box);
    case CB_GETCURSEL:
        return combo.selection >= 0 ? combo.selection : CB_ERR;
    case CB_SETCURSEL:
        // Out of range and -1 both clear the selection and answer CB_ERR.
        if (index < 0 || index >= ItemCount(*box)) {
            combo.selection = -1;
            TellDriverChanged(*box);
            return CB_ERR;
        }
        combo.selection = index;
        if (combo.dropped) {
            combo.highlight = index;
            KeepVisible(*box, index);
        }
        TellDriverChanged(*box);
        return index;
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= ItemCount(*box)) {
            return CB_ERR;
        }
        return static_cast<LRESULT>(combo.items[static_cast<std::size_t>(index)].size());
    case CB_GETLBTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (index < 0 || index >= ItemCount(*box) || out == nullptr) {
            return CB_ERR;
        }
        const std::string& item = combo.items[static_cast<std::size_t>(index)];
        std::memcpy(out, item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case CB_RESETCONTENT:
        combo.items.clear();
        combo.selection = -1;
        combo.selectionWhenOpened = -1;
        combo.highlight = -1;
        combo.pressedItem = -1;
        combo.topItem = 0;
        TellDriverChanged(*box);
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam != 0) {
            Open(window);
        } else {
            CloseAccepting(window, -1);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo.dropped ? TRUE : FALSE;

    case WM_LBUTTONDOWN: {
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (!combo.dropped) {
            SetFocus(window);
            box = Lookup(window);
            if (box == nullptr || TheState().focus != window) {
                return 0;
            }
            Open(window);
            if ((box = Lookup(window)) != nullptr && box->combo.dropped) {
                box->combo.tracking = true;
            }
            return 0;
        }
        const int item = ItemAt(*box, x, y);
        if (item >= 0) {
            combo.pressedItem = item;
            combo.highlight = item;
            TellDriverChanged(*box);
        } else {
            // On the box itself or anywhere else: the open list closes as it was.
            CloseCancelling(window);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int item = ItemAt(*box, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (item >= 0 && item != combo.highlight) {
            combo.highlight = item;
            KeepVisible(*box, item);
            TellDriverChanged(*box);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int item = ItemAt(*box, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        const bool chosen = item >= 0 && (combo.tracking || combo.pressedItem == item);
        combo.tracking = false;
        combo.pressedItem = -1;
        if (chosen) {
            CloseAccepting(window, item);
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Step(window, -1); break;
        case VK_DOWN: Step(window, +1); break;
        case VK_RETURN:
            if (combo.dropped) {
                CloseAccepting(window, combo.highlight);
            }
            break;
        case VK_ESCAPE:
            if (combo.dropped) {
                CloseCancelling(window);
            }
            break;
        default: break;
        }
        return 0;
    case WM_CHAR:
        TypeCharacter(window, static_cast<unsigned char>(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        TurnWheel(window, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_SETFOCUS:
        TellDriverChanged(*box);
        Notify(window, CBN_SETFOCUS);
        return 0;
    case WM_CAPTURECHANGED:
        // The system took the mouse (the window is being moved): the list closes as it was.
        if (combo.dropped) {
            CloseCancelling(window);
        }
        return 0;
    case WM_KILLFOCUS:
        combo.wheelTurn = 0;
        // Another control taking the focus cancels the selection, open list or not, as the
        // system's combo box tells its parent.
        if (combo.dropped) {
            CloseCancelling(window);
        } else if (!Notify(window, CBN_SELENDCANCEL)) {
            return 0;
        }
        if ((box = Lookup(window)) == nullptr) {
            return 0;
        }
        TellDriverChanged(*box);
        Notify(window, CBN_KILLFOCUS);
        return 0;
    default:
        return DefControlProcedure(window, message, wParam, lParam);
    }
}

}  // namespace portable::user32
