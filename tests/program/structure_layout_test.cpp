// The structures the program fills or reads, and the sizes it passes, as 32-bit Windows
// lays them out: the class it registers (whose cbSize is 48), the message its loops read,
// the present parameters, the locked rectangle, the mouse state and the data formats its
// input devices read into. The same source is compiled against the system's own headers
// in the Windows build (and run under Wine) and against the layer's declarations in the
// 32-bit build, so both must give the figures of the table; a 64-bit build has pointers of
// another size, and the test says so and is skipped there.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/services.h"

namespace {

struct Layout {
    const char* what;
    std::size_t actual;
    std::size_t expected;
};

#define RAYCAST_SIZE(type, bytes) Layout{"sizeof(" #type ")", sizeof(type), bytes}
#define RAYCAST_AT(type, member, at) Layout{#type "." #member, offsetof(type, member), at}

const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts = {
        // Handles and message parameters are one 32-bit word each.
        RAYCAST_SIZE(HWND, 4),
        RAYCAST_SIZE(WPARAM, 4),
        RAYCAST_SIZE(LPARAM, 4),
        RAYCAST_SIZE(LRESULT, 4),
        RAYCAST_SIZE(LONG, 4),
        RAYCAST_SIZE(DWORD, 4),
        RAYCAST_SIZE(BOOL, 4),
        RAYCAST_SIZE(POINT, 8),
        RAYCAST_SIZE(RECT, 16),
        RAYCAST_SIZE(GUID, 16),

        RAYCAST_SIZE(WNDCLASSEXA, 48),
        RAYCAST_AT(WNDCLASSEXA, cbSize, 0),
        RAYCAST_AT(WNDCLASSEXA, style, 4),
        RAYCAST_AT(WNDCLASSEXA, lpfnWndProc, 8),
        RAYCAST_AT(WNDCLASSEXA, cbClsExtra, 12),
        RAYCAST_AT(WNDCLASSEXA, cbWndExtra, 16),
        RAYCAST_AT(WNDCLASSEXA, hInstance, 20),
        RAYCAST_AT(WNDCLASSEXA, hIcon, 24),
        RAYCAST_AT(WNDCLASSEXA, hCursor, 28),
        RAYCAST_AT(WNDCLASSEXA, hbrBackground, 32),
        RAYCAST_AT(WNDCLASSEXA, lpszMenuName, 36),
        RAYCAST_AT(WNDCLASSEXA, lpszClassName, 40),
        RAYCAST_AT(WNDCLASSEXA, hIconSm, 44),

        RAYCAST_SIZE(MSG, 28),
        RAYCAST_AT(MSG, hwnd, 0),
        RAYCAST_AT(MSG, message, 4),
        RAYCAST_AT(MSG, wParam, 8),
        RAYCAST_AT(MSG, lParam, 12),
        RAYCAST_AT(MSG, time, 16),
        RAYCAST_AT(MSG, pt, 20),

        RAYCAST_SIZE(D3DPRESENT_PARAMETERS, 56),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, BackBufferWidth, 0),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, BackBufferHeight, 4),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, BackBufferFormat, 8),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, BackBufferCount, 12),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, MultiSampleType, 16),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, MultiSampleQuality, 20),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, SwapEffect, 24),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, hDeviceWindow, 28),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, Windowed, 32),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, EnableAutoDepthStencil, 36),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, AutoDepthStencilFormat, 40),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, Flags, 44),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, FullScreen_RefreshRateInHz, 48),
        RAYCAST_AT(D3DPRESENT_PARAMETERS, PresentationInterval, 52),

        RAYCAST_SIZE(D3DLOCKED_RECT, 8),
        RAYCAST_AT(D3DLOCKED_RECT, Pitch, 0),
        RAYCAST_AT(D3DLOCKED_RECT, pBits, 4),

        // The mouse read: GetDeviceState(16, ...) into a DIMOUSESTATE.
        RAYCAST_SIZE(DIMOUSESTATE, 16),
        RAYCAST_AT(DIMOUSESTATE, lX, 0),
        RAYCAST_AT(DIMOUSESTATE, lY, 4),
        RAYCAST_AT(DIMOUSESTATE, lZ, 8),
        RAYCAST_AT(DIMOUSESTATE, rgbButtons, 12),

        RAYCAST_SIZE(DIDATAFORMAT, 24),
        RAYCAST_SIZE(DIOBJECTDATAFORMAT, 16),
        // The formats the devices are given: what a read fills.
        Layout{"c_dfDIKeyboard.dwSize", c_dfDIKeyboard.dwSize, 24},
        Layout{"c_dfDIKeyboard.dwObjSize", c_dfDIKeyboard.dwObjSize, 16},
        Layout{"c_dfDIKeyboard.dwDataSize", c_dfDIKeyboard.dwDataSize, 256},
        Layout{"c_dfDIMouse.dwSize", c_dfDIMouse.dwSize, 24},
        Layout{"c_dfDIMouse.dwObjSize", c_dfDIMouse.dwObjSize, 16},
        Layout{"c_dfDIMouse.dwDataSize", c_dfDIMouse.dwDataSize, sizeof(DIMOUSESTATE)},
    };
    return layouts;
}

#undef RAYCAST_SIZE
#undef RAYCAST_AT

TEST(StructureLayout, AsThirtyTwoBitWindowsLaysThemOut)
{
    if (sizeof(void*) != 4) {
        GTEST_SKIP() << "a build with " << sizeof(void*) * 8 << "-bit pointers: the 32-bit layouts hold only in the "
                     << "32-bit builds (the m32 preset and the Windows build)";
    }
    for (const Layout& layout : Layouts()) {
        EXPECT_EQ(layout.actual, layout.expected) << layout.what;
    }
}

}  // namespace
