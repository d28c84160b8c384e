#pragma once
// What a test driver watches of the layer, and how it makes the layer's calls fail: a
// driver that only displays (sdl) has none of it; the headless driver is one, and the web
// driver's test build (its failing calls). DisplayDriver::Observer() hands it to the layer.
//
// Everything runs on the program's one thread, as for the driver.

#include <string_view>

#include "platform/services.h"

namespace portable {

enum class ObjectEvent { Created, AddRef, Release, Destroyed };

class LayerObserver {
public:
    // Asked once at every platform call that can fail, before it does anything; true makes
    // the call fail as the platform would. name is the call ("CreateWindowExA",
    // "GetDeviceState.mouse"); detail, when not empty, qualifies it ("ComboBox" for a
    // CreateWindowExA of that class), and an observer may count "name.detail" separately.
    // An observer may instead throw std::bad_alloc from here, as the layer's own
    // allocations can: nothing has changed yet, so the layer stays as it was, and the call
    // fails as its API documents.
    virtual bool ShouldFail(std::string_view name, std::string_view detail)
    {
        (void)name, (void)detail;
        return false;
    }
    // Whether the observer wants the program's calls described to CallMade; asked at every
    // call the program makes, so an observer that says no costs the program nothing.
    virtual bool RecordsCalls() { return false; }
    // A call the program made (not one the layer made of itself), before it runs: call names
    // the function or the object and method ("CreateWindowExA",
    // "IDirectInputDevice8.mouse::Acquire"); arguments are "name=value" pairs separated by ", ".
    virtual void CallMade(std::string_view call, std::string_view arguments) { (void)call, (void)arguments; }
    // Every call of a window procedure, before it runs: by dispatch, send, or the layer itself.
    virtual void MessageDelivered(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)window, (void)message, (void)wParam, (void)lParam;
    }
    // The life of a reference-counted object: object names its interface and, for input
    // devices, the device ("IDirectInputDevice8.keyboard"); references is the count after
    // the event. AddRef and Release are reported only for the program's own calls, not for
    // the references objects hold on each other.
    virtual void ObjectLifetime(const char* object, ObjectEvent event, ULONG references)
    {
        (void)object, (void)event, (void)references;
    }

protected:
    ~LayerObserver() = default;
};

}  // namespace portable
