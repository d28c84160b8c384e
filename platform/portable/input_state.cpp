// The keyboard and mouse state that DirectInput's devices read, kept from the driver's
// events.

#include "platform/portable/input_state.h"

#include "platform/portable/include/keys.h"

namespace portable::input_state {

InputState& TheInputState()
{
    static InputState& state = *new InputState;
    return state;
}

void KeyEvent(bool down, UINT scanCode, bool extended)
{
    TheInputState().keys[DirectInputKey(KeyScan{scanCode, extended})] = down ? 0x80 : 0;
}

void MouseMotion(int dx, int dy)
{
    InputState& input = TheInputState();
    input.mouseDX += dx;
    input.mouseDY += dy;
}

void MouseButton(int button, bool down)
{
    if (button < 0 || button > 3) {
        return;
    }
    TheInputState().mouseButtons[button] = down ? 0x80 : 0;
}

void MouseWheel(int delta) { TheInputState().mouseDZ += delta; }

}  // namespace portable::input_state
