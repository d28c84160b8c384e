#pragma once
// DirectInput's own parts: the state its devices read, and its objects.

#include "platform/portable/com.h"
#include "platform/services.h"

namespace portable::dinput8 {

// The system keyboard and mouse as the driver's events left them. Never destroyed: the
// program releases its devices from an exit-time handler.
struct InputState {
    BYTE keys[256] = {};  // by DirectInput key index, 0x80 while down
    BYTE mouseButtons[4] = {};
    LONG mouseDX = 0, mouseDY = 0, mouseDZ = 0;  // motion since the mouse was last read or acquired
};

InputState& TheInputState();

class DirectInput final : public ComObject<IDirectInput8A> {
public:
    DirectInput();

    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID rguid, IDirectInputDevice8A** lplpDirectInputDevice,
                                           LPUNKNOWN pUnkOuter) override;
};

enum class DeviceKind { Keyboard, Mouse };

// A keyboard or mouse device made by owner, with the program's one reference.
IDirectInputDevice8A* NewInputDevice(DirectInput& owner, DeviceKind kind);

}  // namespace portable::dinput8
