#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tests/tools/program_runner.h"

namespace {

const std::string renderTool = RAYCAST_RENDER_PATH;

ProgramResult Render(const std::vector<std::string>& arguments)
{
    return RunProgram(renderTool, arguments);
}

// ---------------------------------------------------------------------------------------
// The same view rendered in this process: a world of its own from a fresh sequence, the
// pose, the keys as movement operations, then N frames cast and drawn.

struct View {
    int width = 640;
    int height = 480;
    bool noise = true;
    std::uint32_t solidColour = 0;
    std::optional<std::array<double, 3>> pose{};
    std::string keys{};
    int frames = 1;
};

struct Rendered {
    CellFrame cells{};
    std::vector<std::uint32_t> pixels;  // width * height, row by row
};

Rendered RenderInProcess(const View& view)
{
    RandomGenerator random;
    auto world = std::make_unique<Raycaster>(random);
    world->noiseColours = view.noise ? 1 : 0;
    world->solidColour = view.solidColour;
    if (view.pose) {
        world->posX = (*view.pose)[0];
        world->posY = (*view.pose)[1];
        world->heading = (*view.pose)[2];
    }
    for (const char key : view.keys) {
        switch (key) {
        case 'U': world->MoveForward(); break;
        case 'D': world->MoveBackward(); break;
        case 'L': world->TurnLeft(); break;
        case 'R': world->TurnRight(); break;
        default: ADD_FAILURE() << "bad key in the test: " << key; break;
        }
    }
    MemorySurface surface(view.width, view.height, view.width * 4);
    for (int frame = 0; frame < view.frames; ++frame) {
        world->CastFrame();
        world->DrawToBackBuffer(surface, view.width, view.height, random);
    }
    return {world->frame, surface.storage};
}

std::string CellsText(const CellFrame& cells)
{
    std::string text;
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            text += static_cast<char>('0' + cells[row * frameColumns + column]);
        }
        text += '\n';
    }
    return text;
}

std::vector<std::uint8_t> Rgb(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const std::uint32_t pixel : pixels) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    return rgb;
}

// A binary PPM: "P6", width, height, maxval 255, one whitespace, then the samples.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::string problem;
};

Ppm ParsePpm(const std::string& bytes)
{
    Ppm ppm;
    std::istringstream header(bytes);
    std::string magic;
    int maxval = 0;
    header >> magic >> ppm.width >> ppm.height >> maxval;
    if (!header || magic != "P6" || maxval != 255) {
        ppm.problem = "not a P6 header with maxval 255";
        return ppm;
    }
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(ppm.width) * static_cast<std::size_t>(ppm.height) * 3;
    if (bytes.size() != start + size) {
        ppm.problem = "file holds " + std::to_string(bytes.size() - start) + " sample bytes, expected " +
                      std::to_string(size);
        return ppm;
    }
    ppm.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return ppm;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

std::string PoseText(const std::array<double, 3>& pose)
{
    std::ostringstream text;
    text.precision(17);
    text << pose[0] << "," << pose[1] << "," << pose[2];
    return text.str();
}

std::vector<std::string> ViewArguments(const View& view)
{
    std::vector<std::string> arguments = {"--size", std::to_string(view.width) + "x" + std::to_string(view.height)};
    if (view.pose) {
        arguments.insert(arguments.end(), {"--pose", PoseText(*view.pose)});
    }
    if (!view.keys.empty()) {
        arguments.insert(arguments.end(), {"--keys", view.keys});
    }
    arguments.insert(arguments.end(), {"--frames", std::to_string(view.frames)});
    return arguments;
}

// ---------------------------------------------------------------------------------------
// Outputs

TEST(RenderTool, CellsEqualTheCoreFrame)
{
    struct Case {
        const char* what;
        View view;
    };
    const Case cases[] = {
        {"start view", {}},
        {"a pose", {.pose = std::array<double, 3>{300.5, 700.25, 2.0}}},
        {"keys from the start", {.keys = "UUULLLUUDRRRRRRRRRRU"}},
        {"pose, then keys", {.pose = std::array<double, 3>{560.0, 100.0, 0.1}, .keys = "UUUDLU"}},
        {"refused moves", {.pose = std::array<double, 3>{570.0, 100.0, 0.0}, .keys = "UUUU"}},
        {"many turns", {.keys = std::string(200, 'L') + "UUU" + std::string(37, 'R')}},
        {"outside the map", {.pose = std::array<double, 3>{-50.0, 500.0, 0.0}}},
        {"small size, three frames", {.width = 320, .height = 240, .frames = 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        std::vector<std::string> arguments = ViewArguments(c.view);
        arguments.insert(arguments.end(), {"--cells", directory.File("cells.txt")});
        const ProgramResult result = Render(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");

        const std::string written = ReadWholeFile(directory.File("cells.txt"));
        ASSERT_EQ(written.size(), 72u * 129u);
        for (int line = 0; line < frameRows; ++line) {
            const std::string text = written.substr(static_cast<std::size_t>(line) * 129, 129);
            EXPECT_EQ(text.back(), '\n') << "line " << line;
            EXPECT_EQ(text.find_first_not_of("012"), 128u) << "line " << line;
        }
        EXPECT_EQ(written, CellsText(RenderInProcess(c.view).cells));
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"cells.txt"});
    }
}

TEST(RenderTool, PoseNumbersAreDecimalDoubles)
{
    // Different spellings of the same pose give the same frame.
    const std::string spellings[] = {"300.5,700.25,2", "3.005e2,7002.5E-1,+2.0", "+300.50,700.250,2e0"};
    const std::string expected = CellsText(RenderInProcess({.pose = std::array<double, 3>{300.5, 700.25, 2.0}}).cells);
    for (const std::string& pose : spellings) {
        ScratchDirectory directory;
        const ProgramResult result = Render({"--pose", pose, "--cells", directory.File("c.txt")});
        ASSERT_EQ(result.exitCode, 0) << pose << ": " << result.err;
        EXPECT_EQ(ReadWholeFile(directory.File("c.txt")), expected) << pose;
    }
}

TEST(RenderTool, PpmPixelsEqualTheCoreDrawing)
{
    struct Case {
        const char* what;
        const char* colours;
        View view;
    };
    const Case cases[] = {
        {"noise, two frames", "noise", {.width = 320, .height = 240, .pose = std::array<double, 3>{300.5, 700.25, 2.0}, .frames = 2}},
        {"noise, one frame", "noise", {.width = 320, .height = 240, .pose = std::array<double, 3>{300.5, 700.25, 2.0}}},
        {"red", "red", {.noise = false, .solidColour = 0xFFFF0000u, .keys = "UL", .frames = 2}},
        {"green", "green", {.width = 320, .height = 240, .noise = false, .solidColour = 0xFF00FF00u}},
        {"blue", "blue", {.noise = false, .solidColour = 0xFF0000FFu, .pose = std::array<double, 3>{900.0, 900.0, -2.5}}},
        {"noise, start view", "noise", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        std::vector<std::string> arguments = ViewArguments(c.view);
        arguments.insert(arguments.end(), {"--colours", c.colours, "--out", directory.File("view.ppm")});
        const ProgramResult result = Render(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");

        const Ppm ppm = ParsePpm(ReadWholeFile(directory.File("view.ppm")));
        ASSERT_EQ(ppm.problem, "");
        EXPECT_EQ(ppm.width, c.view.width);
        EXPECT_EQ(ppm.height, c.view.height);
        EXPECT_TRUE(ppm.rgb == Rgb(RenderInProcess(c.view).pixels)) << "pixels differ";
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"view.ppm"});
    }
}

TEST(RenderTool, NoiseFramesFollowOneAnother)
{
    // The sequence runs on from frame to frame: the second frame is not the first again.
    ScratchDirectory directory;
    ASSERT_EQ(Render({"--size", "320x240", "--frames", "1", "--out", directory.File("one.ppm")}).exitCode, 0);
    ASSERT_EQ(Render({"--size", "320x240", "--frames", "2", "--out", directory.File("two.ppm")}).exitCode, 0);
    const Ppm one = ParsePpm(ReadWholeFile(directory.File("one.ppm")));
    const Ppm two = ParsePpm(ReadWholeFile(directory.File("two.ppm")));
    ASSERT_EQ(one.problem, "");
    ASSERT_EQ(two.problem, "");
    EXPECT_FALSE(one.rgb == two.rgb);
}

TEST(RenderTool, PngIsValidAndHoldsTheCorePixels)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        View view;
    };
    const Case cases[] = {
        {"default: noise, 640x480", {}, {}},
        {"small, blue, keys", {"--size", "320x240", "--colours", "blue", "--keys", "RRU"},
         {.width = 320, .height = 240, .noise = false, .solidColour = 0xFF0000FFu, .keys = "RRU"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        const std::string path = directory.File("view.png");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--out", path});
        const ProgramResult result = Render(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;

        const std::string bytes = ReadWholeFile(path);
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(BigEndian32(bytes, 8), 13u);
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian32(bytes, 16), static_cast<std::uint32_t>(c.view.width));
        EXPECT_EQ(BigEndian32(bytes, 20), static_cast<std::uint32_t>(c.view.height));
        EXPECT_EQ(static_cast<int>(bytes[24]), 8) << "bit depth";

        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(c.view.width));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(c.view.height));
        EXPECT_TRUE(rgb == Rgb(RenderInProcess(c.view).pixels)) << "pixels differ";
    }
}

TEST(RenderTool, CellsAndImageInOneRun)
{
    ScratchDirectory directory;
    const View view{.width = 320, .height = 240, .pose = std::array<double, 3>{700.0, 190.0, 0.0}, .keys = "LU", .frames = 2};
    std::vector<std::string> arguments = ViewArguments(view);
    arguments.insert(arguments.end(), {"--cells", directory.File("c.txt"), "--out", directory.File("v.ppm")});
    const ProgramResult result = Render(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Rendered expected = RenderInProcess(view);
    EXPECT_EQ(ReadWholeFile(directory.File("c.txt")), CellsText(expected.cells));
    const Ppm ppm = ParsePpm(ReadWholeFile(directory.File("v.ppm")));
    ASSERT_EQ(ppm.problem, "");
    EXPECT_TRUE(ppm.rgb == Rgb(expected.pixels));
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"c.txt", "v.ppm"}));
}

TEST(RenderTool, ExistingOutputIsReplaced)
{
    ScratchDirectory directory;
    WriteWholeFile(directory.File("c.txt"), "old contents");
    ASSERT_EQ(Render({"--cells", directory.File("c.txt")}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(directory.File("c.txt")), CellsText(RenderInProcess({}).cells));
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"c.txt"});
}

// ---------------------------------------------------------------------------------------
// Usage and bad arguments

TEST(RenderTool, HelpPrintsTheUsage)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--size", "320x240", "--help"}}) {
        const ProgramResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.rfind("usage: raycast-render", 0), 0u) << result.out;
        for (const char* option : {"--size", "--colours", "--pose", "--keys", "--frames", "--cells", "--out"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
    }
}

TEST(RenderTool, BadArgumentsFailCleanly)
{
    // Each case names its problem in one line on stderr, exits with status 2 and writes
    // nothing. "{dir}" stands for a fresh empty directory; unless a case is about the
    // outputs, it asks for a valid image there, so the named problem is the only one.
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // text the message must contain
    };
    const std::vector<std::string> out = {"--out", "{dir}/view.png"};
    const auto with = [&out](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), out.begin(), out.end());
        return arguments;
    };
    const Case cases[] = {
        {with({"--bogus"}), "--bogus"},
        {with({"stray"}), "stray"},
        {with({"-x"}), "-x"},
        {with({"--size"}), "--size"},
        {with({"--pose"}), "--pose"},
        {with({"--frames"}), "--frames"},
        {with({"--pose", "1,2"}), "1,2"},
        {with({"--pose", "1,2,3,4"}), "1,2,3,4"},
        {with({"--pose", "1,2,x"}), "1,2,x"},
        {with({"--pose", "1,,3"}), "1,,3"},
        {with({"--pose", "1, 2, 3"}), "1, 2, 3"},
        {with({"--pose", "0x10,2,3"}), "0x10,2,3"},
        {with({"--pose", "nan,100,0"}), "nan,100,0"},
        {with({"--pose", "100,inf,0"}), "100,inf,0"},
        {with({"--pose", "100,100,-inf"}), "100,100,-inf"},
        {with({"--pose", "100,100,infinity"}), "100,100,infinity"},
        {with({"--pose", "1e400,100,0"}), "1e400,100,0"},
        {with({"--size", "800x600"}), "800x600"},
        {with({"--size", "640X480"}), "640X480"},
        {with({"--size", "640x480x"}), "640x480x"},
        {with({"--colours", "purple"}), "purple"},
        {with({"--colours", "Red"}), "Red"},
        {with({"--keys", "UDX"}), "X"},
        {with({"--keys", "u"}), "u"},
        {with({"--keys", "U D"}), "' '"},
        {with({"--frames", "0"}), "'0'"},
        {with({"--frames", "abc"}), "abc"},
        {with({"--frames", "-3"}), "-3"},
        {with({"--frames", "2.5"}), "2.5"},
        {with({"--frames", ""}), "''"},
        {with({"--program", "--pose", "1,2,3"}), "--pose"},
        {{"--out", "/nonexistent/dir/x.png"}, "/nonexistent/dir/x.png"},
        {{"--out", "/nonexistent/dir/x.ppm"}, "/nonexistent/dir/x.ppm"},
        {{"--cells", "{dir}/cells.txt", "--out", "/nonexistent/dir/x.png"}, "/nonexistent/dir/x.png"},
        {{"--cells", "/nonexistent/dir/c.txt", "--out", "{dir}/view.png"}, "/nonexistent/dir/c.txt"},
        {{"--cells", "{dir}/same", "--out", "{dir}/same"}, "same"},
        {{"--size", "320x240"}, "--out"},
    };
    for (const Case& c : cases) {
        ScratchDirectory directory;
        std::vector<std::string> arguments;
        std::string shown;
        for (std::string argument : c.arguments) {
            const std::size_t at = argument.find("{dir}");
            if (at != std::string::npos) {
                argument.replace(at, 5, directory.Path().string());
            }
            shown += " '" + argument + "'";
            arguments.push_back(argument);
        }
        SCOPED_TRACE("raycast-render" + shown);
        const ProgramResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.out, "");
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << "does not name " << c.named << ": " << result.err;
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{}) << "files left behind";
    }
}

TEST(RenderTool, FailedRunLeavesExistingFilesAlone)
{
    // The cells could be written, the image could not: the earlier cells file stays as it
    // was and no temporary file is left next to it.
    ScratchDirectory directory;
    WriteWholeFile(directory.File("cells.txt"), "earlier cells");
    WriteWholeFile(directory.File("view.png"), "earlier image");
    const ProgramResult result =
        Render({"--cells", directory.File("cells.txt"), "--out", "/nonexistent/dir/x.png"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(ReadWholeFile(directory.File("cells.txt")), "earlier cells");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"cells.txt", "view.png"}));

    const ProgramResult badPose = Render({"--pose", "nan,1,2", "--out", directory.File("view.png")});
    EXPECT_EQ(badPose.exitCode, 2);
    EXPECT_EQ(ReadWholeFile(directory.File("view.png")), "earlier image");
}

TEST(RenderTool, OutputNamingADirectoryFailsCleanly)
{
    ScratchDirectory parent;
    const std::string target = parent.File("taken");
    std::filesystem::create_directory(target);
    const ProgramResult result = Render({"--out", target});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_NE(result.err.find(target), std::string::npos) << result.err;
    EXPECT_EQ(parent.Entries(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

}  // namespace
