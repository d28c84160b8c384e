#pragma once
// user32's own parts: window classes, windows, the queue, activation and focus, and the
// predefined controls, in one State that is never destroyed (the program releases its
// objects from an exit-time handler that may still reach a window).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace portable::user32 {

enum class BuiltinClass { None, ComboBox, Button };

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    BuiltinClass builtin = BuiltinClass::None;
};

struct ComboState {
    std::vector<std::string> items;
    int selection = -1;
    bool dropped = false;
    bool listAbove = false;  // opened above the box: the screen had no room below it
    int highlight = -1;
    int topItem = 0;
    int selectionWhenOpened = -1;
    bool tracking = false;  // the press that opened the list is still held
    int pressedItem = -1;
    int createdHeight = 0;
    int wheelTurn = 0;  // of the wheel since its last whole notch, in WM_MOUSEWHEEL units
};

struct ButtonState {
    bool pressed = false;
    bool spaceHeld = false;
};

struct Window {
    HWND handle = nullptr;
    const WindowClass* windowClass = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;  // top-level: screen position and client size
    HWND parent = nullptr;
    INT_PTR id = 0;
    std::vector<HWND> children;  // creation order
    bool alive = true;
    bool destroying = false;
    bool visible = false;  // top-level windows; children use WS_VISIBLE
    bool needsPaint = true;
    bool everActivated = false;
    bool nativeCreated = false;
    HWND lastFocus = nullptr;
    ComboState combo;
    ButtonState button;

    bool IsTopLevel() const { return parent == nullptr; }
};

struct State {
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<Window>> destroyed;  // freed when no layer call is running
    std::vector<HWND> topLevels;                     // most recently activated first
    std::uintptr_t nextHandle = 0x10010;
    int callDepth = 0;

    HWND activeWindow = nullptr;
    HWND lastActiveWindow = nullptr;
    bool appActive = false;
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::vector<void (*)()> foregroundListeners;

    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPosted = false;
    int quitCode = 0;

    // The keyboard and mouse as messages report them (the key state of mouse messages,
    // repeats, shifted characters): 0x80 while down, keys by DirectInput key index.
    BYTE keys[256] = {};
    BYTE mouseButtons[4] = {};

    bool ShiftDown() const { return ((keys[0x2A] | keys[0x36]) & 0x80) != 0; }    // either Shift key
    bool ControlDown() const { return ((keys[0x1D] | keys[0x9D]) & 0x80) != 0; }  // either Ctrl key
};

State& TheState();

// Keeps destroyed windows' memory until the outermost layer call returns, so that a window
// destroyed by a procedure the layer called is never freed under the layer's feet.
class LayerCall {
public:
    LayerCall();
    ~LayerCall();
    LayerCall(const LayerCall&) = delete;
    LayerCall& operator=(const LayerCall&) = delete;
};

Window* Lookup(HWND window);  // alive windows only
Window* TopLevelOf(Window* window);
bool IsDescendant(HWND window, HWND ancestor);  // true for window == ancestor too
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's origin in its top-level window's client coordinates.
POINT OriginInTopLevel(const Window& window);
void NotifyParent(Window& control, int code);
// Something a driver draws (a control's state, visibility) changed in the window.
void TellDriverChanged(Window& window);
void SetCapture(HWND window);
// Releases the capture if window has it.
void ReleaseCapture(HWND window);
void ActivateWindow(HWND window, bool byClick);
void DeactivateApp();
HWND SetFocusTo(HWND window);
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builtin control window procedures.
LRESULT CALLBACK ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What every builtin control does with a message it does not handle itself.
LRESULT DefControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void InitialiseComboBox(Window& window, const CREATESTRUCTA& create);

}  // namespace portable::user32
