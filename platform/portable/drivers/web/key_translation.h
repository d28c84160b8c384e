#pragma once
// The browser's keys as the program's platform names them: a virtual-key code for
// WM_KEYDOWN and the set-1 scan code that DirectInput indexes its keyboard state by.

#include <string_view>

#include "platform/services.h"

namespace portable::web {

struct TranslatedKey {
    UINT virtualKey = 0;  // 0: a key the program's platform has no code for
    UINT scanCode = 0;    // set 1, without the 0xE0 prefix
    bool extended = false;
};

// code is KeyboardEvent.code, the physical key, which gives the scan code; key is
// KeyboardEvent.key. The virtual key follows the keyboard layout for letters (as on the
// platform) and the position for everything else. Keys on the numeric keypad give digits
// while Num Lock is on and cursor keys while it is off.
TranslatedKey TranslateKey(std::string_view code, std::string_view key, bool numLock);

}  // namespace portable::web
