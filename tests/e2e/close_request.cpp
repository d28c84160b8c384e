// e2e-close-request WINDOW-ID
//
// Asks an X window to close the way a window manager's close box does: a WM_PROTOCOLS
// client message carrying WM_DELETE_WINDOW. Fails (status 1) if the window does not take
// part in that protocol, since then no window manager could close it politely either.

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: e2e-close-request WINDOW-ID\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || id == 0) {
        std::fprintf(stderr, "e2e-close-request: '%s' is not a window id\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("e2e-close-request: cannot open the display\n", stderr);
        return 2;
    }
    const Window window = static_cast<Window>(id);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* offered = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols(display, window, &offered, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            takesDelete = takesDelete || offered[i] == deleteWindow;
        }
        XFree(offered);
    }
    if (!takesDelete) {
        std::fprintf(stderr, "e2e-close-request: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (sent == 0) {
        std::fprintf(stderr, "e2e-close-request: the close request to %s could not be sent\n", argv[1]);
        return 1;
    }
    return 0;
}
