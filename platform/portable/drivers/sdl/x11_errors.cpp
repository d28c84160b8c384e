#include "platform/portable/drivers/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace portable::sdl {

namespace {

XErrorHandler previousHandler = nullptr;

int FilterErrors(Display* display, XErrorEvent* error)
{
    // SDL sends events only to its own windows, to the root window and to the windows of
    // programs that asked it for something (a selection, a drop), which may all be gone
    // by the time the server looks.
    if (error->request_code == X_SendEvent && error->error_code == BadWindow) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void IgnoreSendEventsToVanishedWindows()
{
    if (previousHandler != nullptr) {
        return;
    }
    previousHandler = XSetErrorHandler(FilterErrors);
}

}  // namespace portable::sdl
