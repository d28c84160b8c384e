#include "tools/program_run.h"

#include "host/host_and_world.h"
#include "platform/portable/drivers/headless/headless.h"
#include "tools/program_script.h"

std::string RunProgramHeadless(const RenderOptions& options, ProgramFrame& frame)
{
    using namespace program_script;
    PlaySettings(options.width == 320 ? resolution320x240 : resolution640x480,
                 ColouringNamed(options.colourName).value_or(colouringNoise));
    // Each key arrives between two frames, then the asked-for frames follow the last key.
    PlayKeysBetweenFrames(options.keys);
    PlayFramesThenClose(options.frames);
    RunWinMain();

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
