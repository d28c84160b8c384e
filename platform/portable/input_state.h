#pragma once
// The keyboard and the mouse as the driver reports them, whichever window they are over and
// whether the application is active or not: the state DirectInput's devices read. The
// driver host hands every keyboard and mouse event here before user32 sees it, so that a
// window procedure that runs while user32 handles the event may read the devices.

#include "platform/services.h"

namespace portable::input_state {

// The system keyboard and mouse as the driver's events left them. Never destroyed: the
// program releases its devices from an exit-time handler.
struct InputState {
    BYTE keys[256] = {};  // by DirectInput key index, 0x80 while down
    BYTE mouseButtons[4] = {};
    LONG mouseDX = 0, mouseDY = 0, mouseDZ = 0;  // motion since the mouse was last read or acquired
};

InputState& TheInputState();

// scanCode and extended as DriverHost::KeyEvent gives them.
void KeyEvent(bool down, UINT scanCode, bool extended);
void MouseMotion(int dx, int dy);
// Button 0 left, 1 right, 2 middle, 3 the first extra button; others are not reported.
void MouseButton(int button, bool down);
void MouseWheel(int delta);

}  // namespace portable::input_state
