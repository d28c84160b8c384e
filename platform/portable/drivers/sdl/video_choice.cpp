#include "platform/portable/drivers/sdl/video_choice.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wayland-client.h>

namespace portable::sdl {

namespace {

// SDL reads its driver list as names between commas, compared without regard to case.
std::vector<std::string> SplitDriverList(const std::string& list)
{
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start <= list.size()) {
        const std::string::size_type comma = std::min(list.find(',', start), list.size());
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

std::string JoinDriverList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

bool IsWayland(const std::string& name)
{
    return strcasecmp(name.c_str(), "wayland") == 0;
}

void AddTried(std::string& tried, const char* variable, const std::string& value)
{
    tried += (tried.empty() ? "" : ", ") + std::string(variable) + "=" + value;
}

}  // namespace

VideoChoice ChooseVideoDrivers(const VideoSession& session, const std::function<CompositorAnswer()>& askCompositor)
{
    VideoChoice choice;
    std::vector<std::string> drivers;
    if (!session.chosen.empty()) {
        AddTried(choice.tried, "SDL_VIDEODRIVER", session.chosen);
        drivers = SplitDriverList(session.chosen);
    } else {
        // X first where there is one: on a Wayland desktop that is its XWayland server, whose
        // windows the compositor decorates whatever SDL can do on Wayland itself.
        if (!session.display.empty()) {
            drivers.push_back("x11");
            AddTried(choice.tried, "DISPLAY", session.display);
        }
        if (!session.waylandDisplay.empty()) {
            drivers.push_back("wayland");
            AddTried(choice.tried, "WAYLAND_DISPLAY", session.waylandDisplay);
        }
        if (drivers.empty()) {
            choice.refusal = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can be shown";
            return choice;
        }
    }
    // SDL goes on to the next driver of the list when one fails, so a compositor without a
    // seat is left out wherever it stands in the list, not only when it comes first.
    if (std::any_of(drivers.begin(), drivers.end(), IsWayland) && askCompositor() == CompositorAnswer::noSeat) {
        std::erase_if(drivers, IsWayland);
        if (drivers.empty()) {
            choice.refusal = "no display can be opened (" + choice.tried +
                             "): the Wayland compositor offers no seat, so there is no keyboard or pointer to use "
                             "the program with";
            return choice;
        }
    }
    choice.drivers = JoinDriverList(drivers);
    return choice;
}

CompositorAnswer AskWaylandCompositor()
{
    // libwayland gives a WAYLAND_SOCKET to the first connection made and then forgets it;
    // that connection must be SDL's.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        return CompositorAnswer::notAsked;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return CompositorAnswer::notAsked;
    }
    bool seat = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, wl_seat_interface.name) == 0) {
                *static_cast<bool*>(data) = true;
            }
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    // The compositor announces every global before it answers the round trip.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        return CompositorAnswer::notAsked;
    }
    return seat ? CompositorAnswer::usable : CompositorAnswer::noSeat;
}

}  // namespace portable::sdl
