// The one key table of the layer and its drivers: what a scan code is called, and which
// scan code a virtual key comes from.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/portable/include/keys.h"

namespace {

using portable::KeyAtScanCode;
using portable::KeyScan;
using portable::ScanCodeForVirtualKey;

// Checks the key table from three sides: its raw rows for duplicates, KeyAtScanCode from scan code
// to virtual key, and ScanCodeForVirtualKey back again. A physical key is a scan code together
// with the extended flag, so plain 0x48 is the keypad's 8 and extended 0x48 the up arrow. The two
// directions do not mirror each other: right Ctrl reads as the generic VK_CONTROL, while
// VK_CONTROL leads back to the left key.
TEST(KeyTable, EveryPhysicalKeyHasOneRow)
{
    // A second row for a key would leave the drivers disagreeing with the layer about it.
    std::set<std::pair<UINT, bool>> keys;
    for (const auto& row : portable::detail::keyRows) {
        // insert reports false in second when the pair is already there.
        EXPECT_TRUE(keys.insert({row.scanCode, row.extended}).second) << std::hex << row.scanCode;
        EXPECT_NE(row.virtualKey, 0u) << std::hex << row.scanCode;
    }
    for (const auto& row : portable::detail::keypadRows) {
        // Goes into the same set, as a key without the extended flag, so a key listed in both
        // tables is caught too.
        EXPECT_TRUE(keys.insert({row.scanCode, false}).second) << std::hex << row.scanCode;
    }
}

TEST(KeyTable, ScanCodesNameTheirKeys)
{
    struct Case {
        const char* what;
        KeyScan key;
        // Decides between the two meanings of a keypad key: plain 0x48 is VK_NUMPAD0 + 8 with it
        // and VK_UP without.
        bool numLock;
        UINT virtualKey;
    };
    const Case cases[] = {
        {"up arrow", {0x48, true}, false, VK_UP},
        {"keypad 8, Num Lock on", {0x48, false}, true, VK_NUMPAD0 + 8},
        {"keypad 8, Num Lock off", {0x48, false}, false, VK_UP},
        {"keypad decimal, Num Lock off", {0x53, false}, false, VK_DELETE},
        {"right Ctrl: the generic code", {0x1D, true}, false, VK_CONTROL},
        {"right Shift: the generic code", {0x36, false}, false, VK_SHIFT},
        {"Num Lock", {0x45, false}, true, VK_NUMLOCK},
        {"Pause, extended 0x45", {0x45, true}, false, VK_PAUSE},
        {"keypad Enter", {0x1C, true}, false, VK_RETURN},
        {"a letter by position", {0x1E, false}, false, 'A'},
        {"no such key", {0x7F, false}, false, 0},
        {"no extended Escape", {0x01, true}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const portable::TranslatedKey key = KeyAtScanCode(c.key, c.numLock);
        EXPECT_EQ(key.virtualKey, c.virtualKey);
        // For an unknown key only the virtual key 0 is promised; the other two fields are left
        // unchecked.
        if (c.virtualKey != 0) {
            EXPECT_EQ(key.scanCode, c.key.scanCode);
            EXPECT_EQ(key.extended, c.key.extended);
        }
    }
}

TEST(KeyTable, VirtualKeysComeFromTheirScanCodes)
{
    struct Case {
        const char* what;
        UINT virtualKey;
        // Scan code 0 means that the virtual key has none, as for the keypad digits.
        KeyScan key;
    };
    const Case cases[] = {
        {"generic Shift: the left one", VK_SHIFT, {0x2A, false}},
        {"generic Ctrl: the left one", VK_CONTROL, {0x1D, false}},
        {"right Ctrl", VK_RCONTROL, {0x1D, true}},
        {"left Alt", VK_LMENU, {0x38, false}},
        {"Return: the main key, not the keypad's", VK_RETURN, {0x1C, false}},
        {"Home: the cursor key, not the keypad's", VK_HOME, {0x47, true}},
        {"left arrow", VK_LEFT, {0x4B, true}},
        {"minus", VK_OEM_MINUS, {0x0C, false}},
        {"F11", VK_F1 + 10, {0x57, false}},
        {"keypad digit: only by Num Lock, no scan code of its own", VK_NUMPAD0 + 8, {0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyScan key = ScanCodeForVirtualKey(c.virtualKey);
        EXPECT_EQ(key.scanCode, c.key.scanCode);
        EXPECT_EQ(key.extended, c.key.extended);
    }
}

}  // namespace
