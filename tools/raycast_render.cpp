// raycast-render: renders the demo's view to files, without any window.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tools/image_files.h"
#include "tools/output_files.h"
#include "tools/program_run.h"
#include "tools/render_options.h"

namespace {

constexpr int exitBadUsage = 2;

int Fail(const std::string& message)
{
    // Whatever the message echoes (arguments, an error box's text), it stays one line and
    // sends nothing a terminal would act on.
    std::fprintf(stderr, "raycast-render: %s\n", ShownInOneLine(message).c_str());
    return exitBadUsage;
}

// Whether everything written to stdout reached it, up to and including its close.
bool FinishStandardOutput(int& error)
{
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    error = errno;
    if (std::fclose(stdout) != 0 && !failed) {
        error = errno;
        return false;
    }
    return !failed;
}

std::string WriteOutputs(const RenderOptions& options, OutputFiles& outputs, const CellFrame& cells,
                         const std::uint32_t* pixels, int pitchWords)
{
    std::vector<FileBytes> contents;
    if (!options.cellsPath.empty()) {
        contents.push_back(EncodeCells(cells));
    }
    if (!options.outPath.empty()) {
        FileBytes image;
        std::string error = EncodeImage(options.outPath, pixels, options.width, options.height, pitchWords, image);
        if (!error.empty()) {
            return error;
        }
        contents.push_back(std::move(image));
    }
    return outputs.Write(contents);
}

// Every output is checked before anything is rendered, so a name that cannot be written
// fails the run at once, and before any file is touched.
std::string CheckOutputs(const RenderOptions& options, OutputFiles& outputs)
{
    for (const std::string* name : {&options.cellsPath, &options.outPath}) {
        if (!name->empty()) {
            std::string error = outputs.Add(*name);
            if (!error.empty()) {
                return error;
            }
        }
    }
    if (!options.cellsPath.empty() && !options.outPath.empty() && outputs.SameFile(0, 1)) {
        return "--cells and --out name the same file";
    }
    return {};
}

// The core alone: a world of its own from a fresh sequence, posed and moved directly.
std::string RenderWithCore(const RenderOptions& options, OutputFiles& outputs)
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
    return WriteOutputs(options, outputs, raycaster->frame, surface.storage.data(), options.width);
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that goes away is a failed write, reported like any other.
    std::signal(SIGPIPE, SIG_IGN);

    const ParseResult parsed = ParseRenderOptions(argc, argv);
    if (parsed.options.help) {
        std::fputs(renderUsage, stdout);
        int error = 0;
        if (!FinishStandardOutput(error)) {
            return Fail(std::string("cannot write the usage: ") + std::strerror(error));
        }
        return 0;
    }
    if (!parsed.error.empty()) {
        return Fail(parsed.error);
    }

    OutputFiles outputs;
    std::string error = CheckOutputs(parsed.options, outputs);
    if (error.empty() && parsed.options.program) {
        ProgramFrame frame;
        error = RunProgramHeadless(parsed.options, frame);
        if (error.empty()) {
            error = WriteOutputs(parsed.options, outputs, frame.cells, frame.pixels.data(), frame.pitchWords);
        }
    } else if (error.empty()) {
        error = RenderWithCore(parsed.options, outputs);
    }
    if (!error.empty()) {
        return Fail(error);
    }
    int stdoutError = 0;
    if (!FinishStandardOutput(stdoutError)) {
        return Fail(std::string("cannot write to standard output: ") + std::strerror(stdoutError));
    }
    return 0;
}
