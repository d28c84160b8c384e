/*
 * Turns a browser key event into a virtual key, a scan code and an extended bit by looking its
 * physical key name up in two constant tables. TranslateKey tries the keypad table first, where
 * Num Lock picks between two virtual keys, and then the table of all other keys. Only in the
 * second case can the typed character replace the virtual key, and only when it is an ASCII
 * letter; the scan code always comes from the physical key. The function keeps no state, so the
 * caller passes the Num Lock state with each call.
 */
#include "platform/portable/drivers/web/key_translation.h"

namespace portable::web {

namespace {

// One physical key with a single meaning. Several rows share a scan code and differ only in the
// extended bit, as Enter and NumpadEnter do at 0x1C, so the two fields must be carried together.
struct KeyRow {
    std::string_view code;
    // The code on a US layout; TranslateKey overrides it when the key typed a letter.
    UINT virtualKey;
    UINT scanCode;
    bool extended;
};

// A US keyboard, key by key. Modifier keys give the generic VK_SHIFT, VK_CONTROL and
// VK_MENU, as WM_KEYDOWN does; left and right differ in their scan codes.
constexpr KeyRow kKeyRows[] = {
    {"Escape", VK_ESCAPE, 0x01, false},
    {"Digit1", '1', 0x02, false},
    {"Digit2", '2', 0x03, false},
    {"Digit3", '3', 0x04, false},
    {"Digit4", '4', 0x05, false},
    {"Digit5", '5', 0x06, false},
    {"Digit6", '6', 0x07, false},
    {"Digit7", '7', 0x08, false},
    {"Digit8", '8', 0x09, false},
    {"Digit9", '9', 0x0A, false},
    {"Digit0", '0', 0x0B, false},
    {"Minus", VK_OEM_MINUS, 0x0C, false},
    {"Equal", VK_OEM_PLUS, 0x0D, false},
    {"Backspace", VK_BACK, 0x0E, false},
    {"Tab", VK_TAB, 0x0F, false},
    {"KeyQ", 'Q', 0x10, false},
    {"KeyW", 'W', 0x11, false},
    {"KeyE", 'E', 0x12, false},
    {"KeyR", 'R', 0x13, false},
    {"KeyT", 'T', 0x14, false},
    {"KeyY", 'Y', 0x15, false},
    {"KeyU", 'U', 0x16, false},
    {"KeyI", 'I', 0x17, false},
    {"KeyO", 'O', 0x18, false},
    {"KeyP", 'P', 0x19, false},
    {"BracketLeft", VK_OEM_4, 0x1A, false},
    {"BracketRight", VK_OEM_6, 0x1B, false},
    {"Enter", VK_RETURN, 0x1C, false},
    {"ControlLeft", VK_CONTROL, 0x1D, false},
    {"KeyA", 'A', 0x1E, false},
    {"KeyS", 'S', 0x1F, false},
    {"KeyD", 'D', 0x20, false},
    {"KeyF", 'F', 0x21, false},
    {"KeyG", 'G', 0x22, false},
    {"KeyH", 'H', 0x23, false},
    {"KeyJ", 'J', 0x24, false},
    {"KeyK", 'K', 0x25, false},
    {"KeyL", 'L', 0x26, false},
    {"Semicolon", VK_OEM_1, 0x27, false},
    {"Quote", VK_OEM_7, 0x28, false},
    {"Backquote", VK_OEM_3, 0x29, false},
    {"ShiftLeft", VK_SHIFT, 0x2A, false},
    {"Backslash", VK_OEM_5, 0x2B, false},
    {"KeyZ", 'Z', 0x2C, false},
    {"KeyX", 'X', 0x2D, false},
    {"KeyC", 'C', 0x2E, false},
    {"KeyV", 'V', 0x2F, false},
    {"KeyB", 'B', 0x30, false},
    {"KeyN", 'N', 0x31, false},
    {"KeyM", 'M', 0x32, false},
    {"Comma", VK_OEM_COMMA, 0x33, false},
    {"Period", VK_OEM_PERIOD, 0x34, false},
    {"Slash", VK_OEM_2, 0x35, false},
    {"ShiftRight", VK_SHIFT, 0x36, false},
    {"NumpadMultiply", VK_MULTIPLY, 0x37, false},
    {"AltLeft", VK_MENU, 0x38, false},
    {"Space", VK_SPACE, 0x39, false},
    {"CapsLock", VK_CAPITAL, 0x3A, false},
    {"F1", VK_F1, 0x3B, false},
    {"F2", VK_F1 + 1, 0x3C, false},
    {"F3", VK_F1 + 2, 0x3D, false},
    {"F4", VK_F1 + 3, 0x3E, false},
    {"F5", VK_F1 + 4, 0x3F, false},
    {"F6", VK_F1 + 5, 0x40, false},
    {"F7", VK_F1 + 6, 0x41, false},
    {"F8", VK_F1 + 7, 0x42, false},
    {"F9", VK_F1 + 8, 0x43, false},
    {"F10", VK_F1 + 9, 0x44, false},
    // Num Lock and Pause share 0x45; DirectInput tells them apart by the extended bit
    // (DIK_NUMLOCK 0x45, DIK_PAUSE 0xC5).
    {"NumLock", VK_NUMLOCK, 0x45, false},
    {"ScrollLock", VK_SCROLL, 0x46, false},
    {"NumpadSubtract", VK_SUBTRACT, 0x4A, false},
    {"NumpadAdd", VK_ADD, 0x4E, false},
    {"IntlBackslash", VK_OEM_102, 0x56, false},
    {"F11", VK_F1 + 10, 0x57, false},
    {"F12", VK_F12, 0x58, false},
    {"NumpadEnter", VK_RETURN, 0x1C, true},
    {"ControlRight", VK_CONTROL, 0x1D, true},
    {"NumpadDivide", VK_DIVIDE, 0x35, true},
    {"PrintScreen", VK_SNAPSHOT, 0x37, true},
    {"AltRight", VK_MENU, 0x38, true},
    {"Pause", VK_PAUSE, 0x45, true},
    {"Home", VK_HOME, 0x47, true},
    {"ArrowUp", VK_UP, 0x48, true},
    {"PageUp", VK_PRIOR, 0x49, true},
    {"ArrowLeft", VK_LEFT, 0x4B, true},
    {"ArrowRight", VK_RIGHT, 0x4D, true},
    {"End", VK_END, 0x4F, true},
    {"ArrowDown", VK_DOWN, 0x50, true},
    {"PageDown", VK_NEXT, 0x51, true},
    {"Insert", VK_INSERT, 0x52, true},
    {"Delete", VK_DELETE, 0x53, true},
    // Browsers before 2020 called the Windows keys "OS".
    {"MetaLeft", VK_LWIN, 0x5B, true},
    {"OSLeft", VK_LWIN, 0x5B, true},
    {"MetaRight", VK_RWIN, 0x5C, true},
    {"OSRight", VK_RWIN, 0x5C, true},
    {"ContextMenu", VK_APPS, 0x5D, true},
};

// The keypad's digit keys: the same scan code either way, a digit with Num Lock on and
// the cursor key printed under it with Num Lock off.
struct KeypadRow {
    // Compared exactly, case included, with the browser's name for the key.
    std::string_view code;
    UINT withNumLock;
    UINT withoutNumLock;
    UINT scanCode;
};

// No name here also appears in kKeyRows, so the order in which the two tables are searched does
// not affect the result.
constexpr KeypadRow kKeypadRows[] = {
    {"Numpad7", VK_NUMPAD0 + 7, VK_HOME, 0x47},  {"Numpad8", VK_NUMPAD0 + 8, VK_UP, 0x48},
    {"Numpad9", VK_NUMPAD0 + 9, VK_PRIOR, 0x49}, {"Numpad4", VK_NUMPAD0 + 4, VK_LEFT, 0x4B},
    {"Numpad5", VK_NUMPAD0 + 5, VK_CLEAR, 0x4C}, {"Numpad6", VK_NUMPAD0 + 6, VK_RIGHT, 0x4D},
    {"Numpad1", VK_NUMPAD0 + 1, VK_END, 0x4F},   {"Numpad2", VK_NUMPAD0 + 2, VK_DOWN, 0x50},
    {"Numpad3", VK_NUMPAD0 + 3, VK_NEXT, 0x51},  {"Numpad0", VK_NUMPAD0, VK_INSERT, 0x52},
    {"NumpadDecimal", VK_DECIMAL, VK_DELETE, 0x53},
};

}  // namespace

// Num Lock matters only for the rows of kKeypadRows, and key only for those of kKeyRows.
TranslatedKey TranslateKey(std::string_view code, std::string_view key, bool numLock)
{
    for (const KeypadRow& row : kKeypadRows) {
        if (row.code == code) {
            // Never extended, which is what separates these from the dedicated cursor keys:
            // Numpad8 with Num Lock off gives VK_UP, 0x48, false, while ArrowUp gives VK_UP, 0x48,
            // true.
            return TranslatedKey{numLock ? row.withNumLock : row.withoutNumLock, row.scanCode, false};
        }
    }
    for (const KeyRow& row : kKeyRows) {
        if (row.code == code) {
            TranslatedKey translated{row.virtualKey, row.scanCode, row.extended};
            // Named keys such as "Enter" are longer than one byte and keep the table's virtual
            // key, as does an empty key.
            if (key.size() == 1) {
                const char letter = key[0];
                // Letter virtual keys equal the capital ASCII letters, so both cases lead to the
                // same code. On a French layout the key at KeyQ types 'a': the virtual key becomes
                // 'A' while the scan code stays 0x10. Digits and punctuation fall through, so
                // Shift with Digit1, typing '!', still gives '1'.
                if (letter >= 'a' && letter <= 'z') {
                    translated.virtualKey = static_cast<UINT>('A' + (letter - 'a'));
                } else if (letter >= 'A' && letter <= 'Z') {
                    translated.virtualKey = static_cast<UINT>(letter);
                }
            }
            return translated;
        }
    }
    // A name in neither table gives all zeros; callers recognise it by virtualKey 0.
    return TranslatedKey{};
}

}  // namespace portable::web
