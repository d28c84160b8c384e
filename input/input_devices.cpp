/*
 * Opens the DirectInput keyboard and mouse for one window and copies their state into the keyboard
 * and mouse snapshots. InitInput comes first, then the two polls, then ReleaseInput; they share
 * the device pointers, where null means the device is skipped. InitInput does not acquire the
 * devices, so a poll whose read fails acquires its device and reads once more. A poll that gets no
 * usable read leaves its old snapshot in place.
 */
#include "input/input_devices.h"

#include <cstring>

#include "errors/error_reporting.h"

void InputDevices::InitInput(HWND window)
{
    void* created = nullptr;
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &created,
                                  nullptr))) {
        // The device pointers are not touched on this path, so they must already be null for later
        // polls to skip them.
        directInput = nullptr;
        ShowError("Error DirectInput could not be initialized\n");
        return;
    }
    directInput = static_cast<LPDIRECTINPUT8>(created);

    // A keyboard failure does not return, so the mouse is still opened below. The else-if chain
    // stops at the first failed step and shows one message.
    if (FAILED(directInput->CreateDevice(GUID_SysKeyboard, &keyboard.device, nullptr))) {
        keyboard.device = nullptr;
        ShowError("Error couldnt create the keyboard device.");
    } else if (FAILED(keyboard.device->SetDataFormat(&c_dfDIKeyboard))) {
        ShowError("Couldnt set the data format!\n");
    } else if (FAILED(keyboard.device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        ShowError("Failed to set cooperative level!\n");
    }

    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &mouse.device, nullptr))) {
        mouse.device = nullptr;
        ShowError("Error couldnt create mouse device!\n");
        return;
    }
    if (FAILED(mouse.device->SetDataFormat(&c_dfDIMouse))) {
        ShowError("Couldnt set the mouse data format!\n");
        // Unlike the keyboard, a half-configured mouse is given back, and the null pointer makes
        // PollMouse return at once.
        mouse.device->Release();
        mouse.device = nullptr;
        return;
    }
    if (FAILED(mouse.device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY))) {
        ShowError("Couldnt set the coorperative level!\n");
        mouse.device->Release();
        mouse.device = nullptr;
        return;
    }
    mouse.lX = 0;
    mouse.lY = 0;
    mouse.lZ = 0;
    std::memset(mouse.buttons, 0, sizeof mouse.buttons);
}

void InputDevices::PollKeyboard()
{
    if (keyboard.device == nullptr) {
        return;
    }
    // The read goes into a local copy, so the early returns below leave the previous keys intact.
    std::uint8_t state[sizeof keyboard.keys] = {};
    keyboard.device->Poll();
    if (FAILED(keyboard.device->GetDeviceState(sizeof state, state))) {
        // With the foreground level the device is lost whenever the window loses the
        // foreground; take it back and try once more.
        if (FAILED(keyboard.device->Acquire())) {
            OutputDebugStringA("Failed to aquire keyboard.\n");
            return;
        }
        keyboard.device->Poll();
        if (FAILED(keyboard.device->GetDeviceState(sizeof state, state))) {
            OutputDebugStringA("Failed to get Device State.\n");
            return;
        }
    }
    std::memcpy(keyboard.keys, state, sizeof state);
}

void InputDevices::PollMouse()
{
    if (mouse.device == nullptr) {
        return;
    }
    DIMOUSESTATE state;
    std::memset(&state, 0, sizeof state);
    mouse.device->Poll();
    if (FAILED(mouse.device->GetDeviceState(sizeof state, &state))) {
        if (FAILED(mouse.device->Acquire())) {
            OutputDebugStringA("Error Aquire of Mouse Failed.\n");
            return;
        }
        mouse.device->Poll();
        // The second read is not checked: a failed read leaves the state cleared.
        std::memset(&state, 0, sizeof state);
        // A cleared state has no motion, so the test below drops it and the old snapshot survives
        // a failed second read.
        mouse.device->GetDeviceState(sizeof state, &state);
    }
    // Reads without motion are dropped, so the snapshot keeps the last movement.
    if (state.lX == 0 && state.lY == 0) {
        return;
    }
    // The axes are relative with this data format, and an accepted read replaces the last one
    // instead of adding to it: lX of 3, then 5, leaves 5.
    mouse.lX = state.lX;
    mouse.lY = state.lY;
    mouse.lZ = state.lZ;
    std::memcpy(mouse.buttons, state.rgbButtons, sizeof mouse.buttons);
    // DirectInput reports movement, not a position, so the cursor's screen position comes from
    // Windows.
    GetCursorPos(&mouse.cursor);
}

void InputDevices::ReleaseInput()
{
    // The devices go before the DirectInput object that made them. Clearing each pointer makes a
    // second call do nothing.
    if (keyboard.device != nullptr) {
        keyboard.device->Unacquire();
        keyboard.device->Release();
        keyboard.device = nullptr;
    }
    if (mouse.device != nullptr) {
        mouse.device->Unacquire();
        mouse.device->Release();
        mouse.device = nullptr;
    }
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
}
