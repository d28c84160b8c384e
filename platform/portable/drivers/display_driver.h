#pragma once
// The portable layer's one connection to a native display.
//
// The layer (windows, message queue, controls, Direct3D, DirectInput) does no drawing and
// reads no native events itself. A display driver does that, behind the DisplayDriver
// interface below; the layer hands the driver a DriverHost through which the driver reports
// native events and reads what it needs to draw. Exactly one driver is linked into a
// program, and it provides GetDisplayDriver(): the driver behind the walk front
// (walk/walk_driver.h), which records or replays what the driver reports.
//
// Windows are named by the layer's own HWND on both sides; only top-level windows reach a
// driver (child controls are drawn by the driver from ControlView, see controls.h for their
// geometry). Coordinates passed to and from a driver are client coordinates of the
// top-level window, whose client area is exactly the size the program asked for.
//
// Everything runs on the program's one thread. A driver must not call back into a window
// procedure or any Win32 function; it reports through DriverHost, and only from inside
// PollEvent() (the layer is then ready to turn the report into messages).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/portable/drivers/layer_observer.h"
#include "platform/services.h"

namespace portable {

enum class ControlKind { ComboBox, Button };

// One predefined control as the driver draws it. Valid until the driver's next call into
// DriverHost or return from the current driver hook.
struct ControlView {
    HWND window = nullptr;
    ControlKind kind = ControlKind::Button;
    RECT rect{};                 // the closed control, in the top-level window's client coordinates
    bool visible = false;        // WS_VISIBLE on it and every parent below the top level
    bool focused = false;        // has the keyboard focus
    std::string_view text;       // button caption; for a combo box the selected item's text
    // Button
    bool pressed = false;        // held down by the mouse or the space bar
    // Combo box (CBS_DROPDOWNLIST)
    std::span<const std::string> items;
    int selection = -1;          // the selected item, -1 for none
    bool dropped = false;        // the list is open below the control
    int highlight = -1;          // the item the open list highlights
    int topItem = 0;             // first item shown by the open list
    int visibleItems = 0;        // items shown by the open list (see controls.h)
    bool listAbove = false;      // the open list is above the control, not below it
    // The open list, in the same coordinates, while dropped: a pop-up of its own below the
    // control (above it where the screen has no room below), which may reach past the
    // top-level window's client area.
    RECT list{};
};

// The layer, as a driver sees it.
class DriverHost {
public:
    // ---- Native events. Call only from inside DisplayDriver::PollEvent().

    // A key went down (repeat = an auto-repeat of a key already down) or up. virtualKey is
    // the VK_ code, scanCode the set-1 scan code without the 0xE0 prefix, extended is true
    // for keys that have it (arrows, right Ctrl/Alt, Insert/Delete/Home/End/PgUp/PgDn, the
    // Windows keys); the DirectInput code is scanCode | (extended ? 0x80 : 0). The key goes
    // to the window with the keyboard focus as WM_KEYDOWN / WM_KEYUP.
    virtual void KeyEvent(bool down, UINT virtualKey, UINT scanCode, bool extended, bool repeat) = 0;
    // The cursor moved to (x, y) over window; dx, dy is the raw motion that DirectInput's
    // mouse reports (normally the same as the change of position).
    virtual void MouseMove(HWND window, int x, int y, int dx, int dy) = 0;
    // Raw mouse motion without a cursor position (for example in a relative mouse mode).
    virtual void MouseMotion(int dx, int dy) = 0;
    // Button 0 left, 1 right, 2 middle, 3 the first extra button, pressed or released at
    // (x, y) over window.
    virtual void MouseButton(HWND window, int button, bool down, int x, int y) = 0;
    // Wheel turned by delta (120 per notch, positive away from the user).
    virtual void MouseWheel(int delta) = 0;
    // The user asked to close window (its close box, Alt+F4): the window receives
    // WM_SYSCOMMAND SC_CLOSE, whose default handling sends WM_CLOSE.
    virtual void CloseRequest(HWND window) = 0;
    // The application gained the focus, with window in front, or lost it (window is then
    // the one that lost it, and may be null).
    virtual void FocusChange(HWND window, bool gained) = 0;
    // The window manager moved or minimised window (the user dragged its caption, for
    // example), not the program. On the platform such a move takes the mouse: a capture
    // held inside window ends, and an open drop-down list closes.
    virtual void MovedOrMinimised(HWND window) = 0;
    // Another application posted message to window (a top-level window or a control),
    // as PostMessage allows across processes; it waits in the queue like the program's own.
    // Only test drivers script such messages, so a host may leave it out.
    virtual void MessageFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)window, (void)message, (void)wParam, (void)lParam;
    }

    // ---- Queries. Any time.

    // The window's title and class, or empty strings for an unknown window.
    virtual std::string_view WindowTitle(HWND window) const = 0;
    virtual std::string_view WindowClass(HWND window) const = 0;
    // The visible top-level window with this title, most recently created first; null if none.
    virtual HWND FindTopLevelWindow(std::string_view title) const = 0;
    // The predefined controls inside a top-level window, in creation order; index from 0.
    virtual int ControlCount(HWND topLevel) const = 0;
    virtual bool GetControl(HWND topLevel, int index, ControlView& view) const = 0;

protected:
    ~DriverHost() = default;
};

class DisplayDriver {
public:
    // ---- Life

    // Called once, before any other hook, with the layer the driver reports to. The host
    // stays valid until the process ends.
    virtual void Attach(DriverHost& host) = 0;
    // Opens the native display for the desktop's process entry (native_entry.cpp), before
    // the program runs; false, with the reason in one line on stderr, where there is none.
    // A driver whose display needs no opening leaves it alone.
    virtual bool OpenDisplay() { return true; }

    // ---- Windows (top-level only)

    // Makes a native window for window with the given title, screen position and client
    // size, hidden. False if the native side refused; CreateWindowExA then fails.
    virtual bool CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height) = 0;
    // Destroys the native window. Never called for a window that CreateNativeWindow refused.
    virtual void DestroyNativeWindow(HWND window) = 0;
    virtual void ShowNativeWindow(HWND window, bool visible) = 0;
    // Something drawn from DriverHost (a control's state, visibility) changed in window:
    // a driver that draws controls redraws them, over the last presented pixels.
    virtual void WindowChanged(HWND window) = 0;
    // The usable part of the screen that window is on (without the desktop's panels), in
    // window's client coordinates; nothing where the driver cannot know where the window
    // is. An open drop-down list goes above its box where the screen has no room below.
    virtual std::optional<RECT> ScreenArea(HWND window) { (void)window; return std::nullopt; }

    // ---- Pixels

    // Shows width x height pixels of 0xAARRGGBB (alpha ignored), rows pitchBytes apart,
    // in window's client area. The pixels are valid only during the call.
    virtual void Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height) = 0;

    // ---- Events

    // Delivers at most one pending native event to the host; never blocks. Returns whether
    // an event was taken (even one that turned into no report).
    virtual bool PollEvent() = 0;
    // Blocks until PollEvent() has an event; false when the native wait itself failed, and
    // the layer's wait then fails too. waitingIn names the caller ("GetMessageA",
    // "WaitMessage") for a driver that must explain why no event can ever come.
    virtual bool WaitEvent(const char* waitingIn) = 0;
    // Gives the machine back for about milliseconds, or less once PollEvent() would have an
    // event. A wait of the layer that fails backs off through it before it returns, since
    // the loops that called the wait call it again at once.
    virtual void BackOff(int milliseconds) = 0;

    // ---- Reporting

    // A modal message box; returns when it is dismissed, with the IDOK-style answer.
    // text and caption are never null.
    virtual int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) = 0;
    // OutputDebugStringA: text for an attached debugger, never null.
    virtual void DebugOutput(const char* text) = 0;
    // The cursor position in screen coordinates.
    virtual POINT CursorPosition() = 0;

    // ---- Observation

    // The test machinery the driver carries (layer_observer.h), or null for a driver that
    // only displays. Asked once; the same object for the rest of the process.
    virtual LayerObserver* Observer() { return nullptr; }

protected:
    ~DisplayDriver() = default;
};

// Provided by the one linked driver; the same object on every call, alive until the
// process ends.
DisplayDriver& GetDisplayDriver();

}  // namespace portable
