#pragma once
// What every drawing driver keeps of its windows: one native window for each of the layer's
// top-level windows that has one, found by the layer's handle or by what the native side
// calls the window. The layer hands a driver only windows it made native ones for, so a
// driver that is asked about any other stops loudly, as the layer does in states that
// cannot be.

#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace portable {

[[noreturn]] inline void DriverFault(const std::string& what)
{
#ifdef __EMSCRIPTEN__
    // A page's program has no name of its own: the console says whose line it is.
    std::fprintf(stderr, "display driver: %s\n", what.c_str());
#else
    std::fprintf(stderr, "%s: display driver: %s\n", program_invocation_short_name, what.c_str());
#endif
    std::abort();
}

// Native is the driver's own record of a window, with the layer's handle in `handle`.
template <typename Native>
class NativeWindows {
public:
    // The first native window for which test holds, or none.
    template <typename Test>
    Native* FindIf(Test test) const
    {
        for (const auto& native : windows) {
            if (test(*native)) {
                return native.get();
            }
        }
        return nullptr;
    }

    // The native window whose `field` is `value`, or none.
    template <typename Value>
    Native* FindBy(Value Native::*field, const Value& value) const
    {
        return FindIf([&](const Native& native) { return native.*field == value; });
    }

    // None while the layer is still creating the window (it may report changes to it then).
    Native* Find(HWND window) const { return FindBy(&Native::handle, window); }

    // The native window of a window that the layer hands hook for.
    Native& Require(HWND window, const char* hook) const
    {
        if (Native* native = Find(window)) {
            return *native;
        }
        DriverFault(std::string(hook) + " for a window that has no native window");
    }

    // Before a native window is made for window: it has none yet.
    void RequireNone(HWND window) const
    {
        if (Find(window) != nullptr) {
            DriverFault("CreateNativeWindow for a window that already has one");
        }
    }

    void Add(std::unique_ptr<Native> native) { windows.push_back(std::move(native)); }

    void Remove(const Native& native)
    {
        std::erase_if(windows, [&](const auto& entry) { return entry.get() == &native; });
    }

    // A wait for input with no window open could never end: waitingIn ("GetMessageA")
    // explains why the driver stops instead.
    void RequireOneToWaitOn(const char* waitingIn) const
    {
        if (windows.empty()) {
            DriverFault(std::string(waitingIn) + " waits for input, but no window is open: no input can ever come");
        }
    }

private:
    std::vector<std::unique_ptr<Native>> windows;
};

}  // namespace portable
