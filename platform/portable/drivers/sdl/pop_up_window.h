#pragma once
// A borderless window of the driver's own above the program's windows, at a place on the
// screen: what a combo box's open list is shown in, so that it may reach past the edges
// of the window the box is in, as the platform's list does. It never takes the keyboard
// focus from the window below it.

#include <memory>

#include <SDL.h>

#include "platform/portable/drivers/sdl/text_cache.h"

namespace portable::sdl {

class PopUpWindow {
public:
    // The pop-up, shown, with its client area at (x, y) of the screen; null where the
    // video driver cannot put a window at a place of the screen without the window
    // manager (only X11 can), or it could not be made.
    static std::unique_ptr<PopUpWindow> Open(int x, int y, int width, int height);
    ~PopUpWindow();
    PopUpWindow(const PopUpWindow&) = delete;
    PopUpWindow& operator=(const PopUpWindow&) = delete;

    void MoveTo(int x, int y);

    SDL_Window* const window;
    SDL_Renderer* const renderer;
    const Uint32 id;
    std::unique_ptr<TextCache> texts;  // of renderer, so gone before it

private:
    PopUpWindow(SDL_Window* sdlWindow, SDL_Renderer* sdlRenderer);
};

}  // namespace portable::sdl
