#pragma once
// DirectInput's own parts: its objects. The state its devices read is input_state.h.

#include "platform/portable/com.h"
#include "platform/services.h"

namespace portable::dinput8 {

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
