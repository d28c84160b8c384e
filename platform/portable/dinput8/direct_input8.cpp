// DirectInput 8: the object that makes the system keyboard and mouse devices.

#include "platform/portable/diagnostics.h"
#include "platform/portable/dinput8/dinput8_private.h"
#include "platform/portable/user32/program_calls.h"

// Creates the DirectInput object and, through it, the keyboard and mouse devices.
// DirectInput8Create returns a DirectInput as IDirectInput8A, and its CreateDevice turns one of
// two GUIDs into a DeviceKind and leaves the construction to NewInputDevice, with itself as owner.
// Both record the call first, then null the out pointer so that later failures leave it null, and
// only then run their remaining checks in a fixed order that decides which error wins.
const IID IID_IDirectInput8A = {0xbf798030, 0x483a, 0x4da2, {0xaa, 0x99, 0x5d, 0x64, 0xed, 0x36, 0x97, 0x00}};
const IID IID_IDirectInput8W = {0xbf798031, 0x483a, 0x4da2, {0xaa, 0x99, 0x5d, 0x64, 0xed, 0x36, 0x97, 0x00}};

namespace portable::dinput8 {

DirectInput::DirectInput() : ComObject("IDirectInput8", IID_IDirectInput8A) {}

HRESULT STDMETHODCALLTYPE DirectInput::CreateDevice(REFGUID rguid, IDirectInputDevice8A** lplpDirectInputDevice,
                                                    LPUNKNOWN pUnkOuter)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirectInput8::CreateDevice");
        entry.Guid("guid", rguid).Handle("outer", pUnkOuter).Record();
        if (lplpDirectInputDevice == nullptr) {
            return E_POINTER;
        }
        *lplpDirectInputDevice = nullptr;
        const bool keyboard = rguid == GUID_SysKeyboard;
        if (!keyboard && !(rguid == GUID_SysMouse)) {
            return DIERR_DEVICENOTREG;
        }
        // The name to ask about depends on the device, so an unknown GUID has to be turned away
        // first. A requested failure still comes before the aggregation check.
        if (ShouldFail(keyboard ? "CreateDevice.keyboard" : "CreateDevice.mouse")) {
            return DIERR_DEVICENOTREG;
        }
        if (pUnkOuter != nullptr) {
            return DIERR_NOAGGREGATION;
        }
        *lplpDirectInputDevice = NewInputDevice(*this, keyboard ? DeviceKind::Keyboard : DeviceKind::Mouse);
        return DI_OK;
    });
}

}  // namespace portable::dinput8

using namespace portable;

HRESULT WINAPI DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut,
                                  LPUNKNOWN punkOuter)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("DirectInput8Create");
        entry.Handle("instance", hinst)
            .Hex("version", dwVersion)
            .Guid("interface", riidltf)
            .Handle("outer", punkOuter)
            .Record();
        if (ppvOut == nullptr) {
            return E_POINTER;
        }
        *ppvOut = nullptr;
        if (ShouldFail("DirectInput8Create")) {
            return DIERR_GENERIC;
        }
        if (punkOuter != nullptr) {
            return DIERR_NOAGGREGATION;
        }
        // Only the ANSI interface is provided here.
        if (!(riidltf == IID_IDirectInput8A)) {
            return DIERR_NOINTERFACE;
        }
        // Reached only once the interface is accepted: a call with both a wrong interface and a
        // null instance answers DIERR_NOINTERFACE.
        if (hinst == nullptr) {
            return DIERR_INVALIDPARAM;
        }
        // Exactly 0x0800 passes the two tests: 0x0700 is answered as too old, 0x0900 as too new.
        if (dwVersion < 0x0800) {
            return DIERR_OLDDIRECTINPUTVERSION;
        }
        if (dwVersion > 0x0800) {
            return DIERR_BETADIRECTINPUTVERSION;
        }
        *ppvOut = static_cast<IDirectInput8A*>(new dinput8::DirectInput);
        return DI_OK;
    });
}
