/*
 * Asks the X server where a window's client area sits on the screen, and finds the display
 * rectangle around such a point.
 */
#include "platform/portable/drivers/sdl/screen_position.h"

#include <SDL_syswm.h>

namespace portable::sdl {

std::optional<SDL_Point> ClientOrigin(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL fills info only if the caller has first set its version.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // The window's own (0, 0), expressed in coordinates of its screen's root window.
    if (!XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return SDL_Point{x, y};
}

SDL_Rect UsableBoundsAt(SDL_Point point)
{
    const int displays = SDL_GetNumVideoDisplays();
    for (int index = 0; index < displays; ++index) {
        SDL_Rect bounds;
        // Tests the full bounds, so a point under a panel still finds its display.
        if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) {
            SDL_Rect usable;
            return SDL_GetDisplayUsableBounds(index, &usable) == 0 ? usable : bounds;
        }
    }
    // Stays 0 by 0 without displays, which ScreenArea turns into no area.
    SDL_Rect usable{0, 0, 0, 0};
    if (displays > 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_GetDisplayBounds(0, &usable);
    }
    return usable;
}

}  // namespace portable::sdl
