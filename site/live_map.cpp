#include "site/live_map.h"

#include <algorithm>
#include <cstdio>

#include "host/host_and_world.h"
#include "platform/portable/drivers/web/page_views.h"
#include "tools/map_picture.h"

namespace live_map {

namespace {

// The map as tall as the window's client area: 30 pixels a cell beside a 640x480 window,
// 15 beside a 320x240 one.
int ScaleFor(int windowHeight)
{
    return std::clamp(windowHeight / mapSize, 1, 64);
}

void DrawAfterPresent(HWND window, int width, int height)
{
    (void)width;
    if (window != renderHost.window || !portable::web::ViewShown("map")) {
        return;
    }
    // The program cast its frame with CastFrame, which keeps no record of the rays; the plain
    // cast records them. It runs on a copy of the world, so that the program's own frame and
    // state stay exactly as they were (casting draws nothing from the random sequence, and the
    // copy's frame is the only thing it writes). Made once: a frame allocates no world.
    static Raycaster* const world = new Raycaster(raycaster);
    static MapView* const view = new MapView;
    *world = raycaster;
    CastAndRecord(*world, *view);
    static bool reported = false;
    if (world->frame != raycaster.frame && !reported) {
        reported = true;
        std::fprintf(stderr, "the live map's cast differs from the frame on the screen\n");
    }
    const Picture picture = DrawMapPicture(*view, ScaleFor(height));
    portable::web::ShowView("map", window, picture.pixels.data(), picture.width, picture.height);
}

}  // namespace

void Start()
{
    portable::web::ObservePresents(&DrawAfterPresent);
}

}  // namespace live_map
