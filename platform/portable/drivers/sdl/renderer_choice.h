#pragma once

#include <SDL.h>

namespace portable::sdl {

// The renderer for one of the driver's windows. The program draws every pixel itself and
// the driver only copies them 1:1, so a renderer is worth a GPU only where there is one:
// where OpenGL would be Mesa's software rasteriser (a headless X server, a machine without
// a GPU driver), SDL's software renderer presents straight through the window system
// instead, at a fraction of the CPU and with no rasteriser threads. SDL_RENDER_DRIVER,
// when set, is the person's choice and is kept.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

}  // namespace portable::sdl
