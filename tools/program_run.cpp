#include "tools/program_run.h"

#include <cstring>

#include "host/host_and_world.h"
#include "platform/portable/controls.h"
#include "platform/portable/headless/headless.h"
#include "platform/services.h"

namespace {

constexpr const char* settingsTitle = "Raycast Demo";
constexpr const char* renderTitle = "Zorble_Ray";

// The settings window's lists, where the program creates them.
constexpr RECT resolutionField = portable::controls::ComboFieldRect(10, 10, 200);
constexpr RECT colourField = portable::controls::ComboFieldRect(10, 40, 200);
constexpr RECT goButton{100, 80, 200, 105};

void ClickAt(POINT point)
{
    headless::Play(headless::Click(settingsTitle, point.x, point.y));
}

// Opens a list with a click and clicks one of its items, as a user does.
void ChooseItem(const RECT& field, int item)
{
    ClickAt(portable::controls::Centre(field));
    ClickAt(portable::controls::Centre(portable::controls::ComboItemRect(field, item)));
}

int ColourItem(const RenderOptions& options)
{
    if (options.colourName == "red") {
        return 1;
    }
    if (options.colourName == "green") {
        return 2;
    }
    if (options.colourName == "blue") {
        return 3;
    }
    return 0;
}

UINT KeyFor(char letter)
{
    switch (letter) {
    case 'U': return VK_UP;
    case 'D': return VK_DOWN;
    case 'L': return VK_LEFT;
    default: return VK_RIGHT;
    }
}

}  // namespace

std::string RunProgramHeadless(const RenderOptions& options, ProgramFrame& frame)
{
    ChooseItem(resolutionField, options.width == 320 ? 0 : 1);
    ChooseItem(colourField, ColourItem(options));
    ClickAt(portable::controls::Centre(goButton));

    // Each key arrives between two frames, then the asked-for frames follow the last key.
    for (const char letter : options.keys) {
        headless::Play(headless::AfterFrames(1));
        headless::Play(headless::KeyPress(KeyFor(letter)));
    }
    headless::Play(headless::AfterFrames(options.frames));
    headless::Play(headless::Close(renderTitle));

    char commandLine[] = "";
    WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);

    if (!headless::MessageBoxes().empty()) {
        const headless::MessageBoxRecord& box = headless::MessageBoxes().front();
        return "the program showed an error box \"" + box.caption + "\": " + box.text;
    }
    const headless::Frame* presented = headless::LastFrame(renderTitle);
    if (presented == nullptr) {
        return "the program presented no frame";
    }
    if (presented->width != options.width || presented->height != options.height) {
        return "the program presented a frame of the wrong size";
    }
    frame.cells = raycaster.frame;
    frame.pixels = presented->pixels;
    frame.pitchWords = presented->width;
    if (!options.mapPath.empty()) {
        // The program cast its last frame with CastFrame, which keeps no record of its
        // rays: the plain cast of the same world records them, and must give the same cells.
        auto world = std::make_unique<Raycaster>(raycaster);
        frame.map = std::make_unique<MapView>();
        CastAndRecord(*world, *frame.map);
        if (world->frame != raycaster.frame) {
            return "the recorded cast of the program's last view differs from its frame";
        }
    }
    return {};
}
