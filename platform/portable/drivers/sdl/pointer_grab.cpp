/*
 * Holds an X11 pointer grab on a second connection to SDL's server and turns its events into
 * GrabbedPointer values. Take opens that connection when first needed and keeps it for later
 * grabs. Next reads one event at a time and keeps the mask of held buttons current, which Release
 * depends on: with a button down it only sets releasing, and Next drops the grab at the last
 * release. The caller therefore has to go on calling Next after Release.
 */
#include "platform/portable/drivers/sdl/pointer_grab.h"

#include <cerrno>

#include <poll.h>

#include <SDL_syswm.h>

namespace portable::sdl {

namespace {

// Shifting by 32 or more is undefined, so such a button gets no bit and cannot delay a release.
unsigned ButtonBit(unsigned button) { return button < 32 ? 1u << button : 0u; }

}  // namespace

PointerGrab::~PointerGrab()
{
    if (connection != nullptr) {
        XCloseDisplay(connection);
    }
}

bool PointerGrab::Take(SDL_Window* window)
{
    // Taking a held grab again only cancels a pending release; the window it was taken for stays
    // the same.
    if (held) {
        releasing = false;
        return true;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    if (connection == nullptr) {
        if (connectionFailed) {
            return false;
        }
        connection = XOpenDisplay(DisplayString(info.info.x11.display));
        if (connection == nullptr) {
            // Then the list works as before, only a click outside the program's windows
            // does not reach it.
            connectionFailed = true;
            return false;
        }
    }
    sdlConnection = info.info.x11.display;
    const ::Window grabbed = info.info.x11.window;
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(connection, grabbed, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
        GrabSuccess) {
        return false;
    }
    held = true;
    releasing = false;
    // A button pressed where no window wanted it has no grab of its own, and is held now.
    buttons = 0;
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned state = 0;
    if (XQueryPointer(connection, grabbed, &root, &child, &rootX, &rootY, &x, &y, &state)) {
        for (unsigned button = 1; button <= 5; ++button) {
            // With button 3 down, the state matches Button1Mask << 2, and bit 3 of buttons (value
            // 8) is set.
            if ((state & (Button1Mask << (button - 1))) != 0) {
                buttons |= ButtonBit(button);
            }
        }
    }
    return true;
}

void PointerGrab::Release()
{
    if (!held) {
        return;
    }
    if (buttons != 0) {
        releasing = true;
        return;
    }
    Drop();
}

void PointerGrab::Drop()
{
    if (!held) {
        return;
    }
    XUngrabPointer(connection, CurrentTime);
    // The ungrab is only queued until flushed, and the server would keep the pointer grabbed
    // meanwhile.
    XFlush(connection);
    held = false;
    releasing = false;
    buttons = 0;
}

bool PointerGrab::Pending() { return connection != nullptr && XPending(connection) > 0; }

void PointerGrab::WaitBesideSdl()
{
    if (connection == nullptr || sdlConnection == nullptr) {
        return;
    }
    XFlush(sdlConnection);
    XFlush(connection);
    // Events Xlib has already read no longer show on the socket, so poll could sleep while they
    // wait.
    if (XEventsQueued(sdlConnection, QueuedAlready) > 0 || XEventsQueued(connection, QueuedAlready) > 0) {
        return;
    }
    pollfd descriptors[] = {{ConnectionNumber(sdlConnection), POLLIN, 0}, {ConnectionNumber(connection), POLLIN, 0}};
    while (poll(descriptors, 2, -1) < 0 && errno == EINTR) {
    }
}

std::optional<GrabbedPointer> PointerGrab::Next()
{
    // XNextEvent blocks on an empty queue, hence the check.
    if (!Pending()) {
        return std::nullopt;
    }
    XEvent event;
    XNextEvent(connection, &event);
    GrabbedPointer pointer;
    switch (event.type) {
    case MotionNotify:
        pointer.kind = GrabbedPointer::Kind::Motion;
        pointer.x = event.xmotion.x;
        pointer.y = event.xmotion.y;
        return pointer;
    case ButtonPress:
    case ButtonRelease:
        pointer.kind = event.type == ButtonPress ? GrabbedPointer::Kind::Press : GrabbedPointer::Kind::Release;
        pointer.button = event.xbutton.button;
        pointer.x = event.xbutton.x;
        pointer.y = event.xbutton.y;
        if (event.type == ButtonPress) {
            buttons |= ButtonBit(pointer.button);
        } else {
            buttons &= ~ButtonBit(pointer.button);
            // The last release is still returned after the grab has been dropped.
            if (releasing && buttons == 0) {
                Drop();
            }
        }
        return pointer;
    default:
        // Keyboard mappings and the like, which every client is sent.
        return std::nullopt;
    }
}

}  // namespace portable::sdl
