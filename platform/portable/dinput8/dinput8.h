#pragma once
// What DirectInput hears from the driver host: the keyboard and the mouse as the driver
// reports them, whichever window they are over and whether the application is active or not.

#include "platform/services.h"

namespace portable::dinput8 {

// scanCode and extended as DriverHost::KeyEvent gives them.
void KeyEvent(bool down, UINT scanCode, bool extended);
void MouseMotion(int dx, int dy);
// Button 0 left, 1 right, 2 middle, 3 the first extra button; others are not reported.
void MouseButton(int button, bool down);
void MouseWheel(int delta);

}  // namespace portable::dinput8
