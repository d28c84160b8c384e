#pragma once
// The browser's keys as the program's platform names them: a virtual-key code for
// WM_KEYDOWN and the set-1 scan code that DirectInput indexes its keyboard state by.

#include <string_view>

#include "platform/portable/include/keys.h"
#include "platform/services.h"

namespace portable::web {

// code is KeyboardEvent.code, the physical key, which gives the scan code; key is
// KeyboardEvent.key. The virtual key follows the keyboard layout for letters (as on the
// platform) and the position for everything else. Keys on the numeric keypad give digits
// while Num Lock is on and cursor keys while it is off.
TranslatedKey TranslateKey(std::string_view code, std::string_view key, bool numLock);

}  // namespace portable::web
