// The driver's reports, handed on to the services they concern: the keyboard and the mouse
// to the state DirectInput reads first (a window procedure that runs while user32 handles
// the same event may read the devices) and then to user32, everything else to user32.

#include "platform/portable/user32/driver_host.h"

#include "platform/portable/input_state.h"
#include "platform/portable/user32/user32.h"
#include "platform/services.h"

namespace portable {

namespace {

// Passes each driver report straight on to input_state, user32 or both, and answers the driver's
// questions about windows and controls from user32. It holds no state of its own. Host() hands out
// the single instance, and Driver() attaches it to the linked driver before any caller gets that
// driver.
class LayerHost final : public DriverHost {
public:
    void KeyEvent(bool down, UINT virtualKey, UINT scanCode, bool extended, bool repeat) override
    {
        input_state::KeyEvent(down, scanCode, extended);
        user32::KeyEvent(down, virtualKey, scanCode, extended, repeat);
    }

    void MouseMove(HWND window, int x, int y, int dx, int dy) override
    {
        // DirectInput's state takes the relative motion, while user32 takes the position within
        // the window.
        input_state::MouseMotion(dx, dy);
        user32::MouseMove(window, x, y);
    }

    // Motion that comes without a position changes only the device state; user32 is not told, so
    // no mouse message follows from here.
    void MouseMotion(int dx, int dy) override { input_state::MouseMotion(dx, dy); }

    void MouseButton(HWND window, int button, bool down, int x, int y) override
    {
        input_state::MouseButton(button, down);
        user32::MouseButton(window, button, down, x, y);
    }

    void MouseWheel(int delta) override
    {
        input_state::MouseWheel(delta);
        user32::MouseWheel(delta);
    }

    void CloseRequest(HWND window) override { user32::CloseRequest(window); }

    void FocusChange(HWND window, bool gained) override { user32::FocusChange(window, gained); }

    void MovedOrMinimised(HWND window) override { user32::MovedOrMinimised(window); }

    void MessageFromOutside(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Posting queues the message for the program's own loop instead of running a window
        // procedure inside the driver's call. PostMessageA refuses an unknown window or a full
        // queue, and the message is then dropped, as the result is not passed back.
        PostMessageA(window, message, wParam, lParam);
    }

    std::string_view WindowTitle(HWND window) const override { return user32::WindowTitle(window); }

    std::string_view WindowClass(HWND window) const override { return user32::WindowClassName(window); }

    HWND FindTopLevelWindow(std::string_view title) const override { return user32::FindTopLevelWindow(title); }

    int ControlCount(HWND topLevel) const override { return user32::ControlCount(topLevel); }

    bool GetControl(HWND topLevel, int index, ControlView& view) const override
    {
        return user32::GetControl(topLevel, index, view);
    }
};

}  // namespace

DriverHost& Host()
{
    // Allocated and never deleted, so the host stays usable while other static objects are
    // destroyed at exit.
    static LayerHost& host = *new LayerHost;
    return host;
}

DisplayDriver& Driver()
{
    static DisplayDriver& driver = [] () -> DisplayDriver& {
        DisplayDriver& attached = GetDisplayDriver();
        // Runs once, inside the initialisation of the static: Attach must not call Driver()
        // itself, since entering that initialisation again is undefined.
        attached.Attach(Host());
        return attached;
    }();
    return driver;
}

}  // namespace portable
