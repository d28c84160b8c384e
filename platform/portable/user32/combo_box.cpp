// The predefined "ComboBox" control, as a drop-down list. The controls live in the layer,
// not in a driver, so that every driver shows the same behaviour; drivers only draw them.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/portable/user32/driver_host.h"
#include "platform/portable/include/controls.h"
#include "platform/portable/user32/user32_private.h"

namespace portable::user32 {

namespace {

using controls::comboFieldHeight;
using controls::comboItemHeight;

int ItemCount(const Window& w) { return static_cast<int>(w.combo.items.size()); }

int VisibleItems(const Window& w) { return controls::ComboVisibleItems(w.combo.createdHeight, ItemCount(w)); }

void KeepVisible(Window& w, int item)
{
    const int shown = VisibleItems(w);
    if (item < 0 || shown <= 0) return;
    if (item < w.combo.topItem) w.combo.topItem = item;
    if (item >= w.combo.topItem + shown) w.combo.topItem = item - shown + 1;
}

// Every index the box holds stays inside its list when items come or go, also while the
// list is open: cancelling it restores the selection it opened with, which must still name
// an item (or none), and the open list must never start past the last item.
void FitIndices(Window& w)
{
    ComboState& combo = w.combo;
    const int count = ItemCount(w);
    const int lastTop = std::max(0, count - VisibleItems(w));
    combo.topItem = std::clamp(combo.topItem, 0, lastTop);
    combo.highlight = std::min(combo.highlight, count - 1);
}

// An index into the list after the item at index was removed: -1 if it named that item.
int AfterRemoval(int held, int index)
{
    if (held == index) return -1;
    return held > index ? held - 1 : held;
}

// An index into the list after an item was inserted at index (-1 stays -1).
int AfterInsertion(int held, int index) { return held >= index ? held + 1 : held; }

// The item under (x, y) in the combo box's own client coordinates, or -1.
int ItemAt(const Window& w, int x, int y)
{
    if (!w.combo.dropped) return -1;
    const RECT list = controls::ComboListRect(controls::ComboFieldRect(0, 0, w.width), VisibleItems(w), w.combo.listAbove);
    if (!controls::Contains(list, x, y)) return -1;
    const int item = w.combo.topItem + (y - list.top) / comboItemHeight;
    return item < ItemCount(w) ? item : -1;
}

// The system opens the list above its box when the screen has no room for it below and
// more above; where the driver cannot tell where the window is, below.
bool OpensAbove(Window& w)
{
    const Window* top = TopLevelOf(&w);
    if (top == nullptr) return false;
    const std::optional<RECT> screen = Driver().ScreenArea(top->handle);
    if (!screen) return false;
    const POINT origin = OriginInTopLevel(w);
    const RECT field = controls::ComboFieldRect(origin.x, origin.y, w.width);
    const RECT below = controls::ComboListRect(field, VisibleItems(w));
    return below.bottom > screen->bottom && field.top - screen->top > screen->bottom - field.bottom;
}

// Each notification may destroy the control (or its parent): the caller looks the window
// up again after every one.
bool Notify(HWND handle, int code)
{
    Window* w = Lookup(handle);
    if (w == nullptr) return false;
    NotifyParent(*w, code);
    return Lookup(handle) != nullptr;
}

void Open(HWND handle)
{
    Window* w = Lookup(handle);
    if (w == nullptr || w->combo.dropped) return;
    if (!Notify(handle, CBN_DROPDOWN)) return;
    w = Lookup(handle);
    w->combo.dropped = true;
    w->combo.listAbove = OpensAbove(*w);
    w->combo.selectionWhenOpened = w->combo.selection;
    w->combo.highlight = w->combo.selection;
    w->combo.topItem = 0;
    KeepVisible(*w, w->combo.highlight);
    SetCapture(handle);
    TellDriverChanged(*w);
}

void CloseList(Window& w)
{
    w.combo.dropped = false;
    w.combo.tracking = false;
    w.combo.pressedItem = -1;
    w.combo.highlight = -1;
    ReleaseCapture(w.handle);
    TellDriverChanged(w);
}

// Closes the open list taking item (the selection stays if item is -1).
void CloseAccepting(HWND handle, int item)
{
    Window* w = Lookup(handle);
    if (w == nullptr || !w->combo.dropped) return;
    // Keys moved the selection already, each with its own notification.
    const int before = w->combo.selection;
    if (item >= 0) w->combo.selection = item;
    const int after = w->combo.selection;
    CloseList(*w);
    if (!Notify(handle, CBN_SELENDOK) || !Notify(handle, CBN_CLOSEUP)) return;
    if (after != before) Notify(handle, CBN_SELCHANGE);
}

// Closes the open list restoring the selection it had when it opened.
void CloseCancelling(HWND handle)
{
    Window* w = Lookup(handle);
    if (w == nullptr || !w->combo.dropped) return;
    const int restored = w->combo.selectionWhenOpened;
    const bool changed = w->combo.selection != restored;
    w->combo.selection = restored;
    CloseList(*w);
    if (!Notify(handle, CBN_SELENDCANCEL) || !Notify(handle, CBN_CLOSEUP)) return;
    if (changed) Notify(handle, CBN_SELCHANGE);
}

// The item the keyboard moves from: the open list's highlight, else the selection.
int KeyboardItem(const Window& w) { return w.combo.dropped ? w.combo.highlight : w.combo.selection; }

// Selects item from the keyboard or the wheel: the open list highlights it and keeps it in
// view, and the parent hears of each new selection at once, not only when the list closes.
// In the closed box each new selection is also a selection ended: CBN_SELENDOK comes first,
// as under the system's combo box.
void MoveTo(Window& w, int item)
{
    const bool dropped = w.combo.dropped;
    if (dropped) {
        w.combo.highlight = item;
        KeepVisible(w, item);
    }
    const bool changed = item != w.combo.selection;
    w.combo.selection = item;
    TellDriverChanged(w);
    if (!changed) return;
    const HWND handle = w.handle;
    if (!dropped && !Notify(handle, CBN_SELENDOK)) return;
    Notify(handle, CBN_SELCHANGE);
}

void Step(HWND handle, int direction)
{
    Window* w = Lookup(handle);
    if (w == nullptr || ItemCount(*w) == 0) return;
    const int current = KeyboardItem(*w);
    MoveTo(*w, current < 0 ? 0 : std::clamp(current + direction, 0, ItemCount(*w) - 1));
}

// The letters of the ANSI code page (Windows-1252) in one case: ASCII, the accented
// capitals 0xC0..0xDE (but the multiplication sign) 0x20 below their small letters, and
// the four pairs that sit elsewhere.
unsigned char Lowercase(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;  // S with caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z with caron
    case 0x9F: return 0xFF;  // Y with diaeresis
    default: return c;
    }
}

// The item a typed character picks: the first after `after` (-1: from the top) whose text
// starts with that character in either case, going round past the end; -1 if there is none.
// Typing the same letter again so walks through every item that starts with it.
int ItemStartingWith(const Window& w, int after, unsigned char character)
{
    const int count = ItemCount(w);
    const unsigned char wanted = Lowercase(character);
    for (int step = 1; step <= count; ++step) {
        const int item = (std::max(after, -1) + step) % count;
        const std::string& text = w.combo.items[static_cast<std::size_t>(item)];
        if (!text.empty() && Lowercase(static_cast<unsigned char>(text[0])) == wanted) return item;
    }
    return -1;
}

void TypeCharacter(HWND handle, unsigned char character)
{
    Window* w = Lookup(handle);
    // Return, Escape, Backspace and Tab come as characters too; they name no item.
    if (w == nullptr || character < 0x20 || ItemCount(*w) == 0) return;
    const int item = ItemStartingWith(*w, KeyboardItem(*w), character);
    if (item >= 0) MoveTo(*w, item);
}

// The open list scrolls by rows, its highlight staying on its item.
void ScrollList(Window& w, int rows)
{
    const int lastTop = std::max(0, ItemCount(w) - VisibleItems(w));
    const int top = std::clamp(w.combo.topItem + rows, 0, lastTop);
    if (top == w.combo.topItem) return;
    w.combo.topItem = top;
    TellDriverChanged(w);
}

// One notch of the wheel is one item: the closed box selects the item before (wheel turned
// away from the user) or after the selection, the open list scrolls by one row. Turns
// smaller than a notch (fine-grained wheels, touchpads) add up to one.
void TurnWheel(HWND handle, int turn)
{
    Window* w = Lookup(handle);
    if (w == nullptr) return;
    ComboState& combo = w->combo;
    // Turning back throws away what was left of the other direction.
    if ((combo.wheelTurn > 0 && turn < 0) || (combo.wheelTurn < 0 && turn > 0)) combo.wheelTurn = 0;
    combo.wheelTurn += turn;
    const int notches = combo.wheelTurn / WHEEL_DELTA;
    combo.wheelTurn -= notches * WHEEL_DELTA;
    if (notches == 0) return;
    if (combo.dropped) {
        ScrollList(*w, -notches);
        return;
    }
    // Notch by notch, each selection with its own notification, as many key presses would.
    const int direction = notches > 0 ? -1 : +1;
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        if (Lookup(handle) == nullptr) return;
        Step(handle, direction);
    }
}

LRESULT InsertItem(Window& w, int index, LPARAM text)
{
    const char* s = reinterpret_cast<const char*>(text);
    auto& items = w.combo.items;
    if (index < -1 || index > ItemCount(w)) return CB_ERR;
    if (index == -1) index = ItemCount(w);
    try {
        items.insert(items.begin() + index, s != nullptr ? s : "");
    } catch (const std::bad_alloc&) {
        return CB_ERRSPACE;  // no room for the item: the list is as it was
    }
    ComboState& combo = w.combo;
    combo.selection = AfterInsertion(combo.selection, index);
    combo.selectionWhenOpened = AfterInsertion(combo.selectionWhenOpened, index);
    combo.highlight = AfterInsertion(combo.highlight, index);
    combo.pressedItem = AfterInsertion(combo.pressedItem, index);
    FitIndices(w);
    TellDriverChanged(w);
    return index;
}

}  // namespace

void InitialiseComboBox(Window& w, const CREATESTRUCTA& create)
{
    // The created height is the room for the open list; the box itself is one row.
    w.combo.createdHeight = create.cy;
    w.height = comboFieldHeight;
}

LRESULT CALLBACK ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(window);
    if (w == nullptr) return 0;
    ComboState& combo = w->combo;
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case CB_ADDSTRING:
        return InsertItem(*w, -1, lParam);
    case CB_INSERTSTRING:
        return InsertItem(*w, index, lParam);
    case CB_DELETESTRING: {
        if (index < 0 || index >= ItemCount(*w)) return CB_ERR;
        combo.items.erase(combo.items.begin() + index);
        combo.selection = AfterRemoval(combo.selection, index);
        combo.selectionWhenOpened = AfterRemoval(combo.selectionWhenOpened, index);
        combo.pressedItem = AfterRemoval(combo.pressedItem, index);
        // The open list keeps a highlight on the item that took the deleted one's place.
        if (combo.highlight > index) --combo.highlight;
        FitIndices(*w);
        TellDriverChanged(*w);
        return ItemCount(*w);
    }
    case CB_GETCOUNT:
        return ItemCount(*w);
    case CB_GETCURSEL:
        return combo.selection >= 0 ? combo.selection : CB_ERR;
    case CB_SETCURSEL:
        // Out of range and -1 both clear the selection and answer CB_ERR.
        if (index < 0 || index >= ItemCount(*w)) {
            combo.selection = -1;
            TellDriverChanged(*w);
            return CB_ERR;
        }
        combo.selection = index;
        if (combo.dropped) {
            combo.highlight = index;
            KeepVisible(*w, index);
        }
        TellDriverChanged(*w);
        return index;
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= ItemCount(*w)) return CB_ERR;
        return static_cast<LRESULT>(combo.items[static_cast<std::size_t>(index)].size());
    case CB_GETLBTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (index < 0 || index >= ItemCount(*w) || out == nullptr) return CB_ERR;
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
        TellDriverChanged(*w);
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
            w = Lookup(window);
            if (w == nullptr || TheState().focus != window) return 0;
            Open(window);
            if ((w = Lookup(window)) != nullptr && w->combo.dropped) w->combo.tracking = true;
            return 0;
        }
        const int item = ItemAt(*w, x, y);
        if (item >= 0) {
            combo.pressedItem = item;
            combo.highlight = item;
            TellDriverChanged(*w);
        } else {
            // On the box itself or anywhere else: the open list closes as it was.
            CloseCancelling(window);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int item = ItemAt(*w, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (item >= 0 && item != combo.highlight) {
            combo.highlight = item;
            KeepVisible(*w, item);
            TellDriverChanged(*w);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int item = ItemAt(*w, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        const bool chosen = item >= 0 && (combo.tracking || combo.pressedItem == item);
        combo.tracking = false;
        combo.pressedItem = -1;
        if (chosen) CloseAccepting(window, item);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Step(window, -1); break;
        case VK_DOWN: Step(window, +1); break;
        case VK_RETURN:
            if (combo.dropped) CloseAccepting(window, combo.highlight);
            break;
        case VK_ESCAPE:
            if (combo.dropped) CloseCancelling(window);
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
        TellDriverChanged(*w);
        Notify(window, CBN_SETFOCUS);
        return 0;
    case WM_CAPTURECHANGED:
        // The system took the mouse (the window is being moved): the list closes as it was.
        if (combo.dropped) CloseCancelling(window);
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
        if ((w = Lookup(window)) == nullptr) return 0;
        TellDriverChanged(*w);
        Notify(window, CBN_KILLFOCUS);
        return 0;
    default:
        return DefControlProcedure(window, message, wParam, lParam);
    }
}

}  // namespace portable::user32
