// e2e-close-request [--take-focus] WINDOW-ID
//
// Asks an X window to close the way a window manager's close box does: a WM_PROTOCOLS
// client message carrying WM_DELETE_WINDOW. Fails (status 1) if the window does not take
// part in that protocol, since then no window manager could close it politely either.
// With --take-focus it sends the protocol's other message instead, WM_TAKE_FOCUS, with
// which a window manager offers a window the focus when the user clicks it: the way to
// activate a window on a server without one, for a program that waits for the offer.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char** argv)
{
    const bool takeFocus = argc == 3 && std::strcmp(argv[1], "--take-focus") == 0;
    if (argc != 2 && !takeFocus) {
        std::fputs("usage: e2e-close-request [--take-focus] WINDOW-ID\n", stderr);
        return 2;
    }
    const char* const idText = argv[argc - 1];
    char* end = nullptr;
    const unsigned long id = std::strtoul(idText, &end, 0);
    if (end == idText || *end != '\0' || id == 0) {
        std::fprintf(stderr, "e2e-close-request: '%s' is not a window id\n", idText);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("e2e-close-request: cannot open the display\n", stderr);
        return 2;
    }
    const Window window = static_cast<Window>(id);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const char* const requestName = takeFocus ? "WM_TAKE_FOCUS" : "WM_DELETE_WINDOW";
    const Atom request = XInternAtom(display, requestName, False);

    Atom* offered = nullptr;
    int count = 0;
    bool takesIt = false;
    if (XGetWMProtocols(display, window, &offered, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            takesIt = takesIt || offered[i] == request;
        }
        XFree(offered);
    }
    if (!takesIt) {
        std::fprintf(stderr, "e2e-close-request: window %s does not take %s\n", idText, requestName);
        XCloseDisplay(display);
        return 1;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(request);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (sent == 0) {
        std::fprintf(stderr, "e2e-close-request: the %s to %s could not be sent\n", requestName, idText);
        return 1;
    }
    return 0;
}
