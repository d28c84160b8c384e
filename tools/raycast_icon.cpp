// raycast-icon: the program's icon, drawn by the caster itself. Used by the build only.
//
//   raycast-icon SIZE:FILE...
//
// Each FILE receives a PNG of SIZE by SIZE pixels. The picture is one view of the demo's
// world in solid green: down a corridor, walls close on both sides. It is drawn at four
// times the largest icon and averaged down to each size, so small icons keep the walls'
// patterns as shades instead of losing rows and columns.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tools/icon_image.h"
#include "tools/image_files.h"
#include "tools/output_files.h"

namespace {

// The screen is 4:3 as the demo's; its view (the cell rows above the panel band) is then
// 1536 by 1024, and the icon is the square in its middle.
constexpr int screenWidth = 1536;
constexpr int screenHeight = 1152;
constexpr int squareSide = screenHeight * 64 / 72;
constexpr int squareLeft = (screenWidth - squareSide) / 2;
constexpr int largestSize = squareSide / 4;

// The corridor along the map's west edge, looking north.
constexpr double viewX = 32.0;
constexpr double viewY = 928.0;
constexpr double viewHeading = 4.71238898038469;  // three quarter turns
constexpr std::uint32_t wallColour = 0xFF00FF00u;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "raycast-icon: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    OutputFiles::RemoveTemporariesOnSignals();
    std::vector<std::pair<int, std::string>> outputs;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const std::size_t colon = argument.find(':');
        int size = 0;
        const char* end = argument.data() + (colon == std::string::npos ? 0 : colon);
        const auto [next, error] = std::from_chars(argument.data(), end, size);
        if (colon == std::string::npos || colon + 1 == argument.size() || error != std::errc() || next != end ||
            size < 1 || size > largestSize) {
            return Fail("expected SIZE:FILE with a size from 1 to " + std::to_string(largestSize) + ", not '" +
                        argument + "'");
        }
        outputs.emplace_back(size, argument.substr(colon + 1));
    }
    if (outputs.empty()) {
        return Fail("usage: raycast-icon SIZE:FILE...");
    }

    RandomGenerator random;
    auto raycaster = std::make_unique<Raycaster>(random);
    raycaster->noiseColours = 0;
    raycaster->solidColour = wallColour;
    raycaster->posX = viewX;
    raycaster->posY = viewY;
    raycaster->heading = viewHeading;
    raycaster->CastFrame();
    MemorySurface surface(screenWidth, screenHeight, screenWidth * 4, 0xFF000000u);
    raycaster->DrawToBackBuffer(surface, screenWidth, screenHeight, random);

    OutputFiles files;
    std::vector<FileBytes> contents;
    for (const auto& [size, path] : outputs) {
        const std::vector<std::uint32_t> icon =
            ScaleSquareByArea(surface.storage.data(), screenWidth, squareLeft, 0, squareSide, size);
        FileBytes bytes;
        const std::string error = EncodeImage(path, icon.data(), size, size, size, bytes);
        if (!error.empty()) {
            return Fail(error);
        }
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) {
            std::filesystem::create_directories(folder, ignored);
        }
        const std::string added = files.Add(path);
        if (!added.empty()) {
            return Fail(added);
        }
        contents.push_back(std::move(bytes));
    }
    const std::string error = files.Write(contents);
    if (!error.empty()) {
        return Fail(error);
    }
    return 0;
}
