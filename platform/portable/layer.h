#pragma once
// The portable layer's internal state and the helpers its parts share. Not for callers
// outside platform/portable.
//
// Everything here lives in one State that is never destroyed: the program releases its
// Direct3D objects from an exit-time handler that may run after ordinary static objects are
// gone, and such a release still reaches this state.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/drivers/display_driver.h"
#include "platform/services.h"

namespace portable {

// Ends the process with a message: for states the layer itself must never reach.
[[noreturn]] void Fatal(const char* what);

enum class BuiltinClass { None, ComboBox, Button };

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    BuiltinClass builtin = BuiltinClass::None;
};

struct ComboState {
    std::vector<std::string> items;
    int selection = -1;
    bool dropped = false;
    int highlight = -1;
    int topItem = 0;
    int selectionWhenOpened = -1;
    bool tracking = false;  // the press that opened the list is still held
    int pressedItem = -1;
    int createdHeight = 0;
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
    int entryDepth = 0;  // public entry points running since the program last had control

    HWND activeWindow = nullptr;
    HWND lastActiveWindow = nullptr;
    bool appActive = false;
    HWND focus = nullptr;
    HWND capture = nullptr;

    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPosted = false;
    int quitCode = 0;

    // What DirectInput reads, kept from the driver's events.
    BYTE keys[256] = {};
    BYTE mouseButtons[4] = {};
    LONG mouseDX = 0, mouseDY = 0, mouseDZ = 0;
    POINT cursorClient{};
    HWND cursorWindow = nullptr;
};

State& TheState();
DisplayDriver& Driver();  // attached on first use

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
void SetCapture(HWND window);
void ReleaseCapture();
void ActivateWindow(HWND window, bool byClick);
void DeactivateApp();
HWND SetFocusTo(HWND window);
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builtin control window procedures.
LRESULT CALLBACK ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void InitialiseControl(Window& window, const CREATESTRUCTA& create);

// DirectInput devices lose their acquisition when their window leaves the foreground.
void ForegroundChanged();

// The character a key gives through TranslateMessage, 0 for none.
char CharacterForKey(UINT virtualKey, bool shift);

// Fault injection through the driver.
bool ShouldFail(std::string_view name, std::string_view detail = {});

// One public entry point of the layer while it runs. A call made while the program has
// control (no entry point running, or only ones that are running a program window
// procedure) is the program's own; when the driver records calls, Record() hands it the
// call with its arguments. The layer's calls of its own entry points are never recorded.
//
//     ProgramCall call("ShowWindow");
//     call.Window("window", hWnd).ShowCommand("show", nCmdShow).Record();
//
// Arguments are written name=value in the order given, separated by ", ". Record() comes
// before anything that could run program code, so that the records keep the program's order.
class ProgramCall {
public:
    explicit ProgramCall(const char* call);
    ~ProgramCall();
    ProgramCall(const ProgramCall&) = delete;
    ProgramCall& operator=(const ProgramCall&) = delete;

    ProgramCall& Number(const char* name, long long value);
    ProgramCall& Hex(const char* name, unsigned long long value);
    ProgramCall& Real(const char* name, double value);
    // Quoted, with control characters, quotes and backslashes escaped; null when none.
    ProgramCall& Text(const char* name, const char* text);
    // A class name or atom, a resource name or id.
    ProgramCall& NameOrAtom(const char* name, const char* text);
    ProgramCall& Symbol(const char* name, const char* symbol);
    // A top-level window by its quoted title, a child by class and position ("ComboBox@10,40").
    ProgramCall& Window(const char* name, HWND window);
    // null, the module, a system icon, cursor or stock object by its name, else the address.
    ProgramCall& Handle(const char* name, const void* handle);
    ProgramCall& Message(const char* name, UINT message);
    ProgramCall& ShowCommand(const char* name, int command);
    ProgramCall& Rect(const char* name, const RECT* rect);
    ProgramCall& Format(const char* name, D3DFORMAT format);
    ProgramCall& Guid(const char* name, const GUID& guid);
    ProgramCall& DataFormat(const char* name, const DIDATAFORMAT* format);
    ProgramCall& PresentParameters(const D3DPRESENT_PARAMETERS* parameters);

    void Record();

private:
    ProgramCall& Add(const char* name, std::string_view value);

    const char* call_;
    bool recording_;
    std::string arguments_;  // filled only while recording
};

// Window procedures of the program run as program code: entry points they call are
// recorded. Builtin control procedures are the layer's own.
class ProgramCode {
public:
    explicit ProgramCode(bool program);
    ~ProgramCode();
    ProgramCode(const ProgramCode&) = delete;
    ProgramCode& operator=(const ProgramCode&) = delete;

private:
    bool program_;
    int saved_;
};

// The resource handles of system.cpp, by name ("IDI_APPLICATION", "BLACK_BRUSH", "module"),
// or null for any other value.
const char* ResourceName(const void* handle);

// The driver host implementation.
DriverHost& Host();

}  // namespace portable
