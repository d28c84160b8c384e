#pragma once
// Where a window is on the screen, for the pop-ups placed beside it.

#include <optional>

#include <SDL.h>

namespace portable::sdl {

// The top-left corner of window's client area on the screen, as the X server has it.
// SDL_GetWindowPosition reports what the window manager last announced, which is not
// always the client area (under XWayland it was the frame's offset alone). Nothing where
// the video driver has no global position (Wayland).
std::optional<SDL_Point> ClientOrigin(SDL_Window* window);

// The usable part (without the desktop's panels) of the display that holds point, or of
// the first display when none does.
SDL_Rect UsableBoundsAt(SDL_Point point);

}  // namespace portable::sdl
