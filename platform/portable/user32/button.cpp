// The predefined "Button" control, as a push button: a click or the space bar tells the
// parent. Drivers only draw it.

#include "platform/portable/user32/user32_private.h"

namespace portable::user32 {

// Keeps the pressed and spaceHeld flags of the window's ButtonState in step with mouse, key and
// focus messages, and sends BN_CLICKED when a press ends as a click. A mouse press takes the
// capture and counts only if it is released inside the button while the capture is still held. A
// space press counts when the key comes up. Losing the focus drops both kinds without a click.
LRESULT CALLBACK ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* control = Lookup(window);
    if (control == nullptr) {
        return 0;
    }
    ButtonState& button = control->button;
    auto inside = [control](LPARAM at) {
        // The cast to short keeps the sign: one pixel left of the button LOWORD is 0xFFFF, which
        // becomes -1 and so lies outside.
        const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
        return x >= 0 && y >= 0 && x < control->width && y < control->height;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
        SetFocus(window);
        // Changing the focus runs other window procedures, which may destroy this button, so it is
        // looked up afresh and the earlier reference is left alone.
        if ((control = Lookup(window)) == nullptr) {
            return 0;
        }
        control->button.pressed = true;
        SetCapture(window);
        TellDriverChanged(*control);
        return 0;
    case WM_MOUSEMOVE:
        if (TheState().capture == window && button.pressed != inside(lParam)) {
            button.pressed = inside(lParam);
            TellDriverChanged(*control);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (TheState().capture != window) {
            return 0;
        }
        ReleaseCapture(window);
        const bool click = inside(lParam);
        button.pressed = false;
        TellDriverChanged(*control);
        if (click) {
            // Comes last because the parent may destroy the button while handling it.
            NotifyParent(*control, BN_CLICKED);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Taken from it while held: the press comes to nothing.
        if (button.pressed && !button.spaceHeld) {
            button.pressed = false;
            TellDriverChanged(*control);
        }
        return 0;
    case WM_KEYDOWN:
        // A held key repeats WM_KEYDOWN; spaceHeld lets only the first one through.
        if (wParam == VK_SPACE && !button.spaceHeld) {
            button.spaceHeld = true;
            button.pressed = true;
            TellDriverChanged(*control);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && button.spaceHeld) {
            button.spaceHeld = false;
            button.pressed = false;
            TellDriverChanged(*control);
            NotifyParent(*control, BN_CLICKED);
        }
        return 0;
    case WM_SETFOCUS: TellDriverChanged(*control); return 0;
    case WM_KILLFOCUS:
        button.pressed = false;
        button.spaceHeld = false;
        ReleaseCapture(window);
        TellDriverChanged(*control);
        return 0;
    default:
        return DefControlProcedure(window, message, wParam, lParam);
    }
}

}  // namespace portable::user32
