#pragma once
// The mouse while a drop-down list is open. The platform's open list captures the mouse,
// so that a click anywhere else (the desktop, another program's window, the caption of its
// own window) reaches the list and only closes it. On X that is an active pointer grab.
// It is made on a connection to the X server of its own: SDL ends every grab of its own
// connection whenever the pointer enters one of its windows or a button goes up, and the
// window manager would then get the click.
//
// While the grab is held, every pointer event of the whole screen arrives here, relative
// to the window it was taken for, and none reaches SDL.

#include <optional>

#include <SDL.h>

struct _XDisplay;

namespace portable::sdl {

struct GrabbedPointer {
    enum class Kind { Motion, Press, Release };
    Kind kind = Kind::Motion;
    unsigned button = 0;  // X's numbers: 1 left, 2 middle, 3 right, 4 to 7 the wheels, 8 and 9 the side buttons
    int x = 0;            // in the client coordinates of the window the grab was taken for,
    int y = 0;            // also where the pointer is outside it
};

class PointerGrab {
public:
    PointerGrab() = default;
    ~PointerGrab();
    PointerGrab(const PointerGrab&) = delete;
    PointerGrab& operator=(const PointerGrab&) = delete;

    // Takes the pointer for window (of SDL's X11 driver). False when the server refuses:
    // while a button is held the press that went before still has the pointer, or another
    // program grabbed it; try again after the next event.
    bool Take(SDL_Window* window);
    // Lets the pointer go: at once, or while a button is held, when the last one is released
    // (so that the release still arrives here and no button stays down for the program).
    void Release();
    // Lets it go at once: the window it was taken for is going away.
    void Drop();
    bool Held() const { return held; }

    // The next event of the grab's connection, without waiting; nothing if none is there
    // (or it was no pointer event).
    std::optional<GrabbedPointer> Next();
    // Whether events wait on the connection, already read or not.
    bool Pending();
    // Blocks until this connection or SDL's has something to read; at once where either
    // has read events already that wait to be taken.
    void WaitBesideSdl();

private:
    _XDisplay* connection = nullptr;
    _XDisplay* sdlConnection = nullptr;
    bool connectionFailed = false;
    bool held = false;
    bool releasing = false;
    unsigned buttons = 0;  // held, one bit per X button number
};

}  // namespace portable::sdl
