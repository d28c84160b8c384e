#include "platform/portable/drivers/sdl/pop_up_window.h"

#include <cstring>

#include <SDL_syswm.h>

#include "platform/portable/drivers/sdl/renderer_choice.h"

namespace portable::sdl {

namespace {

// Maps the window with Xlib rather than SDL_ShowWindow: without a window manager SDL
// gives every window it shows the keyboard focus, and the window below would lose it (and
// with it, on the platform's terms, the open list). A pop-up menu window is override-
// redirect, so no window manager moves it or focuses it either.
bool MapWithoutFocus(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    XMapRaised(info.info.x11.display, info.info.x11.window);
    // Mapped before the first drawing, which the server would otherwise throw away.
    XSync(info.info.x11.display, False);
    return true;
}

// Far outside any screen, in X's 16-bit coordinates, with room for the window's width.
constexpr int outOfSight = -30000;

// XWayland without the compositor's xwayland_shell keeps the surface of an unmapped
// window for a second more (so that the compositor may still associate the two), and
// weston 10 shows that surface meanwhile and sends it the pointer's clicks, which XWayland
// then drops: a click on whatever the closed list covered would come to nothing. The
// compositor follows an override-redirect window's moves, and sees this one before the
// unmap (both go on the one connection), so the stale surface ends up out of sight.
void MoveOutOfSight(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XMoveWindow(info.info.x11.display, info.info.x11.window, outOfSight, outOfSight);
}

}  // namespace

PopUpWindow::PopUpWindow(SDL_Window* sdlWindow, SDL_Renderer* sdlRenderer)
    : window(sdlWindow), renderer(sdlRenderer), id(SDL_GetWindowID(sdlWindow)),
      texts(std::make_unique<TextCache>(sdlRenderer))
{
}

PopUpWindow::~PopUpWindow()
{
    MoveOutOfSight(window);
    texts.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

std::unique_ptr<PopUpWindow> PopUpWindow::Open(int x, int y, int width, int height)
{
    const char* video = SDL_GetCurrentVideoDriver();
    if (video == nullptr || std::strcmp(video, "x11") != 0) {
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("", x, y, width, height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU |
                                              SDL_WINDOW_SKIP_TASKBAR);
    if (window == nullptr) {
        return nullptr;
    }
    SDL_Renderer* renderer = CreateWindowRenderer(window);
    if (renderer == nullptr) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<PopUpWindow> popUp(new PopUpWindow(window, renderer));
    if (!MapWithoutFocus(window)) {
        return nullptr;
    }
    return popUp;
}

void PopUpWindow::MoveTo(int x, int y) { SDL_SetWindowPosition(window, x, y); }

}  // namespace portable::sdl
