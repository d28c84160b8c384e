#pragma once
// The headless display driver's test interface: no display at all, a scripted user.
//
// Script: Play() appends events; the layer takes them one at a time whenever the program
// looks for a message and finds none waiting (PeekMessageA, GetMessageA, WaitMessage), in
// order. AfterFrames(n) holds the rest back until n more frames were presented, counted
// from when the events before it were taken. An event aimed at a window (by title) waits
// until a visible window with that title exists. If the program blocks for input
// (GetMessageA or WaitMessage with nothing queued) and the script can give nothing more,
// the run ends at once: a line on stderr naming the situation, exit status
// scriptExhaustedStatus, no exit-time handlers.
//
// Inspection: the last frame presented into each window (kept after the window is gone),
// chosen frames by number, every message box and debug line in order (boxes are answered
// IDOK at once), every message delivered to a window procedure while RecordMessages(true),
// every platform call the program makes, with its arguments, while RecordCalls(true), and
// the life of every Direct3D / D3DX / DirectInput object.
//
// Faults: FailCall("name", nth, times) makes the nth call of that name from now on fail (and
// times - 1 more after it; times = always for all), as the platform fails it. The names:
//   Win32     GetModuleHandleA LoadIconA LoadCursorA GetStockObject RegisterClassExA
//             CreateWindowExA DestroyWindow GetMessageA WaitMessage MessageBoxA GetCursorPos
//             and per class: RegisterClassExA.<class>  CreateWindowExA.<class>
//             (for example CreateWindowExA.ComboBox counts combo boxes only)
//   Direct3D  Direct3DCreate9 CreateDevice GetBackBuffer Clear Present LockRect UnlockRect
//   D3DX      D3DXCreateFontA
//   DirectInput  DirectInput8Create, and per device (keyboard / mouse):
//             CreateDevice.keyboard SetDataFormat.keyboard SetCooperativeLevel.keyboard
//             Acquire.keyboard Unacquire.keyboard Poll.keyboard GetDeviceState.keyboard
//             (the same with .mouse)
// A call counts under its plain name and, where a class is given, also under name.class.
// A failed call leaves its object as the platform's would be: an unlock or an unacquire that
// reports failure still ends the lock or the acquisition, and a device that reports itself
// lost or taken (Acquire, Poll, GetDeviceState) is no longer acquired.
// ThrowBadAlloc(name, nth) makes the nth call of that name from now on throw std::bad_alloc
// instead, before it changes anything, as the layer's own allocations can; the call then
// fails as its API documents (E_OUTOFMEMORY, 0, FALSE, NULL), since no call of the layer
// lets an exception of its own out.
//
// Everything lives until the process ends, so exit-time releases are still recorded; with
// LogTo(fd) every record is also written as one line to fd the moment it happens, for a
// parent process to read from a child that runs the whole program.

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/drivers/display_driver.h"
#include "platform/services.h"

namespace headless {

inline constexpr int scriptExhaustedStatus = 3;
inline constexpr long always = LONG_MAX;

// ---- Script

struct Event {
    enum class Kind {
        KeyDown,
        KeyUp,
        KeyRepeat,
        MouseMove,
        MouseDown,
        MouseUp,
        MouseMotion,
        Wheel,
        Activate,
        Deactivate,
        Close,
        Moved,
        Post,
        AfterFrames,
    };
    Kind kind = Kind::KeyDown;
    UINT key = 0;         // VK_ code
    std::string window;   // title of the target window (mouse, Close, Activate)
    int x = 0, y = 0;     // client coordinates (mouse), raw motion (MouseMotion), screen (Moved)
    int button = 0;       // 0 left, 1 right, 2 middle, 3 extra
    long count = 0;       // frames (AfterFrames), wheel delta (Wheel)
    int control = -1;     // Post: index of a control in the window, in creation order; -1 the window
    UINT message = 0;     // Post
    WPARAM wParam = 0;    // Post
    LPARAM lParam = 0;    // Post
};

Event KeyDown(UINT virtualKey);
Event KeyUp(UINT virtualKey);
// One auto-repeat WM_KEYDOWN of a key that is held down.
Event KeyRepeat(UINT virtualKey);
Event MouseMove(std::string_view title, int x, int y);
Event MouseDown(std::string_view title, int x, int y, int button = 0);
Event MouseUp(std::string_view title, int x, int y, int button = 0);
// Raw relative motion for DirectInput, no cursor movement.
Event MouseMotion(int dx, int dy);
Event Wheel(int delta);
// The application gets the focus with this window in front (empty title: the window that
// was active last).
Event Activate(std::string_view title = {});
// The application loses the focus to another one.
Event Deactivate();
// The user closes the window (its close box).
Event Close(std::string_view title);
// The window manager moves the window's client area to (x, y) of the screen (the user
// dragged its caption).
Event Moved(std::string_view title, int x, int y);
// Another application posts a message to the window, or to one of its predefined controls
// (control: its index in creation order, as the driver sees them; -1 for the window itself).
Event Post(std::string_view title, UINT message, WPARAM wParam, LPARAM lParam, int control = -1);
Event AfterFrames(long frames);

// Composites: a key press is down then up; a click is a move there, down, up.
std::vector<Event> KeyPress(UINT virtualKey);
std::vector<Event> Click(std::string_view title, int x, int y, int button = 0);

void Play(const Event& event);
void Play(const std::vector<Event>& events);
// Events not taken yet.
std::size_t PendingEvents();

// ---- Frames

struct Frame {
    std::string title;
    long number = 0;  // 1 for the first Present of the process
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, row by row, no padding
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

long PresentCount();
// The last frame presented into the window most recently created with this title; null if
// none was.
const Frame* LastFrame(std::string_view title);
// Keep a copy of the frame with this number when it is presented.
void KeepFrame(long number);
// Whether Present copies every frame for LastFrame (on by default, and again after
// Reset). A run that reads no presented frame turns it off, and presenting then costs no
// copy; LastFrame has no frame for a window whose last frame was presented while it was
// off. KeepFrame's frames are copied either way.
void RecordFrames(bool on);
const std::vector<Frame>& KeptFrames();
// Calls observer with the frame's number after every Present, once the frame is stored
// (null: no observer). The observer may Play more events: a long run can be scripted a
// little at a time, and memory or allocations sampled at chosen frames.
void OnPresent(void (*observer)(long frameNumber));
// Calls observer when the program waits for input and the script can give nothing now,
// before the run ends there (null: no observer). An observer that plays events that can
// come (after Reset, say, which also forgets the observer) lets the run go on, as a user
// who tries again.
void OnScriptEnd(void (*observer)());

// ---- Records

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string ownerTitle;
    std::string text;
    std::string caption;
    UINT style = 0;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<std::string>& DebugLines();

struct MessageRecord {
    HWND window = nullptr;
    std::string title;
    std::string windowClass;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
void RecordMessages(bool on);
const std::vector<MessageRecord>& Messages();
void ClearMessages();

struct ObjectRecord {
    std::string object;  // "IDirect3DDevice9", "IDirectInputDevice8.mouse", ...
    portable::ObjectEvent event = portable::ObjectEvent::Created;
    ULONG references = 0;
};
const std::vector<ObjectRecord>& ObjectEvents();

// The program's platform calls, in the order it made them: call names the function, or the
// object and the method ("IDirectInputDevice8.mouse::Acquire"); arguments lists name=value
// pairs separated by ", " (windows by their quoted title, controls as Class@x,y, system
// resources and formats by their names). Calls the layer makes of itself are not included.
struct CallRecord {
    std::string call;
    std::string arguments;
};
void RecordCalls(bool on);
const std::vector<CallRecord>& Calls();
void ClearCalls();

// Writes every record also as a line to fd from now on (-1 stops); calls only while they
// are recorded.
void LogTo(int fd);

// ---- Faults

void FailCall(std::string_view name, long nth = 1, long times = 1);
void ThrowBadAlloc(std::string_view name, long nth = 1);
// Calls of that name so far, in the whole process.
long CallCount(std::string_view name);
void ClearFaults();

// ---- Cursor

// Screen position of the cursor (GetCursorPos); a native window's client area starts at
// the position it was created at.
POINT Cursor();

// The usable part of the screen, in screen coordinates, that the driver tells the layer
// about (ScreenArea); by default, and again after Reset, it knows none.
void SetScreen(RECT usable);

// Forgets the script, the records, the kept frames, the faults, the observers and the
// screen (not the layer's windows or objects).
void Reset();

}  // namespace headless
