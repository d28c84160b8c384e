#pragma once
// Virtual-key codes and the keyboard scan codes they come from (US layout), shared by the
// layer and the drivers: a driver that knows one can report both, and DirectInput's key
// index is scanCode | 0x80 for extended keys.

#include "platform/services.h"

namespace portable {

struct KeyScan {
    UINT scanCode = 0;
    bool extended = false;
};

namespace detail {
struct KeyRow {
    UINT virtualKey;
    UINT scanCode;
    bool extended;
};
inline constexpr KeyRow kKeyRows[] = {
    {VK_ESCAPE, 0x01, false}, {'1', 0x02, false},       {'2', 0x03, false},      {'3', 0x04, false},
    {'4', 0x05, false},       {'5', 0x06, false},       {'6', 0x07, false},      {'7', 0x08, false},
    {'8', 0x09, false},       {'9', 0x0A, false},       {'0', 0x0B, false},      {VK_BACK, 0x0E, false},
    {VK_TAB, 0x0F, false},    {'Q', 0x10, false},       {'W', 0x11, false},      {'E', 0x12, false},
    {'R', 0x13, false},       {'T', 0x14, false},       {'Y', 0x15, false},      {'U', 0x16, false},
    {'I', 0x17, false},       {'O', 0x18, false},       {'P', 0x19, false},      {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false}, {VK_LCONTROL, 0x1D, false}, {'A', 0x1E, false},   {'S', 0x1F, false},
    {'D', 0x20, false},       {'F', 0x21, false},       {'G', 0x22, false},      {'H', 0x23, false},
    {'J', 0x24, false},       {'K', 0x25, false},       {'L', 0x26, false},      {VK_SHIFT, 0x2A, false},
    {VK_LSHIFT, 0x2A, false}, {'Z', 0x2C, false},       {'X', 0x2D, false},      {'C', 0x2E, false},
    {'V', 0x2F, false},       {'B', 0x30, false},       {'N', 0x31, false},      {'M', 0x32, false},
    {VK_RSHIFT, 0x36, false}, {VK_MENU, 0x38, false},   {VK_LMENU, 0x38, false}, {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false},    {VK_F1 + 1, 0x3C, false}, {VK_F1 + 2, 0x3D, false},
    {VK_F1 + 3, 0x3E, false}, {VK_F1 + 4, 0x3F, false}, {VK_F1 + 5, 0x40, false}, {VK_F1 + 6, 0x41, false},
    {VK_F1 + 7, 0x42, false}, {VK_F1 + 8, 0x43, false}, {VK_F1 + 9, 0x44, false}, {VK_F1 + 10, 0x57, false},
    {VK_F12, 0x58, false},    {VK_RCONTROL, 0x1D, true}, {VK_RMENU, 0x38, true}, {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},      {VK_PRIOR, 0x49, true},   {VK_LEFT, 0x4B, true},   {VK_RIGHT, 0x4D, true},
    {VK_END, 0x4F, true},     {VK_DOWN, 0x50, true},    {VK_NEXT, 0x51, true},   {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},  {VK_LWIN, 0x5B, true},    {VK_RWIN, 0x5C, true},
};
}  // namespace detail

// The scan code of a virtual key; scanCode 0 for a key this table does not know.
constexpr KeyScan ScanCodeForVirtualKey(UINT virtualKey)
{
    for (const auto& row : detail::kKeyRows)
        if (row.virtualKey == virtualKey) return KeyScan{row.scanCode, row.extended};
    return KeyScan{};
}

// The virtual key of a scan code; 0 for none.
constexpr UINT VirtualKeyForScanCode(UINT scanCode, bool extended)
{
    for (const auto& row : detail::kKeyRows)
        if (row.scanCode == scanCode && row.extended == extended) return row.virtualKey;
    return 0;
}

// DirectInput's key index, also the index of the layer's own key states. A scan code past
// 0x7F (which no table here gives) is folded into the index's range.
constexpr UINT DirectInputKey(KeyScan key) { return (key.scanCode & 0x7Fu) | (key.extended ? 0x80u : 0u); }

}  // namespace portable
