// Native events from the driver, turned into messages; and what the driver may read.

#include "platform/portable/diagnostics.h"
#include "platform/portable/include/controls.h"
#include "platform/portable/include/keys.h"
#include "platform/portable/user32/driver_host.h"
#include "platform/portable/user32/user32.h"
#include "platform/portable/user32/user32_private.h"

namespace portable::user32 {

namespace {

// Turns the driver's key, mouse, focus and close events into window messages, and lets the driver
// read titles, class names and controls back. A mouse move or button passes the check in
// VisibleTopLevel, MouseTarget picks the receiver and its local coordinates, and PostInput queues
// the message with the flags from MouseKeyState. Key and button state in the shared State is
// stored before the checks for an active application or a visible window, so it stays current even
// when no message follows. Handlers hold a LayerCall while they activate windows or call a
// procedure directly.
WPARAM MouseKeyState()
{
    const State& state = TheState();
    WPARAM keyState = 0;
    if (state.mouseButtons[0] & 0x80) {
        keyState |= MK_LBUTTON;
    }
    if (state.mouseButtons[1] & 0x80) {
        keyState |= MK_RBUTTON;
    }
    if (state.mouseButtons[2] & 0x80) {
        keyState |= MK_MBUTTON;
    }
    if (state.ShiftDown()) {
        keyState |= MK_SHIFT;
    }
    if (state.ControlDown()) {
        keyState |= MK_CONTROL;
    }
    return keyState;
}

// Walks from the control up to its top-level window, so a visible control inside a hidden parent
// counts as hidden. The top-level window's own visibility is not consulted.
bool ShownInside(const Window& control)
{
    for (const Window* window = &control; window != nullptr && !window->IsTopLevel(); window = Lookup(window->parent)) {
        if (!(window->style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

// The deepest visible child under (x, y), in top-level client coordinates; the most
// recently created sibling is on top.
Window* ChildAt(Window& parent, int x, int y)
{
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
        Window* child = Lookup(*it);
        if (child == nullptr || !(child->style & WS_VISIBLE)) {
            continue;
        }
        const POINT origin = OriginInTopLevel(*child);
        const RECT area{origin.x, origin.y, origin.x + child->width, origin.y + child->height};
        if (controls::Contains(area, x, y)) {
            // x and y pass down unchanged because OriginInTopLevel measures from the top-level
            // window, not from the parent. The search only enters a child whose area holds the
            // point, so a grandchild lying outside its parent is not hit.
            Window* deeper = ChildAt(*child, x, y);
            return deeper != nullptr ? deeper : child;
        }
    }
    return nullptr;
}

// Where a mouse message at (x, y) over the top-level window goes, and its coordinates there.
Window* MouseTarget(Window& top, int x, int y, LPARAM& at)
{
    State& state = TheState();
    Window* target = Lookup(state.capture);
    // The capture holder gets the message wherever the pointer is; hit testing runs only without
    // one, and a point over no child goes to top itself.
    if (target == nullptr) {
        target = ChildAt(top, x, y);
        if (target == nullptr) {
            target = &top;
        }
    }
    const POINT origin = OriginInTopLevel(*target);
    Window* targetTop = TopLevelOf(target);
    int localX = x - origin.x, localY = y - origin.y;
    // With top at x 100 and targetTop at x 300, a localX of 10 becomes 10 + 100 - 300 = -190.
    if (targetTop != &top) {
        // Captured by a window of another top-level: translate through the screen.
        localX += top.x - targetTop->x;
        localY += top.y - targetTop->y;
    }
    // The pass through short keeps the sign within 16 bits: -190 is packed as 0xFF42, so the
    // receiver must read both halves as signed.
    at = MAKELPARAM(static_cast<WORD>(static_cast<short>(localX)), static_cast<WORD>(static_cast<short>(localY)));
    return target;
}

// Gives nullptr for an unknown handle, a child, a hidden window or one being destroyed, so callers
// need only one test before they use the result.
Window* VisibleTopLevel(HWND window)
{
    Window* top = Lookup(window);
    return top != nullptr && top->IsTopLevel() && top->visible && !top->destroying ? top : nullptr;
}

// Pre-order over the builtin controls inside window; stops when visit returns true.
template <typename Visitor>
bool VisitControls(Window& window, Visitor&& visit)
{
    // The visitor must not add or remove children, as that could invalidate this iteration.
    for (HWND handle : window.children) {
        Window* child = Lookup(handle);
        if (child == nullptr) {
            continue;
        }
        // A child of another class is not visited itself, but the walk still descends into it, so
        // builtin controls nested in it are found.
        if (child->windowClass->builtin != BuiltinClass::None && visit(*child)) {
            return true;
        }
        if (VisitControls(*child, visit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void KeyEvent(bool down, UINT virtualKey, UINT scanCode, bool extended, bool repeat)
{
    State& state = TheState();
    const UINT index = DirectInputKey(KeyScan{scanCode, extended});
    // Read before the table is overwritten: a second press without a release between them is
    // marked as a repeat even if the driver did not flag it.
    const bool wasDown = (state.keys[index] & 0x80) != 0;
    // Stored even while the application is inactive, so that a key released meanwhile does not
    // stay down in the table.
    state.keys[index] = down ? 0x80 : 0;
    if (!state.appActive) {
        return;
    }
    HWND target = state.focus != nullptr ? state.focus : state.activeWindow;
    if (target == nullptr) {
        return;
    }
    // The low word is a repeat count of 1, bits 16 to 23 the scan code and bit 24 the extended
    // flag. A first press of scan code 0x1E gives 0x001E0001, its release 0xC01E0001, since a
    // release also sets bit 30 (was down) and bit 31 (going up).
    DWORD flags = 1 | ((scanCode & 0xFF) << 16) | (extended ? 1u << 24 : 0u);
    if (down) {
        if (repeat || wasDown) {
            flags |= 1u << 30;
        }
    } else {
        flags |= (1u << 30) | (1u << 31);
    }
    PostInput(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, static_cast<LPARAM>(flags));
}

void MouseMove(HWND window, int x, int y)
{
    Window* top = VisibleTopLevel(window);
    if (top == nullptr) {
        return;
    }
    LPARAM at = 0;
    Window* target = MouseTarget(*top, x, y, at);
    PostInput(target->handle, WM_MOUSEMOVE, MouseKeyState(), at);
}

void MouseButton(HWND window, int button, bool down, int x, int y)
{
    State& state = TheState();
    // Bounds the index for mouseButtons and both message tables. Button 3 passes: its state is
    // stored and it can activate the window, but its table entries are 0, so it posts nothing.
    if (button < 0 || button > 3) {
        return;
    }
    // Must come before MouseKeyState runs, so that a left press carries MK_LBUTTON and its release
    // does not.
    state.mouseButtons[button] = down ? 0x80 : 0;
    Window* top = VisibleTopLevel(window);
    if (top == nullptr) {
        return;
    }
    if (down && (!state.appActive || state.activeWindow != window)) {
        LayerCall call;
        ActivateWindow(window, true);
        // The window may have been hidden or destroyed during activation, so it is looked up again
        // before the pointer is used.
        if ((top = VisibleTopLevel(window)) == nullptr) {
            return;
        }
    }
    static const UINT downMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, 0};
    static const UINT upMessages[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, 0};
    const UINT message = down ? downMessages[button] : upMessages[button];
    if (message == 0) {
        return;
    }
    LPARAM at = 0;
    Window* target = MouseTarget(*top, x, y, at);
    PostInput(target->handle, message, MouseKeyState(), at);
}

void MouseWheel(int delta)
{
    State& state = TheState();
    if (!state.appActive) {
        return;
    }
    HWND target = state.focus != nullptr ? state.focus : state.activeWindow;
    if (target == nullptr) {
        return;
    }
    const POINT at = Driver().CursorPosition();
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, so nothing is
    // translated to the target. The delta fills the high word: -120 is stored as 0xFF88 and read
    // back as signed.
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(MouseKeyState()), static_cast<WORD>(delta)),
              MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

void CloseRequest(HWND window)
{
    if (VisibleTopLevel(window) == nullptr) {
        return;
    }
    // As the system's close box does: a system command, whose default handling sends the
    // WM_CLOSE, so that a procedure sees both, in that order.
    PostInput(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FocusChange(HWND window, bool gained)
{
    LayerCall call;
    State& state = TheState();
    if (!gained) {
        DeactivateApp();
        return;
    }
    // Candidates are tried in order: the window named by the event, the last active one, then the
    // first usable entry of topLevels. If none is left, nothing is activated.
    HWND target = VisibleTopLevel(window) != nullptr ? window : state.lastActiveWindow;
    if (VisibleTopLevel(target) == nullptr) {
        target = nullptr;
    }
    if (target == nullptr) {
        for (HWND handle : state.topLevels) {
            if (VisibleTopLevel(handle) != nullptr) {
                target = handle;
                break;
            }
        }
    }
    if (target != nullptr) {
        ActivateWindow(target, false);
    }
}

void MovedOrMinimised(HWND window)
{
    LayerCall call;
    State& state = TheState();
    if (state.capture == nullptr || !IsDescendant(state.capture, window)) {
        return;
    }
    // The system's move takes the mouse for itself, and tells the window that held it.
    const HWND holder = state.capture;
    // Cleared before the call, so the procedure already sees no capture, and one it takes during
    // the message is not wiped afterwards.
    state.capture = nullptr;
    CallProcedure(holder, WM_CAPTURECHANGED, 0, 0);
}

// The view refers to the window's own text without a copy, so it must not be kept across a title
// change or the window's destruction.
std::string_view WindowTitle(HWND window)
{
    const Window* found = Lookup(window);
    return found != nullptr ? std::string_view{found->title} : std::string_view{};
}

std::string_view WindowClassName(HWND window)
{
    const Window* found = Lookup(window);
    return found != nullptr ? std::string_view{found->windowClass->name} : std::string_view{};
}

HWND FindTopLevelWindow(std::string_view title)
{
    const State& state = TheState();
    // Searched from the back, so among windows with equal titles the last in the container wins.
    for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
        const Window& window = *it->second;
        if (window.IsTopLevel() && window.visible && !window.destroying && window.title == title) {
            return window.handle;
        }
    }
    return nullptr;
}

// Counts with the same walk that GetControl indexes, so 0 to count - 1 are valid there as long as
// the window tree is unchanged.
int ControlCount(HWND topLevel)
{
    int count = 0;
    if (Window* top = Lookup(topLevel)) {
        VisitControls(*top, [&count](Window&) {
            ++count;
            return false;
        });
    }
    return count;
}

bool GetControl(HWND topLevel, int index, ControlView& view)
{
    Window* top = Lookup(topLevel);
    if (top == nullptr || index < 0) {
        return false;
    }
    Window* found = nullptr;
    int seen = 0;
    VisitControls(*top, [&](Window& candidate) {
        // For index 2 the first two controls see 0 and 1 and the walk goes on; the third matches
        // and ends it. An index past the end leaves found null and the caller's view untouched.
        if (seen++ != index) {
            return false;
        }
        found = &candidate;
        return true;
    });
    if (found == nullptr) {
        return false;
    }
    const Window& control = *found;
    const POINT origin = OriginInTopLevel(control);
    // Reset first, so that no field of the other kind survives from an earlier use of the same
    // view.
    view = ControlView{};
    view.window = control.handle;
    view.kind = control.windowClass->builtin == BuiltinClass::ComboBox ? ControlKind::ComboBox : ControlKind::Button;
    view.rect = RECT{origin.x, origin.y, origin.x + control.width, origin.y + control.height};
    view.visible = ShownInside(control);
    view.focused = TheState().focus == control.handle;
    if (view.kind == ControlKind::Button) {
        view.text = control.title;
        view.pressed = control.button.pressed;
    } else {
        const ComboState& combo = control.combo;
        view.items = combo.items;
        view.selection = combo.selection;
        // The size is cast to int so that a selection of -1, meaning none, compares as smaller; as
        // an unsigned value it would be huge and end in Fatal. Such a selection leaves the text
        // empty.
        if (combo.selection >= static_cast<int>(combo.items.size())) {
            Fatal("a combo box's selection lies past the end of its list");
        }
        if (combo.selection >= 0) {
            view.text = combo.items[static_cast<std::size_t>(combo.selection)];
        }
        view.dropped = combo.dropped;
        view.highlight = combo.highlight;
        view.topItem = combo.topItem;
        view.visibleItems = controls::ComboVisibleItems(combo.createdHeight, static_cast<int>(combo.items.size()));
        if (combo.dropped) {
            view.listAbove = combo.listAbove;
            view.list = controls::ComboListRect(view.rect, view.visibleItems, combo.listAbove);
        }
    }
    return true;
}

}  // namespace portable::user32
