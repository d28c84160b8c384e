// Window classes, windows, activation and focus.

#include <algorithm>
#include <strings.h>

#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/driver_host.h"
#include "platform/portable/user32/program_calls.h"
#include "platform/portable/user32/user32.h"
#include "platform/portable/user32/user32_private.h"

namespace portable::user32 {

// Built on the first call, so code that runs during static initialisation can already reach it.
// The rest of this file works on the one object returned here.
State& TheState()
{
    static State& state = *new State;
    return state;
}

LayerCall::LayerCall() { ++TheState().callDepth; }

// Calls nest: when a window procedure run by CallProcedure calls DestroyWindow, the depth goes
// from 2 back to 1 as DestroyWindow returns and nothing is freed. Only the step from 1 to 0
// empties the destroyed list, when no caller further up the stack can still hold a Window pointer
// from it.
LayerCall::~LayerCall()
{
    State& state = TheState();
    if (--state.callDepth == 0) {
        state.destroyed.clear();
    }
}

// Finds a window by its handle value and gives null for a null, unknown or removed handle.
// RemoveTree takes a window out of this map, so a lookup after running a window procedure is how
// callers learn whether the window survived it.
Window* Lookup(HWND window)
{
    if (window == nullptr) {
        return nullptr;
    }
    State& state = TheState();
    auto found = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
    return found == state.windows.end() ? nullptr : found->second.get();
}

// Climbs the parent handles. The result is null when the argument is null or when an ancestor is
// no longer in the map, so callers that cannot rule that out have to test it.
Window* TopLevelOf(Window* window)
{
    while (window != nullptr && window->parent != nullptr) {
        window = Lookup(window->parent);
    }
    return window;
}

bool IsDescendant(HWND window, HWND ancestor)
{
    for (Window* current = Lookup(window); current != nullptr; current = Lookup(current->parent)) {
        if (current->handle == ancestor) {
            return true;
        }
    }
    return false;
}

// Adds up positions from the window outwards and stops before the top-level window, whose own x
// and y are screen coordinates. A child at (10, 20) inside a child at (100, 50) of a top-level
// window at (300, 200) gives (110, 70).
POINT OriginInTopLevel(const Window& window)
{
    POINT origin{0, 0};
    for (const Window* current = &window; current != nullptr && current->parent != nullptr;
         current = Lookup(current->parent)) {
        origin.x += current->x;
        origin.y += current->y;
    }
    return origin;
}

// Delivers one message synchronously, and returns 0 without calling anything when the window is
// gone. Loops over copied handle lists rely on this to skip windows destroyed on the way. The
// procedure may destroy any window, its own included, so callers must look windows up again
// afterwards.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* target = Lookup(window);
    if (target == nullptr) {
        return 0;
    }
    LayerCall call;
    WNDPROC procedure = target->windowClass->procedure;
    Observer().MessageDelivered(window, message, wParam, lParam);
    // Only procedures of classes the program registered are marked as program code and have their
    // exceptions noted. The builtin controls belong to the layer and are called directly.
    const bool programs = target->windowClass->builtin == BuiltinClass::None;
    ProgramCode program(programs);
    if (!programs) {
        return procedure(window, message, wParam, lParam);
    }
    try {
        return procedure(window, message, wParam, lParam);
    } catch (...) {
        NoteProgramException();
        // Rethrown so that callers can undo their work; CreateWindowExA removes the half-made
        // window this way.
        throw;
    }
}

void NotifyParent(Window& control, int code)
{
    // The control id goes in the low word and the notification code in the high word: id 5 with
    // code 1 gives 0x00010005. The call is synchronous, so the parent may have destroyed the
    // control by the time it returns.
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(control.id), static_cast<WORD>(code));
    CallProcedure(control.parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control.handle));
}

void SetCapture(HWND window) { TheState().capture = window; }

void ReleaseCapture(HWND window)
{
    State& state = TheState();
    if (state.capture == window) {
        state.capture = nullptr;
    }
}

LRESULT DefControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // DestroyWindow released a capture inside the tree before the tree's WM_DESTROY
    // messages; a control may have taken it again while they ran.
    if (message == WM_DESTROY) {
        ReleaseCapture(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The driver is told about the top-level window, since only top-level windows get a native one.
// Without a native window, as after RemoveTree has taken it away, the change is dropped.
void TellDriverChanged(Window& window)
{
    if (Window* top = TopLevelOf(&window); top != nullptr && top->nativeCreated) {
        Driver().WindowChanged(top->handle);
    }
}

std::optional<WindowFacts> FindWindowFacts(HWND window)
{
    const Window* found = Lookup(window);
    if (found == nullptr) {
        return std::nullopt;
    }
    WindowFacts facts;
    facts.topLevel = found->IsTopLevel();
    facts.nativeWindow = found->nativeCreated;
    facts.x = found->x;
    facts.y = found->y;
    facts.width = found->width;
    facts.height = found->height;
    facts.title = found->title;
    facts.className = found->windowClass->name;
    return facts;
}

void OnForegroundChange(void (*listener)()) { TheState().foregroundListeners.push_back(listener); }

namespace {

void NotifyForegroundChange()
{
    // By index: a listener may register another one.
    const auto& listeners = TheState().foregroundListeners;
    // The size is read again on each turn, so a listener registered during the walk is called in
    // the same walk.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        listeners[i]();
    }
}

// Accepts a name or an atom carried in the pointer's value, as the Windows API does. Names compare
// without regard to case. The first match wins, which makes the order of the classes significant.
// A null name counts as atom 0, which matches no class because atoms start at 0xC000.
const WindowClass* FindClass(LPCSTR name)
{
    State& state = TheState();
    const bool byAtom = IS_INTRESOURCE(name);
    const ATOM atom = byAtom ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    for (const auto& windowClass : state.classes) {
        if (byAtom ? windowClass->atom == atom : strcasecmp(windowClass->name.c_str(), name) == 0) {
            return windowClass.get();
        }
    }
    return nullptr;
}

void RegisterBuiltinClasses()
{
    State& state = TheState();
    // An empty list means that nothing has been set up yet. This must therefore run before an
    // application class is added, or the builtin classes would be skipped for good; both
    // RegisterClassExA and CreateWindowExA call it first. ComboBox gets atom 0xC000 and Button
    // 0xC001, so the first application class gets 0xC002.
    if (!state.classes.empty()) {
        return;
    }
    auto add = [&state](const char* name, WNDPROC procedure, BuiltinClass builtin) {
        auto windowClass = std::make_unique<WindowClass>();
        windowClass->name = name;
        windowClass->atom = state.nextAtom++;
        windowClass->procedure = procedure;
        windowClass->builtin = builtin;
        state.classes.push_back(std::move(windowClass));
    };
    add("ComboBox", ComboBoxProcedure, BuiltinClass::ComboBox);
    add("Button", ButtonProcedure, BuiltinClass::Button);
}

// Handles run 0x10010, 0x10014, 0x10018 and are not handed out again. A stale handle therefore
// fails in Lookup instead of reaching a newer window, which the repeated lookups after procedure
// calls depend on.
HWND NewHandle()
{
    State& state = TheState();
    HWND handle = reinterpret_cast<HWND>(state.nextHandle);
    state.nextHandle += 4;
    return handle;
}

// The most recently activated visible top-level window other than except, or null.
HWND NextActivationCandidate(HWND except)
{
    // MoveToFront puts each activated window first and creation appends at the back, so the first
    // match is the most recently used one. A window being destroyed is passed over even while it
    // is still in the list.
    for (HWND handle : TheState().topLevels) {
        Window* candidate = Lookup(handle);
        if (handle != except && candidate != nullptr && candidate->visible && !candidate->destroying) {
            return handle;
        }
    }
    return nullptr;
}

void MoveToFront(HWND window)
{
    auto& order = TheState().topLevels;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    order.insert(order.begin(), window);
}

// A copy of a list of windows, to walk while procedures change the list. The few windows a
// program has fit inside it, so that walking them needs no memory: an activation or a
// destruction that ran out of memory half way would leave windows as no system leaves them.
class WindowSnapshot {
public:
    explicit WindowSnapshot(const std::vector<HWND>& windows) : count(windows.size())
    {
        // Up to 32 handles stay in the array; the 33rd sends the whole list to the vector, and
        // begin() picks the matching storage by the same test.
        if (count > inlineCapacity) {
            spilledWindows.assign(windows.begin(), windows.end());
        } else {
            std::copy(windows.begin(), windows.end(), inlineWindows);
        }
    }
    const HWND* begin() const { return count > inlineCapacity ? spilledWindows.data() : inlineWindows; }
    const HWND* end() const { return begin() + count; }

private:
    static constexpr std::size_t inlineCapacity = 32;
    HWND inlineWindows[inlineCapacity] = {};
    std::vector<HWND> spilledWindows;
    std::size_t count;
};

// Tells the top-level windows that existed when the walk began. A window destroyed by an earlier
// procedure is skipped by CallProcedure, and one created during the walk is not told here.
void SendActivateApp(bool active)
{
    // A copy: the procedures may create or destroy windows.
    const WindowSnapshot order(TheState().topLevels);
    for (HWND handle : order) {
        CallProcedure(handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

// The window loses the activation without the application losing the focus.
void LeaveActiveWindow(HWND leaving)
{
    State& state = TheState();
    HWND next = NextActivationCandidate(leaving);
    if (next != nullptr) {
        // The leaving window is still recorded as active at this point, so ActivateWindow saves
        // its focus and sends it WM_ACTIVATE with WA_INACTIVE before the next window takes over.
        ActivateWindow(next, false);
    } else if (state.appActive && state.activeWindow == leaving) {
        DeactivateApp();
    }
}

// Sends WM_DESTROY to the parent before its children, while all of them can still be looked up.
// RemoveTree takes them away only afterwards.
void SendDestroyTree(HWND window)
{
    if (Lookup(window) == nullptr) {
        return;
    }
    CallProcedure(window, WM_DESTROY, 0, 0);
    Window* found = Lookup(window);
    if (found == nullptr) {
        return;
    }
    // Copied after the parent's own WM_DESTROY, so children that its procedure destroyed by itself
    // are no longer listed and do not get the message twice.
    const WindowSnapshot children(found->children);
    for (HWND child : children) {
        SendDestroyTree(child);
    }
}

// Takes the window and everything inside it out of existence, without messages.
void RemoveTree(HWND window)
{
    State& state = TheState();
    Window* removed = Lookup(window);
    if (removed == nullptr) {
        return;
    }
    // The copy is needed because each child removed below erases itself from this window's
    // children.
    const WindowSnapshot children(removed->children);
    for (HWND child : children) {
        RemoveTree(child);
    }
    if (Window* parent = Lookup(removed->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    // The native window goes first, and the flag is cleared so that TellDriverChanged no longer
    // mentions this window to the driver.
    if (removed->nativeCreated) {
        Driver().DestroyNativeWindow(window);
    }
    removed->nativeCreated = false;
    removed->alive = false;
    auto& order = state.topLevels;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    // No handle of a removed window may stay behind in the state. These fields are cleared without
    // messages; DestroyWindow has already sent the ones that are due.
    if (state.focus == window) {
        state.focus = nullptr;
    }
    if (state.capture == window) {
        state.capture = nullptr;
    }
    if (state.activeWindow == window) {
        state.activeWindow = nullptr;
    }
    if (state.lastActiveWindow == window) {
        state.lastActiveWindow = nullptr;
    }
    // Windows drops what was queued for a window that is gone.
    auto forWindow = [window](const MSG& queued) { return queued.hwnd == window; };
    state.posted.erase(std::remove_if(state.posted.begin(), state.posted.end(), forWindow), state.posted.end());
    state.input.erase(std::remove_if(state.input.begin(), state.input.end(), forWindow), state.input.end());
    auto found = state.windows.find(reinterpret_cast<std::uintptr_t>(window));
    // Ownership moves to the destroyed list before the map entry is erased, so pointers held
    // further up the stack stay valid until the outermost LayerCall ends. CreateWindowExA reserved
    // the room for this push.
    state.destroyed.push_back(std::move(found->second));
    state.windows.erase(found);
}

void ShowTopLevel(Window& window, bool activate)
{
    // Taken before the activation, whose messages may destroy the window; nothing reads the
    // reference after that. A window that is already visible skips the driver call but can still
    // be activated.
    const HWND handle = window.handle;
    if (!window.visible) {
        window.visible = true;
        window.needsPaint = true;
        Driver().ShowNativeWindow(handle, true);
    }
    if (activate) {
        ActivateWindow(handle, false);
    }
}

void HideTopLevel(Window& window)
{
    if (!window.visible) {
        return;
    }
    const HWND handle = window.handle;
    // Cleared before the activation is passed on, so the window no longer counts as a visible
    // candidate. Hiding a window that is not the active one leaves the activation alone.
    window.visible = false;
    Driver().ShowNativeWindow(handle, false);
    if (TheState().activeWindow == handle) {
        LeaveActiveWindow(handle);
    }
}

}  // namespace

// Makes a top-level window the active one and brings the application to the front if it was not
// there. The order is: WA_INACTIVE to the old window, the state change, WM_ACTIVATEAPP,
// WM_ACTIVATE, the focus, then the listeners. Child windows, windows being destroyed and the
// window that is already active are ignored.
void ActivateWindow(HWND window, bool byClick)
{
    State& state = TheState();
    Window* activated = Lookup(window);
    if (activated == nullptr || !activated->IsTopLevel() || activated->destroying) {
        return;
    }
    if (state.appActive && state.activeWindow == window) {
        return;
    }
    const bool appWasActive = state.appActive;
    const HWND previous = state.activeWindow;
    if (previous != nullptr && previous != window) {
        if (Window* previousWindow = Lookup(previous)) {
            // Remembered before the old window hears anything, so that activating it later can put
            // the focus back on the same control.
            previousWindow->lastFocus = state.focus;
        }
        CallProcedure(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    if (Lookup(window) == nullptr) {
        return;
    }
    // The state changes before the new window's messages go out, so a procedure that asks for the
    // foreground window during them already gets the new one.
    state.activeWindow = window;
    state.lastActiveWindow = window;
    state.appActive = true;
    MoveToFront(window);
    const bool first = !activated->everActivated;
    activated->everActivated = true;
    // When the application comes to the front, the top-level windows are told together. When it
    // was there already, a window activated for the first time gets WM_ACTIVATEAPP by itself,
    // since it may have been created after that round. The flag is set on both paths, so the
    // message is not repeated at the next activation.
    if (!appWasActive) {
        SendActivateApp(true);
    } else if (first) {
        CallProcedure(window, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (Lookup(window) == nullptr) {
        return;
    }
    CallProcedure(window, WM_ACTIVATE, byClick ? WA_CLICKACTIVE : WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    activated = Lookup(window);
    // The procedure may have destroyed the window or activated another one. In the second case the
    // nested activation has settled focus and listeners itself, and going on would pull the focus
    // back.
    if (activated == nullptr || state.activeWindow != window) {
        return;
    }
    HWND target = activated->lastFocus;
    // The remembered control may have been destroyed since; the window itself then takes the
    // focus.
    if (target == nullptr || !IsDescendant(target, window)) {
        target = window;
    }
    // A focus that a procedure has set inside this window while handling the messages above is
    // kept. No focus at all counts as outside the window.
    if (!IsDescendant(state.focus, window)) {
        SetFocusTo(target);
    }
    NotifyForegroundChange();
}

// The counterpart of ActivateWindow for when the application as a whole loses the foreground. The
// active window's focus is saved first, and lastActiveWindow is left as it is, so both are still
// known afterwards.
void DeactivateApp()
{
    State& state = TheState();
    if (!state.appActive) {
        return;
    }
    const HWND active = state.activeWindow;
    if (Window* window = Lookup(active)) {
        window->lastFocus = state.focus;
    }
    if (active != nullptr) {
        CallProcedure(active, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    state.appActive = false;
    state.activeWindow = nullptr;
    SendActivateApp(false);
    if (state.focus != nullptr) {
        const HWND lost = state.focus;
        // Cleared before the message, so GetFocus already returns null inside the procedure. The
        // zero wParam says that no window here receives the focus.
        state.focus = nullptr;
        CallProcedure(lost, WM_KILLFOCUS, 0, 0);
    }
    NotifyForegroundChange();
}

// Moves the keyboard focus and returns the window that had it before, or null. Setting the focus
// to its present owner sends no messages. The new owner is recorded before WM_KILLFOCUS goes out
// and is also remembered in its top-level window for the next activation.
HWND SetFocusTo(HWND window)
{
    State& state = TheState();
    const HWND previous = state.focus;
    if (window == previous) {
        return previous;
    }
    state.focus = window;
    if (Window* top = TopLevelOf(Lookup(window))) {
        top->lastFocus = window;
    }
    if (previous != nullptr) {
        CallProcedure(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    // The procedure that handled WM_KILLFOCUS may have moved the focus elsewhere or destroyed the
    // window, in which case WM_SETFOCUS would be untrue.
    if (window != nullptr && state.focus == window) {
        CallProcedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

}  // namespace portable::user32

using namespace portable;
using namespace portable::user32;

ATOM WINAPI RegisterClassExA(CONST WNDCLASSEXA* lpwcx)
{
    return Guarded<ATOM>(0, [&]() -> ATOM {
        ProgramCall entry("RegisterClassExA");
        if (lpwcx == nullptr) {
            entry.Symbol("class", "null");
        } else {
            // By name: the structure's size differs between 32-bit and 64-bit builds.
            if (lpwcx->cbSize == sizeof(WNDCLASSEXA)) {
                entry.Symbol("cbSize", "sizeof(WNDCLASSEXA)");
            } else {
                entry.Number("cbSize", lpwcx->cbSize);
            }
            entry.Hex("style", lpwcx->style)
                .Hex("lpfnWndProc", reinterpret_cast<std::uintptr_t>(lpwcx->lpfnWndProc))
                .Number("cbClsExtra", lpwcx->cbClsExtra)
                .Number("cbWndExtra", lpwcx->cbWndExtra)
                .Handle("hInstance", lpwcx->hInstance)
                .Handle("hIcon", lpwcx->hIcon)
                .Handle("hCursor", lpwcx->hCursor)
                .Handle("hbrBackground", lpwcx->hbrBackground)
                .NameOrAtom("lpszMenuName", lpwcx->lpszMenuName)
                .NameOrAtom("lpszClassName", lpwcx->lpszClassName)
                .Handle("hIconSm", lpwcx->hIconSm);
        }
        // Recorded ahead of the checks, so calls that are about to be refused show up as well.
        entry.Record();
        RegisterBuiltinClasses();
        // The class needs a real string as its name; an atom in its place is refused, as is a
        // missing procedure or a structure of another size. The result is then 0, which is no
        // valid atom.
        if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXA) || lpwcx->lpszClassName == nullptr ||
            IS_INTRESOURCE(lpwcx->lpszClassName) || lpwcx->lpfnWndProc == nullptr) {
            return 0;
        }
        if (ShouldFail("RegisterClassExA", lpwcx->lpszClassName)) {
            return 0;
        }
        State& state = TheState();
        // Only an application class blocks the name. Since application classes stand ahead of the
        // builtin ones, FindClass returns a program's own "Button" here before the builtin one.
        if (const WindowClass* existing = FindClass(lpwcx->lpszClassName);
            existing != nullptr && existing->builtin == BuiltinClass::None) {
            return 0;  // ERROR_CLASS_ALREADY_EXISTS
        }
        auto windowClass = std::make_unique<WindowClass>();
        windowClass->name = lpwcx->lpszClassName;
        windowClass->atom = state.nextAtom++;
        windowClass->style = lpwcx->style;
        windowClass->procedure = lpwcx->lpfnWndProc;
        windowClass->instance = lpwcx->hInstance;
        // Read now because the pointer is empty once it has been moved into the list. Windows keep
        // plain pointers to their class; inserting at the front shifts the owning pointers but not
        // the WindowClass objects.
        const ATOM atom = windowClass->atom;
        // Ahead of the builtin classes: an application class of the same name wins, as on Windows.
        state.classes.insert(state.classes.begin(), std::move(windowClass));
        return atom;
    });
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam)
{
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        ProgramCall entry("CreateWindowExA");
        entry.Hex("exStyle", dwExStyle)
            .NameOrAtom("class", lpClassName)
            .Text("title", lpWindowName)
            .Hex("style", dwStyle)
            .Number("x", X)
            .Number("y", Y)
            .Number("width", nWidth)
            .Number("height", nHeight)
            .Window("parent", hWndParent)
            .Number("menu", reinterpret_cast<INT_PTR>(hMenu))
            .Handle("instance", hInstance)
            .Handle("param", lpParam)
            .Record();
        RegisterBuiltinClasses();
        if (lpClassName == nullptr) {
            return nullptr;
        }
        LayerCall call;
        if (ShouldFail("CreateWindowExA", IS_INTRESOURCE(lpClassName) ? std::string_view{} : lpClassName)) {
            return nullptr;
        }
        const WindowClass* windowClass = FindClass(lpClassName);
        if (windowClass == nullptr) {
            return nullptr;  // ERROR_CANNOT_FIND_WND_CLASS
        }
        const bool child = (dwStyle & WS_CHILD) != 0;
        Window* parent = Lookup(hWndParent);
        // Checked for an owner as well as for a parent: a handle that is given must name a window
        // that is not being destroyed. Only WS_CHILD makes it the parent further down.
        if (hWndParent != nullptr && (parent == nullptr || parent->destroying)) {
            return nullptr;
        }
        if (child && parent == nullptr) {
            return nullptr;  // ERROR_TLW_WITH_WSCHILD
        }

        State& state = TheState();
        auto owned = std::make_unique<Window>();
        // Stays valid after the pointer moves into the map, because the Window object itself does
        // not move.
        Window& window = *owned;
        window.handle = NewHandle();
        window.windowClass = windowClass;
        window.title = lpWindowName != nullptr ? lpWindowName : "";
        window.style = dwStyle;
        window.exStyle = dwExStyle;
        window.x = X == CW_USEDEFAULT ? 0 : X;
        window.y = Y == CW_USEDEFAULT ? 0 : Y;
        window.width = nWidth == CW_USEDEFAULT ? 640 : std::max(nWidth, 0);
        // The width decides for both: a width of CW_USEDEFAULT gives 640 by 480 whatever the
        // height says. Otherwise negative sizes become 0.
        window.height = nWidth == CW_USEDEFAULT ? 480 : std::max(nHeight, 0);
        // Owned top-level windows are plain top-level windows here.
        window.parent = child ? hWndParent : nullptr;
        // For a child the menu argument carries the control id that NotifyParent later reports.
        window.id = child ? reinterpret_cast<INT_PTR>(hMenu) : 0;
        const HWND handle = window.handle;

        // The room the window will take in the lists, before anything is made: a creation
        // that runs out of memory leaves nothing behind, and a destruction never needs any.
        state.destroyed.reserve(state.windows.size() + state.destroyed.size() + 1);
        if (child) {
            parent->children.reserve(parent->children.size() + 1);
        } else {
            state.topLevels.reserve(state.topLevels.size() + 1);
        }
        if (!child) {
            // Made before the window enters the map, so when the driver refuses, no list has to be
            // put right. The handle value is simply used up.
            if (!Driver().CreateNativeWindow(handle, window.title.c_str(), window.x, window.y, window.width,
                                             window.height)) {
                return nullptr;
            }
            window.nativeCreated = true;
        }
        try {
            state.windows.emplace(reinterpret_cast<std::uintptr_t>(handle), std::move(owned));
        } catch (...) {
            if (window.nativeCreated) {
                // Adding the map entry can run out of memory. No procedure has run yet, so the
                // native window is all there is to undo.
                Driver().DestroyNativeWindow(handle);
            }
            throw;
        }
        if (child) {
            parent->children.push_back(handle);
        } else {
            // Goes behind the windows already listed; activation is what moves it to the front.
            state.topLevels.push_back(handle);
        }

        // WM_CREATE gets the caller's own arguments, so a CW_USEDEFAULT arrives unresolved. The
        // structure lists height before width and y before x.
        CREATESTRUCTA create{
            lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
            lpWindowName, lpClassName, dwExStyle};
        // The combo box state has to be ready before WM_CREATE, the first message its procedure
        // receives.
        if (windowClass->builtin == BuiltinClass::ComboBox) {
            InitialiseComboBox(window, create);
        }
        LRESULT created = 0;
        try {
            created = CallProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
        } catch (...) {
            // The creation never happened: no procedure runs again while the exception is
            // in flight, and nothing of the window is left behind.
            RemoveTree(handle);
            throw;
        }
        Window* made = Lookup(handle);
        if (made == nullptr) {
            return nullptr;  // destroyed while being created
        }
        if (created == -1) {
            // A procedure that answers WM_CREATE with -1 refuses the creation. Unlike after an
            // exception, the window goes the normal way and receives WM_DESTROY.
            DestroyWindow(handle);
            return nullptr;
        }
        if (dwStyle & WS_VISIBLE) {
            if (made->IsTopLevel()) {
                ShowTopLevel(*made, true);
            } else {
                // A child's visibility is already in its style, so the driver only needs to hear
                // that the content of the top-level window changed.
                TellDriverChanged(*made);
            }
        } else if (!made->IsTopLevel()) {
            TellDriverChanged(*made);
        }
        // Showing the window runs its procedure through the activation messages, and the window
        // may be gone by now.
        return Lookup(handle) != nullptr ? handle : nullptr;
    });
}

// Takes a window and its children down in a fixed order: hide, pass on the activation, drop focus
// and capture, send WM_DESTROY through the tree, then remove it. Messages go out while the handles
// still work; the removal itself is silent.
BOOL WINAPI DestroyWindow(HWND hWnd)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("DestroyWindow");
        entry.Window("window", hWnd).Record();
        Window* window = Lookup(hWnd);
        if (window == nullptr) {
            return FALSE;  // ERROR_INVALID_WINDOW_HANDLE
        }
        // A procedure may call this again for the same window during the messages below. The outer
        // call finishes the work, so the inner one just reports success.
        if (window->destroying) {
            return TRUE;
        }
        LayerCall call;
        if (ShouldFail("DestroyWindow")) {
            return FALSE;
        }
        State& state = TheState();
        // Set before the first message, so ActivateWindow refuses the window and no new child can
        // be created in it.
        window->destroying = true;
        if (window->IsTopLevel()) {
            if (window->visible) {
                window->visible = false;
                Driver().ShowNativeWindow(hWnd, false);
            }
            if (state.activeWindow == hWnd) {
                LeaveActiveWindow(hWnd);
            }
        }
        // The focus may sit on a control deep inside the tree. It is cleared first and then told,
        // so that its owner hears WM_KILLFOCUS before WM_DESTROY.
        if (state.focus != nullptr && IsDescendant(state.focus, hWnd)) {
            const HWND lost = state.focus;
            state.focus = nullptr;
            CallProcedure(lost, WM_KILLFOCUS, 0, 0);
        }
        if (state.capture != nullptr && IsDescendant(state.capture, hWnd)) {
            ReleaseCapture(state.capture);
        }
        const HWND parentHandle = window->parent;
        SendDestroyTree(hWnd);
        // Looked up after the messages, since a procedure may have destroyed the parent too. A
        // top-level window has a null parent handle and skips the redraw.
        Window* parent = Lookup(parentHandle);
        RemoveTree(hWnd);
        if (parent != nullptr) {
            TellDriverChanged(*parent);
        }
        NotifyForegroundChange();
        return TRUE;
    });
}

BOOL WINAPI IsWindow(HWND hWnd)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("IsWindow");
        entry.Window("window", hWnd).Record();
        // Still true while WM_DESTROY is being handled, because the window leaves the map only in
        // RemoveTree.
        return Lookup(hWnd) != nullptr ? TRUE : FALSE;
    });
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("ShowWindow");
        entry.Window("window", hWnd).ShowCommand("show", nCmdShow).Record();
        Window* window = Lookup(hWnd);
        if (window == nullptr) {
            return FALSE;
        }
        LayerCall call;
        // Taken before anything changes, because the return value is the previous visibility and
        // not success. Top-level windows keep it in a flag, children in WS_VISIBLE.
        const bool wasVisible = window->IsTopLevel() ? window->visible : (window->style & WS_VISIBLE) != 0;
        const bool show = nCmdShow != SW_HIDE;
        // Every command but SW_HIDE shows the window; those not listed here, such as
        // SW_SHOWNOACTIVATE, leave the activation where it is.
        const bool activate = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW || nCmdShow == SW_SHOWMAXIMIZED ||
                              nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWDEFAULT;
        if (window->IsTopLevel()) {
            if (show) {
                ShowTopLevel(*window, activate);
            } else {
                HideTopLevel(*window);
            }
        } else {
            if (show) {
                window->style |= WS_VISIBLE;
            } else {
                window->style &= ~static_cast<DWORD>(WS_VISIBLE);
            }
            TellDriverChanged(*window);
        }
        return wasVisible ? TRUE : FALSE;
    });
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("UpdateWindow");
        entry.Window("window", hWnd).Record();
        Window* window = Lookup(hWnd);
        if (window == nullptr) {
            return FALSE;
        }
        LayerCall call;
        const bool visible = window->IsTopLevel() ? window->visible : (window->style & WS_VISIBLE) != 0;
        // Paints at once instead of through the queue, and only when something is due. The
        // WM_PAINT case of DefWindowProcA clears the flag. Having nothing to paint still counts as
        // success.
        if (visible && window->needsPaint) {
            CallProcedure(hWnd, WM_PAINT, 0, 0);
        }
        return TRUE;
    });
}

HWND WINAPI SetFocus(HWND hWnd)
{
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        ProgramCall entry("SetFocus");
        entry.Window("window", hWnd).Record();
        State& state = TheState();
        if (hWnd == nullptr) {
            LayerCall call;
            return SetFocusTo(nullptr);
        }
        Window* window = Lookup(hWnd);
        if (window == nullptr) {
            return nullptr;  // ERROR_INVALID_WINDOW_HANDLE
        }
        LayerCall call;
        Window* top = TopLevelOf(window);
        if (!state.appActive) {
            // Another application has the focus: the window gets it when its own comes back.
            top->lastFocus = hWnd;
            return nullptr;
        }
        // The focus lives inside the active window, so the window's top-level window is activated
        // first. That runs procedures, which is why the handle is looked up again afterwards.
        if (state.activeWindow != top->handle) {
            ActivateWindow(top->handle, false);
        }
        if (Lookup(hWnd) == nullptr) {
            return nullptr;
        }
        return SetFocusTo(hWnd);
    });
}

HWND WINAPI GetFocus(VOID)
{
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        ProgramCall entry("GetFocus");
        entry.Record();
        return TheState().focus;
    });
}

HWND WINAPI GetForegroundWindow(VOID)
{
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        ProgramCall entry("GetForegroundWindow");
        entry.Record();
        const State& state = TheState();
        return state.appActive ? state.activeWindow : nullptr;
    });
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        ProgramCall entry("DefWindowProcA");
        entry.Window("window", hWnd).Message("message", Msg).Hex("wParam", wParam).Number("lParam", lParam).Record();
        Window* window = Lookup(hWnd);
        if (window == nullptr) {
            return 0;
        }
        switch (Msg) {
        case WM_SYSCOMMAND:
            // The low four bits are the system's own.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessageA(hWnd, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_PAINT: window->needsPaint = false; return 0;
        // The length in bytes, without a terminating null.
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->title.size());
        default:
            return 0;
        }
    });
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("GetClientRect");
        entry.Window("window", hWnd).Record();
        Window* window = Lookup(hWnd);
        // The rectangle starts at the origin and its right and bottom edges equal the size: a 640
        // by 480 window gives 0, 0, 640, 480. On failure the caller's rectangle is not touched.
        if (window == nullptr || lpRect == nullptr) {
            return FALSE;
        }
        *lpRect = RECT{0, 0, window->width, window->height};
        return TRUE;
    });
}
