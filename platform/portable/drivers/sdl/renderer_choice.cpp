#include "platform/portable/drivers/sdl/renderer_choice.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace portable::sdl {

namespace {

enum class Choice { undecided, software, any };

Choice choice = Choice::undecided;

bool HasExtension(Display* display, const char* name)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error) != 0;
}

// An X server renders OpenGL on a GPU for its clients through DRI2 or DRI3, or through
// NVIDIA's own GLX. Without any of them (Xvfb, Xvnc, a server without a GPU driver) GLX
// is software, whatever the machine has.
bool GpuBehindX(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    return HasExtension(display, "DRI3") || HasExtension(display, "DRI2") || HasExtension(display, "NV-GLX");
}

Choice Decide(SDL_Window* window)
{
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    if (chosen != nullptr && *chosen != '\0') {
        return Choice::any;
    }
    // On Wayland SDL 2 has no window surface of its own (its software renderer would go
    // through OpenGL all the same): the compositor's buffers are the only way, so keep
    // SDL's own choice there.
    const char* video = SDL_GetCurrentVideoDriver();
    if (video == nullptr || std::strcmp(video, "x11") != 0 || GpuBehindX(window)) {
        return Choice::any;
    }
    // SDL would otherwise back the window surface of its software renderer with a texture
    // of an OpenGL renderer, which is what we are avoiding.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return Choice::software;
}

}  // namespace

SDL_Renderer* CreateWindowRenderer(SDL_Window* window)
{
    if (choice == Choice::undecided) {
        choice = Decide(window);
    }
    SDL_Renderer* renderer = nullptr;
    if (choice == Choice::any) {
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer;
}

}  // namespace portable::sdl
