// Which of SDL's video drivers the sdl driver lets SDL try, for the sessions a person may
// start the demo from.

#include <gtest/gtest.h>

#include <string>

#include "platform/portable/drivers/sdl/video_choice.h"

using portable::sdl::ChooseVideoDrivers;
using portable::sdl::CompositorAnswer;
using portable::sdl::VideoChoice;
using portable::sdl::VideoSession;

namespace {

// Checks how ChooseVideoDrivers turns a session and a compositor's answer into the driver list for
// SDL, a note of what was tried and, when nothing is left to try, a refusal text. The compositor
// is reached through a callback, so each row supplies the answer and the loop counts how often it
// was asked. A compositor without a seat takes Wayland out of the list, and the session is refused
// only if no other driver remains.
constexpr CompositorAnswer notAsked = CompositorAnswer::notAsked;
constexpr CompositorAnswer noSeat = CompositorAnswer::noSeat;
constexpr CompositorAnswer usable = CompositorAnswer::usable;

// The second half of a refusal; the rows put the part that names the tried variables in front of
// it.
const char* const noSeatText =
    "the Wayland compositor offers no seat, so there is no keyboard or pointer to use the program with";

}  // namespace

TEST(VideoChoice, DesktopsOfTheSessionAndCompositorsWithoutASeat)
{
    struct Case {
        const char* what;
        // The values of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER, in that order.
        VideoSession session;
        CompositorAnswer compositor;
        // False where the answer could not matter, as when x11 is chosen outright; the row's
        // compositor value must then have no effect.
        bool compositorAsked;
        const char* drivers;
        const char* tried;
        std::string refusal;
    };
    const Case cases[] = {
        {"nothing set", {"", "", ""}, usable, false, "", "",
         "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can be shown"},
        {"X only", {":1", "", ""}, usable, false, "x11", "DISPLAY=:1", ""},
        {"Wayland only", {"", "wayland-0", ""}, usable, true, "wayland", "WAYLAND_DISPLAY=wayland-0", ""},
        {"a Wayland desktop with XWayland: X first", {":0", "wayland-0", ""}, usable, true, "x11,wayland",
         "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0", ""},
        {"a compositor that could not be asked is left to SDL", {"", "wayland-9", ""}, notAsked, true, "wayland",
         "WAYLAND_DISPLAY=wayland-9", ""},
        {"a seatless compositor beside X: X alone", {":0", "wayland-0", ""}, noSeat, true, "x11",
         "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0", ""},
        {"a seatless compositor alone", {"", "wayland-0", ""}, noSeat, true, "", "WAYLAND_DISPLAY=wayland-0",
         std::string("no display can be opened (WAYLAND_DISPLAY=wayland-0): ") + noSeatText},
        {"a chosen driver wins over the session", {":0", "wayland-0", "x11"}, noSeat, false, "x11",
         "SDL_VIDEODRIVER=x11", ""},
        {"a chosen driver that needs no display", {"", "", "offscreen"}, usable, false, "offscreen",
         "SDL_VIDEODRIVER=offscreen", ""},
        {"chosen Wayland on a compositor with a seat", {"", "", "wayland"}, usable, true, "wayland",
         "SDL_VIDEODRIVER=wayland", ""},
        {"chosen Wayland on a seatless compositor", {":0", "wayland-0", "wayland"}, noSeat, true, "",
         "SDL_VIDEODRIVER=wayland",
         std::string("no display can be opened (SDL_VIDEODRIVER=wayland): ") + noSeatText},
        {"a seatless compositor leaves the chosen list wherever it stands, in any case",
         {"", "wayland-0", "Wayland,x11,WAYLAND,offscreen"}, noSeat, true, "x11,offscreen",
         "SDL_VIDEODRIVER=Wayland,x11,WAYLAND,offscreen", ""},
        {"a chosen list is passed on as written", {"", "wayland-0", "wayland,x11"}, usable, true, "wayland,x11",
         "SDL_VIDEODRIVER=wayland,x11", ""},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const VideoChoice choice = ChooseVideoDrivers(c.session, [&] {
            // Counts the questions, so that asking twice fails as well as asking needlessly.
            ++asked;
            return c.compositor;
        });
        EXPECT_EQ(choice.drivers, c.drivers) << c.what;
        // Names the variables that decided: a chosen SDL_VIDEODRIVER stands alone, even when
        // displays are set beside it.
        EXPECT_EQ(choice.tried, c.tried) << c.what;
        EXPECT_EQ(choice.refusal, c.refusal) << c.what;
        EXPECT_EQ(asked, c.compositorAsked ? 1 : 0) << c.what;
    }
}
