#pragma once
// The lookup every drawing driver makes in the native windows it keeps, one for each of
// the layer's top-level windows: by the layer's handle, or by what the native side calls
// the window.

#include <memory>
#include <vector>

namespace portable {

// The native window whose `field` is `value`, or none.
template <typename Native, typename Value>
Native* FindNativeWindow(const std::vector<std::unique_ptr<Native>>& windows, Value Native::*field, const Value& value)
{
    for (const auto& native : windows) {
        if (native.get()->*field == value) {
            return native.get();
        }
    }
    return nullptr;
}

}  // namespace portable
