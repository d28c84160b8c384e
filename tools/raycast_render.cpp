// raycast-render: renders the demo's view to files, without any window.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tools/image_files.h"
#include "tools/program_run.h"
#include "tools/render_options.h"

namespace {

constexpr int exitBadUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "raycast-render: %s\n", message.c_str());
    return exitBadUsage;
}

// Files are written under a temporary name and renamed into place only when every
// output succeeded, so a failure leaves nothing behind.
class OutputFiles {
public:
    ~OutputFiles()
    {
        for (const auto& pending : files) {
            std::remove(pending.temporary.c_str());
        }
    }

    std::string TemporaryFor(const std::string& path)
    {
        files.push_back({path, path + ".partial"});
        return files.back().temporary;
    }

    std::string Publish()
    {
        std::vector<std::string> published;
        for (const auto& pending : files) {
            if (std::rename(pending.temporary.c_str(), pending.final.c_str()) != 0) {
                for (const auto& done : published) {
                    std::remove(done.c_str());
                }
                return "cannot write " + pending.final;
            }
            published.push_back(pending.final);
        }
        files.clear();
        return {};
    }

private:
    struct Pending {
        std::string final;
        std::string temporary;
    };
    std::vector<Pending> files;
};

std::string WriteOutputs(const RenderOptions& options, const CellFrame& cells,
                         const std::uint32_t* pixels, int pitchWords)
{
    OutputFiles outputs;
    if (!options.cellsPath.empty()) {
        std::string error = WriteCellsFile(outputs.TemporaryFor(options.cellsPath), cells);
        if (!error.empty()) {
            return error;
        }
    }
    if (!options.outPath.empty()) {
        std::string error = WriteImageFile(outputs.TemporaryFor(options.outPath), options.outPath,
                                           pixels, options.width, options.height, pitchWords);
        if (!error.empty()) {
            return error;
        }
    }
    return outputs.Publish();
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
    for (long frame = 0; frame < options.frames; ++frame) {
        raycaster->CastFrame();
        raycaster->DrawToBackBuffer(surface, options.width, options.height, random);
    }
    return WriteOutputs(options, raycaster->frame, surface.storage.data(), options.width);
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
            error = WriteOutputs(parsed.options, frame.cells, frame.pixels.data(), frame.pitchWords);
        }
    } else {
        error = RenderWithCore(parsed.options);
    }
    if (!error.empty()) {
        return Fail(error);
    }
    return 0;
}
