#pragma once
// Which of SDL's video drivers the program lets SDL try, from what the session names. Left
// to itself SDL would go on to its offscreen and dummy drivers when no desktop answers
// (and the program would wait for input nobody can give), and its Wayland driver of 2.26
// dereferences a null pointer at start on a compositor that offers no seat.

#include <functional>
#include <string>

namespace portable::sdl {

// What a Wayland compositor answered when asked for its globals.
enum class CompositorAnswer {
    notAsked,  // no connection could be made, or asking would take the connection from SDL
    noSeat,    // connected, but no wl_seat: no keyboard, no pointer
    usable,
};

struct VideoSession {
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string chosen;          // SDL_VIDEODRIVER: the person's own list, tried as given
};

struct VideoChoice {
    std::string drivers;  // the value for SDL_HINT_VIDEODRIVER; empty when none may be tried
    std::string tried;    // what the session names, for the line that says nothing opened
    std::string refusal;  // when drivers is empty: why, in the words of one line on stderr
};

// askCompositor is called at most once, and only when Wayland is one of the drivers that
// would be tried.
VideoChoice ChooseVideoDrivers(const VideoSession& session, const std::function<CompositorAnswer()>& askCompositor);

// Connects to the compositor WAYLAND_DISPLAY names and looks through its globals.
CompositorAnswer AskWaylandCompositor();

}  // namespace portable::sdl
