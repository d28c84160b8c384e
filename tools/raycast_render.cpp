// raycast-render: renders the demo's view to files, without any window.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tools/image_files.h"
#include "tools/map_picture.h"
#include "tools/program_run.h"
#include "tools/render_options.h"

namespace {

constexpr int exitBadUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "raycast-render: %s\n", message.c_str());
    return exitBadUsage;
}

std::string WriteOutputs(const RenderOptions& options, const CellFrame& cells,
                         const std::uint32_t* pixels, int pitchWords, const MapView* map)
{
    std::vector<std::pair<std::string, FileBytes>> files;
    if (map != nullptr) {
        const Picture picture = DrawMapPicture(*map, options.mapScale);
        FileBytes image;
        std::string error = EncodeImage(options.mapPath, picture.pixels.data(), picture.width, picture.height,
                                        picture.width, image);
        if (!error.empty()) {
            return error;
        }
        files.emplace_back(options.mapPath, std::move(image));
    }
    if (!options.cellsPath.empty()) {
        files.emplace_back(options.cellsPath, EncodeCells(cells));
    }
    if (!options.outPath.empty()) {
        FileBytes image;
        std::string error = EncodeImage(options.outPath, pixels, options.width, options.height, pitchWords, image);
        if (!error.empty()) {
            return error;
        }
        files.emplace_back(options.outPath, std::move(image));
    }
    return WriteAllOrNothing(files);
}

// The core alone: a world of its own from a fresh sequence, posed and moved directly.
std::string RenderWithCore(const RenderOptions& options)
{
    RandomGenerator random;
    auto raycaster = std::make_unique<Raycaster>(random);
    raycaster->noiseColours = options.noiseColours ? 1 : 0;
    raycaster->solidColour = options.solidColour;
    if (options.hasPose) {
        raycaster->posX = options.poseX;
        raycaster->posY = options.poseY;
        raycaster->heading = options.poseHeading;
    }
    for (const char key : options.keys) {
        switch (key) {
        case 'U': raycaster->MoveForward(); break;
        case 'D': raycaster->MoveBackward(); break;
        case 'L': raycaster->TurnLeft(); break;
        default: raycaster->TurnRight(); break;
        }
    }

    MemorySurface surface(options.width, options.height, options.width * 4, 0xFF000000u);
    const bool wantsMap = !options.mapPath.empty();
    auto map = std::make_unique<MapView>();
    for (long frame = 0; frame < options.frames; ++frame) {
        // The map shows the rays of the frame that is written, as its cast recorded them.
        if (wantsMap && frame == options.frames - 1) {
            CastAndRecord(*raycaster, *map);
        } else {
            raycaster->CastFrame();
        }
        raycaster->DrawToBackBuffer(surface, options.width, options.height, random);
    }
    return WriteOutputs(options, raycaster->frame, surface.storage.data(), options.width,
                        wantsMap ? map.get() : nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    const ParseResult parsed = ParseRenderOptions(argc, argv);
    if (parsed.options.help) {
        std::fputs(renderUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        return Fail(parsed.error);
    }

    std::string error;
    if (parsed.options.program) {
        ProgramFrame frame;
        error = RunProgramHeadless(parsed.options, frame);
        if (error.empty()) {
            error = WriteOutputs(parsed.options, frame.cells, frame.pixels.data(), frame.pitchWords,
                                 frame.map.get());
        }
    } else {
        error = RenderWithCore(parsed.options);
    }
    if (!error.empty()) {
        return Fail(error);
    }
    return 0;
}
