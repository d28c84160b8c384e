#pragma once
// SDL's keys as the program's platform names them: a virtual-key code for WM_KEYDOWN and
// the set-1 scan code that DirectInput indexes its keyboard state by.

#include <SDL.h>

#include "platform/services.h"

namespace portable::sdl {

struct TranslatedKey {
    UINT virtualKey = 0;  // 0: a key the program's platform has no code for
    UINT scanCode = 0;    // set 1, without the 0xE0 prefix
    bool extended = false;
};

// The physical key gives the scan code; the virtual key follows the keyboard layout for
// letters and digits (as on the platform) and the position for everything else. Keys on
// the numeric keypad give digits while Num Lock is on and cursor keys while it is off.
TranslatedKey TranslateKey(const SDL_Keysym& key);

}  // namespace portable::sdl
