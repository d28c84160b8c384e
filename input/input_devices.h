#pragma once

#include <cstdint>

#include "platform/services.h"

// The last keyboard state read, one byte per scan code (high bit set while down).
struct KeyboardInput {
    LPDIRECTINPUTDEVICE8 device;
    std::uint8_t keys[256];
};

// The last mouse read that had motion.
struct MouseInput {
    LPDIRECTINPUTDEVICE8 device;
    std::int32_t lX;
    std::int32_t lY;
    std::int32_t lZ;
    std::uint8_t buttons[4];
    POINT cursor;
};

// DirectInput keyboard and mouse, read into snapshots once per rendered frame. A device
// that is none is skipped by every operation.
class InputDevices {
public:
    LPDIRECTINPUT8 directInput;
    KeyboardInput keyboard;
    MouseInput mouse;

    // Opens both devices for the window; failures are shown and leave the device none
    // (a keyboard that failed a later step stays open).
    void InitInput(HWND window);
    void PollKeyboard();
    void PollMouse();
    void ReleaseInput();
};
