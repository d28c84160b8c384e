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
#include "tools/map_picture.h"
#include "tools/output_files.h"
#include "tools/program_run.h"
#include "tools/render_options.h"
#include "tools/walk_replay.h"
#include "raycast_version.h"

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

// The contents go in the order CheckOutputs added the files: cells, pixels, map, digests.
std::string WriteOutputs(const RenderOptions& options, OutputFiles& outputs, const CellFrame& cells,
                         const std::uint32_t* pixels, int pitchWords, const MapView* map,
                         const std::vector<std::string>* digests = nullptr)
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
    if (map != nullptr) {
        const Picture picture = DrawMapPicture(*map, options.mapScale);
        FileBytes image;
        std::string error = EncodeImage(options.mapPath, picture.pixels.data(), picture.width, picture.height,
                                        picture.width, image);
        if (!error.empty()) {
            return error;
        }
        contents.push_back(std::move(image));
    }
    if (digests != nullptr) {
        FileBytes lines;
        for (const std::string& line : *digests) {
            lines.insert(lines.end(), line.begin(), line.end());
            lines.push_back('\n');
        }
        contents.push_back(std::move(lines));
    }
    return outputs.Write(contents);
}

// Every output is checked before anything is rendered, so a name that cannot be written
// fails the run at once, and before any file is touched.
std::string CheckOutputs(const RenderOptions& options, OutputFiles& outputs)
{
    struct Named {
        const std::string* name;
        const char* option;
    };
    std::vector<Named> added;
    for (const Named output : {Named{&options.cellsPath, "--cells"}, Named{&options.outPath, "--out"},
                               Named{&options.mapPath, "--map"}, Named{&options.digestsPath, "--digests"}}) {
        if (output.name->empty()) {
            continue;
        }
        std::string error = outputs.Add(*output.name);
        if (!error.empty()) {
            return error;
        }
        for (std::size_t earlier = 0; earlier < added.size(); ++earlier) {
            if (outputs.SameFile(earlier, added.size())) {
                return std::string(added[earlier].option) + " and " + output.option + " name the same file";
            }
        }
        added.push_back(output);
    }
    // Devices and FIFOs are opened now, without waiting: one that nothing reads fails the
    // run before anything is rendered.
    return outputs.OpenInPlace();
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
    return WriteOutputs(options, outputs, raycaster->frame, surface.storage.data(), options.width,
                        wantsMap ? map.get() : nullptr);
}

// The whole program on a recorded walk: the walk is read and checked whole first.
std::string RenderReplay(RenderOptions options, OutputFiles& outputs)
{
    walk::ParseResult read = walk::ReadWalkFile(options.replayPath);
    if (!read.error.empty()) {
        return read.error;
    }
    WalkReplay replay;
    replay.wantDigests = !options.digestsPath.empty();
    replay.wantFrame = !options.cellsPath.empty() || !options.outPath.empty() || !options.mapPath.empty();
    replay.wantMap = !options.mapPath.empty();
    std::string error = ReplayWalkHeadless(std::move(read.walk), replay);
    if (!error.empty()) {
        return "walk " + options.replayPath + ": " + error;
    }
    // The walk chose the size in the settings window.
    if (replay.wantFrame) {
        options.width = replay.width;
        options.height = replay.height;
    }
    return WriteOutputs(options, outputs, replay.frame.cells, replay.frame.pixels.data(), replay.frame.pitchWords,
                        replay.frame.map.get(), replay.wantDigests ? &replay.digests : nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that goes away is a failed write, reported like any other.
    std::signal(SIGPIPE, SIG_IGN);
    // An interrupted run leaves nothing of its own behind.
    OutputFiles::RemoveTemporariesOnSignals();

    const ParseResult parsed = ParseRenderOptions(argc, argv);
    if (parsed.options.help) {
        std::fputs(RenderUsage().c_str(), stdout);
        int error = 0;
        if (!FinishStandardOutput(error)) {
            return Fail(std::string("cannot write the usage: ") + std::strerror(error));
        }
        return 0;
    }
    if (!parsed.error.empty()) {
        return Fail(parsed.error);
    }
    if (parsed.options.version) {
        std::fputs("raycast-render " RAYCAST_VERSION "\n", stdout);
        int error = 0;
        if (!FinishStandardOutput(error)) {
            return Fail(std::string("cannot write the version: ") + std::strerror(error));
        }
        return 0;
    }

    OutputFiles outputs;
    std::string error = CheckOutputs(parsed.options, outputs);
    if (error.empty() && !parsed.options.replayPath.empty()) {
        error = RenderReplay(parsed.options, outputs);
    } else if (error.empty() && parsed.options.program) {
        ProgramFrame frame;
        error = RunProgramHeadless(parsed.options, frame);
        if (error.empty()) {
            error = WriteOutputs(parsed.options, outputs, frame.cells, frame.pixels.data(), frame.pitchWords,
                                 frame.map.get());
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
