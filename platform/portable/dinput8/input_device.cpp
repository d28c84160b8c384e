// DirectInput 8's devices: the system keyboard and mouse, read as whole-device states from
// what the driver's events left in DirectInput's own state. A device made for the
// foreground loses its acquisition when its window leaves the foreground, which user32
// tells DirectInput about.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/portable/diagnostics.h"
#include "platform/portable/dinput8/dinput8_private.h"
#include "platform/portable/input_state.h"
#include "platform/portable/user32/program_calls.h"
#include "platform/portable/user32/user32.h"

// Implements the keyboard and mouse devices as small state machines over the shared input state. A
// program sets a data format, optionally a cooperative level, then acquires the device and reads
// whole states from it. Format, window and level can change only while the device is not acquired.
// Each device enters itself in a list of live devices, through which a change of foreground
// reaches it, and a loss noted that way is reported by a later read or poll.
const IID IID_IDirectInputDevice8A = {0x54d41080, 0xdc15, 0x4833, {0xa4, 0x1b, 0x74, 0x8f, 0x73, 0xa3, 0x81, 0x79}};
const IID IID_IDirectInputDevice8W = {0x54d41081, 0xdc15, 0x4833, {0xa4, 0x1b, 0x74, 0x8f, 0x73, 0xa3, 0x81, 0x79}};

namespace portable::dinput8 {

namespace {

class InputDevice;

// Declared ahead because LiveDevices registers it, while its definition needs the complete
// InputDevice class.
void ForegroundChanged();

// Every live device, so that a change of foreground can take their acquisition away.
std::vector<InputDevice*>& LiveDevices()
{
    // The initializer runs on the first call, so the callback is registered when the first device
    // is made, and only once. The vector is never destroyed, which lets a device released during
    // process exit still take itself off the list.
    static std::vector<InputDevice*>& devices = [] () -> std::vector<InputDevice*>& {
        user32::OnForegroundChange(ForegroundChanged);
        return *new std::vector<InputDevice*>;
    }();
    return devices;
}

// The flags acquired and lost are never both true. Acquire leads to acquired, LoseAcquisition to
// lost, and Unacquired clears both.
class InputDevice final : public ComObject<IDirectInputDevice8A> {
public:
    InputDevice(DirectInput& owner, DeviceKind deviceKind)
        : ComObject(deviceKind == DeviceKind::Keyboard ? "IDirectInputDevice8.keyboard" : "IDirectInputDevice8.mouse",
                    IID_IDirectInputDevice8A, Lifetime::Counted, &owner),
          kind(deviceKind)
    {
        // The list holds a plain pointer and no reference, so it does not keep the device alive;
        // the destructor must remove the entry or ForegroundChanged would call into freed memory.
        LiveDevices().push_back(this);
    }

    ~InputDevice() override
    {
        auto& live = LiveDevices();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    HRESULT STDMETHODCALLTYPE Acquire() override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry(Method("Acquire"));
            entry.Record();
            // Another application has the device now, so this one no longer holds it.
            if (Fails("Acquire")) {
                return Unacquired(DIERR_OTHERAPPHASPRIO);
            }
            // A format has to be set first, since it fixes the size that GetDeviceState accepts.
            if (format == nullptr) {
                return DIERR_INVALIDPARAM;
            }
            // A repeated Acquire stops here, so it does not throw away mouse motion that has not
            // been read yet.
            if (acquired) {
                return DI_NOEFFECT;
            }
            if ((level & DISCL_FOREGROUND) && !WindowInForeground()) {
                return DIERR_OTHERAPPHASPRIO;
            }
            acquired = true;
            // Drops a loss that was not reported yet; otherwise the first read after a successful
            // Acquire would still answer DIERR_INPUTLOST.
            lost = false;
            if (kind == DeviceKind::Mouse) {
                // Motion is counted from the acquisition on.
                input_state::InputState& input = input_state::TheInputState();
                input.mouseDX = input.mouseDY = input.mouseDZ = 0;
            }
            return DI_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE Unacquire() override
    {
        // Giving a device up always succeeds on the real system; a reported failure still
        // leaves it unacquired, and so does a call that could not even be made.
        const bool wasAcquired = acquired;
        const HRESULT result = Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry(Method("Unacquire"));
            entry.Record();
            const bool fails = Fails("Unacquire");
            return fails ? DIERR_GENERIC : wasAcquired ? DI_OK : DI_NOEFFECT;
        });
        // Stands outside Guarded, so it also runs when the body threw. It clears a pending loss
        // too: a read after Unacquire answers DIERR_NOTACQUIRED, not DIERR_INPUTLOST.
        return Unacquired(result);
    }

    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD cbData, LPVOID lpvData) override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry(Method("GetDeviceState"));
            entry.Number("size", cbData).Record();
            // As when the device is taken away: the next Acquire brings it back.
            if (Fails("GetDeviceState")) {
                return Unacquired(DIERR_INPUTLOST);
            }
            if (lpvData == nullptr) {
                return DIERR_INVALIDPARAM;
            }
            // The foreground is tested again at the read itself, so the answer does not depend on
            // ForegroundChanged having run before it.
            if (acquired && (level & DISCL_FOREGROUND) && !WindowInForeground()) {
                LoseAcquisition();
            }
            // A loss is reported by one read only: the first answers DIERR_INPUTLOST, the
            // following ones DIERR_NOTACQUIRED until the program acquires the device again.
            if (lost) {
                lost = false;
                return DIERR_INPUTLOST;
            }
            if (!acquired) {
                return DIERR_NOTACQUIRED;
            }
            // The size must match exactly, 256 for the keyboard and sizeof(DIMOUSESTATE) for the
            // mouse. The copies below take their lengths from the source, so this test is what
            // ties them to the caller's buffer.
            if (format == nullptr || cbData != format->dwDataSize) {
                return DIERR_INVALIDPARAM;
            }
            input_state::InputState& input = input_state::TheInputState();
            if (kind == DeviceKind::Keyboard) {
                std::memcpy(lpvData, input.keys, sizeof input.keys);
            } else {
                DIMOUSESTATE state{};
                state.lX = input.mouseDX;
                state.lY = input.mouseDY;
                state.lZ = input.mouseDZ;
                std::memcpy(state.rgbButtons, input.mouseButtons, sizeof state.rgbButtons);
                // The axes are relative, so a read consumes the motion: if lX was 7 here and the
                // mouse then rests, the next read gives 0. The buttons are current states and
                // stay.
                input.mouseDX = input.mouseDY = input.mouseDZ = 0;
                std::memcpy(lpvData, &state, sizeof state);
            }
            return DI_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT lpdf) override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry(Method("SetDataFormat"));
            entry.DataFormat("format", lpdf).Record();
            if (Fails("SetDataFormat")) {
                return DIERR_INVALIDPARAM;
            }
            if (lpdf == nullptr || lpdf->dwSize != sizeof(DIDATAFORMAT)) {
                return DIERR_INVALIDPARAM;
            }
            if (acquired) {
                return DIERR_ACQUIRED;
            }
            // The whole-device layouts are the ones this layer knows how to fill.
            const DIDATAFORMAT& own = kind == DeviceKind::Keyboard ? c_dfDIKeyboard : c_dfDIMouse;
            // Only the two sizes are compared. What is kept is a pointer to the layer's own
            // constant, so the caller's structure need not outlive the call.
            if (lpdf->dwDataSize != own.dwDataSize || lpdf->dwObjSize != own.dwObjSize) {
                return DIERR_INVALIDPARAM;
            }
            format = &own;
            return DI_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD dwFlags) override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry(Method("SetCooperativeLevel"));
            entry.Window("window", hwnd).Hex("flags", dwFlags).Record();
            if (Fails("SetCooperativeLevel")) {
                return DIERR_INVALIDPARAM;
            }
            constexpr DWORD known =
                DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
            const DWORD exclusivity = dwFlags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
            const DWORD ground = dwFlags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
            // Exactly one flag of each pair is required. With both DISCL_EXCLUSIVE and
            // DISCL_NONEXCLUSIVE set, the masked value equals neither of them and is refused, and
            // so is a value with neither set.
            if ((dwFlags & ~known) || (exclusivity != DISCL_EXCLUSIVE && exclusivity != DISCL_NONEXCLUSIVE) ||
                (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND)) {
                return DIERR_INVALIDPARAM;
            }
            // Applies to the keyboard alone; a mouse may be exclusive in the background.
            if (kind == DeviceKind::Keyboard && exclusivity == DISCL_EXCLUSIVE && ground == DISCL_BACKGROUND) {
                return DIERR_UNSUPPORTED;
            }
            // A window that is given must exist and be top-level, whatever the flags; a child
            // window is answered with E_HANDLE.
            if (hwnd != nullptr) {
                const std::optional<user32::WindowFacts> facts = user32::FindWindowFacts(hwnd);
                if (!facts || !facts->topLevel) {
                    return E_HANDLE;
                }
            }
            // Without a window only this exact combination passes, so even adding DISCL_NOWINKEY
            // gives E_HANDLE.
            if (hwnd == nullptr && dwFlags != (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)) {
                return E_HANDLE;
            }
            // Tested last, so wrong arguments are reported as such even on an acquired device.
            // Window and level then change together.
            if (acquired) {
                return DIERR_ACQUIRED;
            }
            window = hwnd;
            level = dwFlags;
            return DI_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE Poll() override
    {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            ProgramCall entry(Method("Poll"));
            entry.Record();
            // A lost device is no longer acquired, as after a failed state read.
            if (Fails("Poll")) {
                return Unacquired(DIERR_INPUTLOST);
            }
            if (!acquired) {
                // Unlike GetDeviceState this leaves lost set, so repeated polls keep answering
                // DIERR_INPUTLOST until a read, Acquire or Unacquire clears it.
                return lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
            }
            return DI_NOEFFECT;  // keyboards and mice need no polling
        });
    }

    // Only marks the loss; the program learns of it from its next GetDeviceState or Poll.
    // Background devices keep their acquisition.
    void ForegroundChanged()
    {
        if (acquired && (level & DISCL_FOREGROUND) && !WindowInForeground()) {
            LoseAcquisition();
        }
    }

private:
    // "IDirectInputDevice8.mouse::Acquire": the object is named by its device.
    const char* Method(const char* method)
    {
        // The result points into this object's buffer and is overwritten by the next call. The
        // longest name used, the keyboard's SetCooperativeLevel, takes 49 characters and fits the
        // 64 bytes.
        std::snprintf(methodName, sizeof methodName, "%s::%s", Object(), method);
        return methodName;
    }

    bool Fails(const char* method) const
    {
        // Builds names such as "Acquire.mouse", method first. The buffer is local, which suffices
        // because the name is needed only during the ShouldFail call.
        char name[48];
        std::snprintf(name, sizeof name, "%s.%s", method, kind == DeviceKind::Keyboard ? "keyboard" : "mouse");
        return ShouldFail(name);
    }

    bool WindowInForeground() const
    {
        // The null test matters because GetForegroundWindow can itself return null, which would
        // then compare equal to a missing window.
        return window != nullptr && user32::FindWindowFacts(window) && GetForegroundWindow() == window;
    }

    void LoseAcquisition()
    {
        acquired = false;
        lost = true;
    }

    // Leaves the device unacquired and not lost, answering result.
    HRESULT Unacquired(HRESULT result)
    {
        acquired = false;
        lost = false;
        return result;
    }

    DeviceKind kind;
    const DIDATAFORMAT* format = nullptr;
    HWND window = nullptr;
    // With this default a device can be acquired without any SetCooperativeLevel call: the
    // foreground tests are skipped, so the null window does no harm.
    DWORD level = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired = false;
    bool lost = false;
    char methodName[64] = {};
};

void ForegroundChanged()
{
    for (InputDevice* device : LiveDevices()) {
        device->ForegroundChanged();
    }
}

}  // namespace

IDirectInputDevice8A* NewInputDevice(DirectInput& owner, DeviceKind kind) { return new InputDevice(owner, kind); }

}  // namespace portable::dinput8
