#pragma once
// The keys of a US keyboard as the platform names them: the set-1 scan code of each
// physical key and the virtual-key code WM_KEYDOWN reports for it. One table for the layer
// and every driver: a driver that knows a key's scan code knows the rest, and DirectInput's
// key index is scanCode | 0x80 for extended keys.

#include "platform/portable/include/win32_api.h"

namespace portable {

struct KeyScan {
    UINT scanCode = 0;
    bool extended = false;
};

// A key as a driver reports it.
struct TranslatedKey {
    UINT virtualKey = 0;  // 0: a key the program's platform has no code for
    UINT scanCode = 0;    // set 1, without the 0xE0 prefix
    bool extended = false;
};

namespace detail {

struct KeyRow {
    UINT scanCode;
    bool extended;
    UINT virtualKey;
};

// Key by key, the extended ones last. Modifier keys give the generic VK_SHIFT, VK_CONTROL
// and VK_MENU, as WM_KEYDOWN does; left and right differ in their scan codes. Num Lock and
// Pause share 0x45; DirectInput tells them apart by the extended bit (DIK_NUMLOCK 0x45,
// DIK_PAUSE 0xC5). The keypad's digit keys are in the table below.
inline constexpr KeyRow keyRows[] = {
    {0x01, false, VK_ESCAPE},
    {0x02, false, '1'},
    {0x03, false, '2'},
    {0x04, false, '3'},
    {0x05, false, '4'},
    {0x06, false, '5'},
    {0x07, false, '6'},
    {0x08, false, '7'},
    {0x09, false, '8'},
    {0x0A, false, '9'},
    {0x0B, false, '0'},
    {0x0C, false, VK_OEM_MINUS},
    {0x0D, false, VK_OEM_PLUS},
    {0x0E, false, VK_BACK},
    {0x0F, false, VK_TAB},
    {0x10, false, 'Q'},
    {0x11, false, 'W'},
    {0x12, false, 'E'},
    {0x13, false, 'R'},
    {0x14, false, 'T'},
    {0x15, false, 'Y'},
    {0x16, false, 'U'},
    {0x17, false, 'I'},
    {0x18, false, 'O'},
    {0x19, false, 'P'},
    {0x1A, false, VK_OEM_4},
    {0x1B, false, VK_OEM_6},
    {0x1C, false, VK_RETURN},
    {0x1D, false, VK_CONTROL},
    {0x1E, false, 'A'},
    {0x1F, false, 'S'},
    {0x20, false, 'D'},
    {0x21, false, 'F'},
    {0x22, false, 'G'},
    {0x23, false, 'H'},
    {0x24, false, 'J'},
    {0x25, false, 'K'},
    {0x26, false, 'L'},
    {0x27, false, VK_OEM_1},
    {0x28, false, VK_OEM_7},
    {0x29, false, VK_OEM_3},
    {0x2A, false, VK_SHIFT},
    {0x2B, false, VK_OEM_5},
    {0x2C, false, 'Z'},
    {0x2D, false, 'X'},
    {0x2E, false, 'C'},
    {0x2F, false, 'V'},
    {0x30, false, 'B'},
    {0x31, false, 'N'},
    {0x32, false, 'M'},
    {0x33, false, VK_OEM_COMMA},
    {0x34, false, VK_OEM_PERIOD},
    {0x35, false, VK_OEM_2},
    {0x36, false, VK_SHIFT},
    {0x37, false, VK_MULTIPLY},
    {0x38, false, VK_MENU},
    {0x39, false, VK_SPACE},
    {0x3A, false, VK_CAPITAL},
    {0x3B, false, VK_F1},
    {0x3C, false, VK_F1 + 1},
    {0x3D, false, VK_F1 + 2},
    {0x3E, false, VK_F1 + 3},
    {0x3F, false, VK_F1 + 4},
    {0x40, false, VK_F1 + 5},
    {0x41, false, VK_F1 + 6},
    {0x42, false, VK_F1 + 7},
    {0x43, false, VK_F1 + 8},
    {0x44, false, VK_F1 + 9},
    {0x45, false, VK_NUMLOCK},
    {0x46, false, VK_SCROLL},
    {0x4A, false, VK_SUBTRACT},
    {0x4E, false, VK_ADD},
    {0x56, false, VK_OEM_102},
    {0x57, false, VK_F1 + 10},
    {0x58, false, VK_F12},
    {0x1C, true, VK_RETURN},
    {0x1D, true, VK_CONTROL},
    {0x35, true, VK_DIVIDE},
    {0x37, true, VK_SNAPSHOT},
    {0x38, true, VK_MENU},
    {0x45, true, VK_PAUSE},
    {0x47, true, VK_HOME},
    {0x48, true, VK_UP},
    {0x49, true, VK_PRIOR},
    {0x4B, true, VK_LEFT},
    {0x4D, true, VK_RIGHT},
    {0x4F, true, VK_END},
    {0x50, true, VK_DOWN},
    {0x51, true, VK_NEXT},
    {0x52, true, VK_INSERT},
    {0x53, true, VK_DELETE},
    {0x5B, true, VK_LWIN},
    {0x5C, true, VK_RWIN},
    {0x5D, true, VK_APPS},
};

// The keypad's digit keys: the same scan code either way, a digit with Num Lock on and the
// cursor key printed under it with Num Lock off.
struct KeypadRow {
    UINT scanCode;
    UINT withNumLock;
    UINT withoutNumLock;
};

inline constexpr KeypadRow keypadRows[] = {
    {0x47, VK_NUMPAD0 + 7, VK_HOME}, {0x48, VK_NUMPAD0 + 8, VK_UP},    {0x49, VK_NUMPAD0 + 9, VK_PRIOR},
    {0x4B, VK_NUMPAD0 + 4, VK_LEFT}, {0x4C, VK_NUMPAD0 + 5, VK_CLEAR}, {0x4D, VK_NUMPAD0 + 6, VK_RIGHT},
    {0x4F, VK_NUMPAD0 + 1, VK_END},  {0x50, VK_NUMPAD0 + 2, VK_DOWN},  {0x51, VK_NUMPAD0 + 3, VK_NEXT},
    {0x52, VK_NUMPAD0, VK_INSERT},   {0x53, VK_DECIMAL, VK_DELETE},
};

// The virtual keys of one side of a modifier, which WM_KEYDOWN never reports but a script
// of keys may name.
inline constexpr KeyRow sideRows[] = {
    {0x1D, false, VK_LCONTROL}, {0x2A, false, VK_LSHIFT}, {0x36, false, VK_RSHIFT},
    {0x38, false, VK_LMENU},    {0x1D, true, VK_RCONTROL}, {0x38, true, VK_RMENU},
};

}  // namespace detail

// The key at a scan code: its virtual key follows the position (a driver puts the letters
// of the keyboard's layout over it); keypad digit keys give digits while Num Lock is on and
// cursor keys while it is off. virtualKey 0 for a scan code this table does not know.
constexpr TranslatedKey KeyAtScanCode(KeyScan key, bool numLock)
{
    if (!key.extended) {
        for (const auto& row : detail::keypadRows) {
            if (row.scanCode == key.scanCode) {
                return TranslatedKey{numLock ? row.withNumLock : row.withoutNumLock, row.scanCode, false};
            }
        }
    }
    for (const auto& row : detail::keyRows) {
        if (row.scanCode == key.scanCode && row.extended == key.extended) {
            return TranslatedKey{row.virtualKey, row.scanCode, row.extended};
        }
    }
    return TranslatedKey{};
}

// The scan code of a virtual key; scanCode 0 for a key this table does not know.
constexpr KeyScan ScanCodeForVirtualKey(UINT virtualKey)
{
    for (const auto& row : detail::keyRows) {
        if (row.virtualKey == virtualKey) {
            return KeyScan{row.scanCode, row.extended};
        }
    }
    for (const auto& row : detail::sideRows) {
        if (row.virtualKey == virtualKey) {
            return KeyScan{row.scanCode, row.extended};
        }
    }
    return KeyScan{};
}

// DirectInput's key index, also the index of the layer's own key states. A scan code past
// 0x7F (which no table here gives) is folded into the index's range.
constexpr UINT DirectInputKey(KeyScan key) { return (key.scanCode & 0x7Fu) | (key.extended ? 0x80u : 0u); }

}  // namespace portable
