// DirectInput 8: the system keyboard and mouse, read as whole-device states from what the
// driver's events left in the layer.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/portable/d3d9/d3d9_private.h"
#include "platform/portable/layer.h"

namespace portable {

namespace {

// Chooses the state that is copied, the accepted data format and the names used in records and
// failure requests.
enum class DeviceKind { Keyboard, Mouse };

class InputDevice;

// Every live device, so that a change of foreground can take their acquisition away.
std::vector<InputDevice*>& LiveDevices()
{
    // The vector is allocated once and never freed, so a device released during exit still finds
    // the list it must remove itself from.
    static std::vector<InputDevice*>& devices = *new std::vector<InputDevice*>;
    return devices;
}

// Starts with one reference for its creator, and each InputDevice holds another. The object
// therefore lives until the program and its devices have all let go.
class DirectInput final : public IDirectInput8A {
public:
    DirectInput() { Report("IDirectInput8", ObjectEvent::Created, 1); }
    ~DirectInput() { Report("IDirectInput8", ObjectEvent::Destroyed, 0); }
    DirectInput(const DirectInput&) = delete;
    DirectInput& operator=(const DirectInput&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        ProgramCall entry("IDirectInput8::QueryInterface");
        entry.Record();
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IDirectInput8A)) return E_NOINTERFACE;
        // Going through the public AddRef means the new reference is recorded and reported like
        // one the program took itself.
        AddRef();
        *ppvObject = this;
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override
    {
        ProgramCall entry("IDirectInput8::AddRef");
        entry.Record();
        ++references_;
        Report("IDirectInput8", ObjectEvent::AddRef, references_);
        return references_;
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        ProgramCall entry("IDirectInput8::Release");
        entry.Record();
        if (references_ == 0) Fatal("IDirectInput8 reference count below zero");
        // The new count is worked out and reported before Drop, because Drop may delete this
        // object. From one reference, Release reports 0, Drop runs the destructor, and 0 is
        // returned from the local copy.
        const ULONG count = references_ - 1;
        Report("IDirectInput8", ObjectEvent::Release, count);
        Drop();
        return count;
    }

    HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID rguid, IDirectInputDevice8A** lplpDirectInputDevice,
                                           LPUNKNOWN pUnkOuter) override;

    // Grab and Drop are for the devices' hold on their owner and skip the recording and reporting
    // of AddRef and Release. Their references still show in public counts: with one program
    // reference and one device, AddRef returns 3.
    void Grab() { ++references_; }

    void Drop()
    {
        if (references_ == 0) Fatal("IDirectInput8 reference count below zero");
        if (--references_ == 0) delete this;
    }

private:
    ULONG references_ = 1;
};

// The usual order is SetDataFormat, optionally SetCooperativeLevel, then Acquire and repeated
// GetDeviceState calls. Format and level cannot change while the device is acquired. Losing the
// foreground moves a foreground device to the lost state until it is acquired again or the loss is
// reported by a read.
class InputDevice final : public IDirectInputDevice8A {
public:
    InputDevice(DirectInput& owner, DeviceKind kind) : owner_(owner), kind_(kind)
    {
        // Keeps the owner alive for as long as owner_ refers to it, even if the program releases
        // its DirectInput object first.
        owner_.Grab();
        LiveDevices().push_back(this);
        Report(Name(), ObjectEvent::Created, 1);
    }

    ~InputDevice()
    {
        auto& live = LiveDevices();
        // Without this, ForegroundChanged would later call into a deleted device.
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        Report(Name(), ObjectEvent::Destroyed, 0);
        // This may be the owner's last reference and delete it, so owner_ must not be used
        // afterwards.
        owner_.Drop();
    }

    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override
    {
        ProgramCall entry(Method("QueryInterface"));
        entry.Record();
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IDirectInputDevice8A)) return E_NOINTERFACE;
        AddRef();
        *ppvObject = this;
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override
    {
        ProgramCall entry(Method("AddRef"));
        entry.Record();
        ++references_;
        Report(Name(), ObjectEvent::AddRef, references_);
        return references_;
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        ProgramCall entry(Method("Release"));
        entry.Record();
        if (references_ == 0) Fatal("IDirectInputDevice8 reference count below zero");
        // The count is kept in a local because the object may be gone by the time it is returned.
        const ULONG count = --references_;
        Report(Name(), ObjectEvent::Release, count);
        if (count == 0) delete this;
        return count;
    }

    HRESULT STDMETHODCALLTYPE Acquire() override
    {
        ProgramCall entry(Method("Acquire"));
        entry.Record();
        if (Fails("Acquire")) {
            // Another application has the device now, so this one no longer holds it.
            acquired_ = false;
            lost_ = false;
            return DIERR_OTHERAPPHASPRIO;
        }
        // A device needs a data format before it can be acquired, since the format fixes the size
        // that reads must ask for.
        if (format_ == nullptr) return DIERR_INVALIDPARAM;
        // Returning here also skips the motion reset below, so a repeated Acquire does not throw
        // away motion that has not been read yet.
        if (acquired_) return DI_NOEFFECT;
        // A refusal here changes no flags, so a loss that is still unreported stays pending.
        // Background devices skip the window test.
        if ((level_ & DISCL_FOREGROUND) && !WindowInForeground()) return DIERR_OTHERAPPHASPRIO;
        acquired_ = true;
        lost_ = false;
        if (kind_ == DeviceKind::Mouse) {
            // Motion is counted from the acquisition on.
            State& s = TheState();
            s.mouseDX = s.mouseDY = s.mouseDZ = 0;
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE Unacquire() override
    {
        ProgramCall entry(Method("Unacquire"));
        entry.Record();
        // Giving a device up always succeeds on the real system; a reported failure still
        // leaves it unacquired.
        const bool fails = Fails("Unacquire");
        // Saved before the flag is cleared, because the result depends on whether there was
        // anything to give up.
        const bool wasAcquired = acquired_;
        acquired_ = false;
        lost_ = false;
        if (fails) return DIERR_GENERIC;
        return wasAcquired ? DI_OK : DI_NOEFFECT;
    }

    HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD cbData, LPVOID lpvData) override
    {
        ProgramCall entry(Method("GetDeviceState"));
        entry.Number("size", cbData).Record();
        if (Fails("GetDeviceState")) {
            // As when the device is taken away: the next Acquire brings it back.
            acquired_ = false;
            lost_ = false;
            return DIERR_INPUTLOST;
        }
        if (lpvData == nullptr) return DIERR_INVALIDPARAM;
        // The foreground is tested again at the read, so a window that has left it or no longer
        // exists is noticed even without a ForegroundChanged call.
        if (acquired_ && (level_ & DISCL_FOREGROUND) && !WindowInForeground()) LoseAcquisition();
        // A loss is reported by one read: the first returns DIERR_INPUTLOST and clears the flag,
        // and the next returns DIERR_NOTACQUIRED unless Acquire succeeded in between.
        if (lost_) {
            lost_ = false;
            return DIERR_INPUTLOST;
        }
        if (!acquired_) return DIERR_NOTACQUIRED;
        // The size must match exactly, 256 bytes for the keyboard or sizeof(DIMOUSESTATE) for the
        // mouse, because the copies below write that full amount whatever cbData says.
        if (format_ == nullptr || cbData != format_->dwDataSize) return DIERR_INVALIDPARAM;
        State& s = TheState();
        if (kind_ == DeviceKind::Keyboard) {
            std::memcpy(lpvData, s.keys, sizeof s.keys);
        } else {
            DIMOUSESTATE state{};
            state.lX = s.mouseDX;
            state.lY = s.mouseDY;
            state.lZ = s.mouseDZ;
            std::memcpy(state.rgbButtons, s.mouseButtons, sizeof state.rgbButtons);
            // Axes are relative, so a read uses up the motion: if mouseDX is 8, this read returns
            // 8 and the next returns 0 when nothing moved between them. Buttons are levels and
            // stay as they are.
            s.mouseDX = s.mouseDY = s.mouseDZ = 0;
            std::memcpy(lpvData, &state, sizeof state);
        }
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT lpdf) override
    {
        ProgramCall entry(Method("SetDataFormat"));
        entry.DataFormat("format", lpdf).Record();
        if (Fails("SetDataFormat")) return DIERR_INVALIDPARAM;
        if (lpdf == nullptr || lpdf->dwSize != sizeof(DIDATAFORMAT)) return DIERR_INVALIDPARAM;
        if (acquired_) return DIERR_ACQUIRED;
        // The whole-device layouts are the ones this layer knows how to fill.
        const DIDATAFORMAT& own = kind_ == DeviceKind::Keyboard ? c_dfDIKeyboard : c_dfDIMouse;
        // Only the sizes are compared, so the caller's flags and per-object descriptions have no
        // effect on what is accepted.
        if (lpdf->dwDataSize != own.dwDataSize || lpdf->dwObjSize != own.dwObjSize) return DIERR_INVALIDPARAM;
        // Points at the layer's own constant, so the caller's structure need not outlive the call.
        format_ = &own;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD dwFlags) override
    {
        ProgramCall entry(Method("SetCooperativeLevel"));
        entry.Window("window", hwnd).Hex("flags", dwFlags).Record();
        if (Fails("SetCooperativeLevel")) return DIERR_INVALIDPARAM;
        constexpr DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND |
                                DISCL_NOWINKEY;
        const DWORD exclusivity = dwFlags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD ground = dwFlags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        // Exactly one flag of each pair is required. Flags 5 split into exclusivity 1 and ground 4
        // and pass; flags 7 give exclusivity 3, which matches neither choice and is refused.
        if ((dwFlags & ~known) || (exclusivity != DISCL_EXCLUSIVE && exclusivity != DISCL_NONEXCLUSIVE) ||
            (ground != DISCL_FOREGROUND && ground != DISCL_BACKGROUND))
            return DIERR_INVALIDPARAM;
        // An exclusive keyboard is accepted in the foreground only; the mouse has no such limit.
        if (kind_ == DeviceKind::Keyboard && exclusivity == DISCL_EXCLUSIVE && ground == DISCL_BACKGROUND)
            return DIERR_UNSUPPORTED;
        Window* w = Lookup(hwnd);
        if (hwnd != nullptr && (w == nullptr || !w->IsTopLevel())) return E_HANDLE;
        // Without a window the flags must be exactly this pair, so even adding DISCL_NOWINKEY is
        // refused.
        if (hwnd == nullptr && dwFlags != (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)) return E_HANDLE;
        // Tested after the arguments, so bad flags or a bad window are reported as such even while
        // the device is acquired.
        if (acquired_) return DIERR_ACQUIRED;
        window_ = hwnd;
        level_ = dwFlags;
        return DI_OK;
    }

    HRESULT STDMETHODCALLTYPE Poll() override
    {
        ProgramCall entry(Method("Poll"));
        entry.Record();
        if (Fails("Poll")) {
            // A lost device is no longer acquired, as after a failed state read.
            acquired_ = false;
            lost_ = false;
            return DIERR_INPUTLOST;
        }
        // Unlike GetDeviceState, this leaves lost_ set, so repeated polls keep reporting the loss
        // and the next read still sees it.
        if (!acquired_) return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
        return DI_NOEFFECT;  // keyboards and mice need no polling
    }

    void ForegroundChanged()
    {
        // Marking the loss at once matters when the window returns before the next read: the
        // read's own foreground test would then pass and the loss would go unnoticed.
        if (acquired_ && (level_ & DISCL_FOREGROUND) && !WindowInForeground()) LoseAcquisition();
    }

private:
    const char* Name() const
    {
        return kind_ == DeviceKind::Keyboard ? "IDirectInputDevice8.keyboard" : "IDirectInputDevice8.mouse";
    }

    // "IDirectInputDevice8.mouse::Acquire": the object is named by its device.
    const char* Method(const char* method)
    {
        // The text lives in the object, so the pointer outlasts this call but the next Method call
        // overwrites it. The longest name used, the keyboard's SetCooperativeLevel, takes 50 of
        // the 64 bytes with its terminator.
        std::snprintf(method_, sizeof method_, "%s::%s", Name(), method);
        return method_;
    }

    bool Fails(const char* method) const
    {
        char name[48];
        // Builds names such as "Acquire.mouse", so a failure can be requested for one method of
        // one kind of device.
        std::snprintf(name, sizeof name, "%s.%s", method, kind_ == DeviceKind::Keyboard ? "keyboard" : "mouse");
        return ShouldFail(name);
    }

    bool WindowInForeground() const
    {
        // No window, or a handle that Lookup no longer finds, counts as not being in the
        // foreground.
        return window_ != nullptr && Lookup(window_) != nullptr && GetForegroundWindow() == window_;
    }

    // Separates a device that was taken away from one given up by Unacquire, which clears both
    // flags.
    void LoseAcquisition()
    {
        acquired_ = false;
        lost_ = true;
    }

    DirectInput& owner_;
    DeviceKind kind_;
    // Null until SetDataFormat succeeds, then one of the two whole-device constants.
    const DIDATAFORMAT* format_ = nullptr;
    HWND window_ = nullptr;
    // The default needs no window, so a device can be acquired without a SetCooperativeLevel call.
    DWORD level_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired_ = false;
    // Never true together with acquired_: LoseAcquisition clears that flag, and a successful
    // Acquire clears this one.
    bool lost_ = false;
    ULONG references_ = 1;
    char method_[64] = {};
};

HRESULT STDMETHODCALLTYPE DirectInput::CreateDevice(REFGUID rguid, IDirectInputDevice8A** lplpDirectInputDevice,
                                                    LPUNKNOWN pUnkOuter)
{
    ProgramCall entry("IDirectInput8::CreateDevice");
    entry.Guid("guid", rguid).Handle("outer", pUnkOuter).Record();
    if (lplpDirectInputDevice == nullptr) return E_POINTER;
    *lplpDirectInputDevice = nullptr;
    const bool keyboard = rguid == GUID_SysKeyboard;
    if (!keyboard && !(rguid == GUID_SysMouse)) return DIERR_DEVICENOTREG;
    // Asked once the identifier is known, because the failure name depends on the kind of device.
    if (ShouldFail(keyboard ? "CreateDevice.keyboard" : "CreateDevice.mouse")) return DIERR_DEVICENOTREG;
    if (pUnkOuter != nullptr) return DIERR_NOAGGREGATION;
    *lplpDirectInputDevice = new InputDevice(*this, keyboard ? DeviceKind::Keyboard : DeviceKind::Mouse);
    return DI_OK;
}

}  // namespace

void ForegroundChanged()
{
    // The devices only change their own flags here. Creating or deleting one inside the loop would
    // alter the vector being walked.
    for (InputDevice* device : LiveDevices()) device->ForegroundChanged();
}

}  // namespace portable

using namespace portable;

HRESULT WINAPI DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut,
                                  LPUNKNOWN punkOuter)
{
    ProgramCall entry("DirectInput8Create");
    entry.Handle("instance", hinst)
        .Hex("version", dwVersion)
        .Guid("interface", riidltf)
        .Handle("outer", punkOuter)
        .Record();
    if (ppvOut == nullptr) return E_POINTER;
    *ppvOut = nullptr;
    if (ShouldFail("DirectInput8Create")) return DIERR_GENERIC;
    if (punkOuter != nullptr) return DIERR_NOAGGREGATION;
    // Only the ANSI interface is provided here.
    if (!(riidltf == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
    if (hinst == nullptr) return DIERR_INVALIDPARAM;
    // Only 0x0800 gets past both tests: 0x0700 is too old, and 0x0900 is treated as newer than
    // this interface.
    if (dwVersion < 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
    if (dwVersion > 0x0800) return DIERR_BETADIRECTINPUTVERSION;
    *ppvOut = static_cast<IDirectInput8A*>(new DirectInput);
    return DI_OK;
}
