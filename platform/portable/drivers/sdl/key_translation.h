#pragma once
// SDL's keys as the program's platform names them: a virtual-key code for WM_KEYDOWN and
// the set-1 scan code that DirectInput indexes its keyboard state by.

#include <SDL.h>

#include "platform/portable/include/keys.h"
#include "platform/services.h"

namespace portable::sdl {

// The physical key gives the scan code; the virtual key follows the keyboard layout for
// letters and digits (as on the platform) and the position for everything else. Keys on
// the numeric keypad give digits while Num Lock is on and cursor keys while it is off.
TranslatedKey TranslateKey(const SDL_Keysym& key);

}  // namespace portable::sdl
