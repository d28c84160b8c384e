#pragma once
// What user32 offers the rest of the layer: the driver host hands it the native events and
// asks it what a driver may read; Direct3D, DirectInput and the call records learn about
// the windows they are given; DirectInput hears when the foreground changes.

#include <optional>
#include <string_view>

#include "platform/portable/drivers/display_driver.h"
#include "platform/services.h"

namespace portable::user32 {

// ---- Native events from the driver host, as DriverHost describes them; each turns into
// messages for the window it concerns.

void KeyEvent(bool down, UINT virtualKey, UINT scanCode, bool extended, bool repeat);
void MouseMove(HWND window, int x, int y);
void MouseButton(HWND window, int button, bool down, int x, int y);
void MouseWheel(int delta);
void CloseRequest(HWND window);
void FocusChange(HWND window, bool gained);
void MovedOrMinimised(HWND window);

// ---- What a driver may read, as DriverHost describes it.

std::string_view WindowTitle(HWND window);
std::string_view WindowClassName(HWND window);
HWND FindTopLevelWindow(std::string_view title);
int ControlCount(HWND topLevel);
bool GetControl(HWND topLevel, int index, ControlView& view);

// ---- Windows as the layer's other services see them.

struct WindowFacts {
    bool topLevel = false;
    bool nativeWindow = false;  // the driver made a native window for it
    int x = 0, y = 0;           // a top-level window on the screen, a child in its parent
    int width = 0, height = 0;  // the client area
    std::string_view title;     // valid until the window changes
    std::string_view className;
};

// The window with this handle, also while it is being destroyed; nothing for any other value.
std::optional<WindowFacts> FindWindowFacts(HWND window);

// Calls listener after every change of the active window, of the application's activation,
// and after every window destruction.
void OnForegroundChange(void (*listener)());

// The resource handles of the system services, by name ("IDI_APPLICATION",
// "BLACK_BRUSH", "module"), or null for any other value.
const char* ResourceName(const void* handle);

}  // namespace portable::user32
