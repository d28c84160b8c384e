/*
 * Runs the renderer as a child process and checks what it leaves: its files, its line on stderr,
 * and its exit status or signal. The expected cells and pixels come from RenderInProcess, which
 * draws the same View with the core classes, and CellsText and Rgb bring them into the form the
 * files have. Tests about failure, interruption and odd kinds of output make names in a
 * ScratchDirectory, take a snapshot, run the tool and compare a second snapshot. Where a run must
 * be caught halfway, a FIFO that is never read or a held directory lock makes it wait, and the
 * FIFO's reader or the lock has to be in place before the run starts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/colourings.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tests/tools/program_runner.h"

namespace {

// The build passes the program's path in as a macro. Expected messages begin with the fixed name
// raycast-render, whatever this path is.
const std::string renderTool = RAYCAST_RENDER_PATH;

ProgramResult Render(const std::vector<std::string>& arguments, const RunSettings& settings = {})
{
    return RunProgram(renderTool, arguments, settings);
}

// ---------------------------------------------------------------------------------------
// The same view rendered in this process: a world of its own from a fresh sequence, the
// pose, the keys as movement operations, then N frames cast and drawn.

struct View {
    // Cases fill these members with designated initialisers, which must follow the order of
    // declaration, so moving a member here breaks them. A member that a case leaves out keeps the
    // default given here.
    int width = 640;
    int height = 480;
    bool noise = true;
    // Takes effect when `noise` is false. Red is in bits 16 to 23, green in 8 to 15 and blue in 0
    // to 7, as Rgb reads them: 0xFFFF0000 is red.
    std::uint32_t solidColour = 0;
    // Empty leaves the position and heading that the world's constructor chose, and ViewArguments
    // then gives the tool no --pose either.
    std::optional<std::array<double, 3>> pose{};
    std::string keys{};
    int frames = 1;
};

struct Rendered {
    CellFrame cells{};
    std::vector<std::uint32_t> pixels;  // width * height, row by row
};

// The order of the steps is part of the expected result: the keys move the world from the pose, so
// the pose must be set first. One generator goes to the constructor and to every draw, so a second
// noise frame takes up the sequence where the first one left it.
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
        // ADD_FAILURE marks the test as failed but goes on, so a mistyped key in a case cannot
        // pass unnoticed as a view with fewer moves.
        default: ADD_FAILURE() << "bad key in the test: " << key; break;
        }
    }
    // The third argument is four bytes for each pixel of a row, so rows follow one another with no
    // padding and `storage` can be returned as the pixel list.
    MemorySurface surface(view.width, view.height, view.width * 4);
    for (int frame = 0; frame < view.frames; ++frame) {
        world->CastFrame();
        world->DrawToBackBuffer(surface, view.width, view.height, random);
    }
    // The cells are those of the last frame cast, and the pixels those of the last draw, so both
    // describe the same frame.
    return {world->frame, surface.storage};
}

// Gives the text that --cells is expected to write: one digit for a cell, '0' plus its value, and
// a newline after each row, the last one included.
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

// Drops the top byte of each pixel and keeps red, green, blue in that order. The narrowing casts
// keep the low eight bits, so 0xFF00FF00 becomes 0, 255, 0.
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

// Reports trouble as text in `problem` rather than failing the test itself, so the caller's
// assertion shows it in its own trace. An empty `problem` means the file is valid; a missing file
// reads as empty and ends up as a header problem.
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
    // After the last number the stream stands on the whitespace behind "255", and the 1 steps over
    // it. For "P6\n320 240\n255\n" tellg gives 14, so the samples start at 15 and the whole file
    // must hold 15 + 320 * 240 * 3 = 230415 bytes.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(ppm.width) * static_cast<std::size_t>(ppm.height) * 3;
    // The size must match exactly: a file cut short and one with bytes after the last sample are
    // both refused.
    if (bytes.size() != start + size) {
        ppm.problem = "file holds " + std::to_string(bytes.size() - start) + " sample bytes, expected " +
                      std::to_string(size);
        return ppm;
    }
    ppm.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return ppm;
}

// Each byte goes through uint8_t first, because a plain char may be signed and 0x80 would then
// spread ones over the higher bits. The bytes 00 00 02 80 give 640. The caller must make sure that
// four bytes exist from `at` on.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

// Gives the arguments that ask the tool for `view`. The size and the frame count are given even
// when they are the defaults, the pose and the keys only when set. Colours are left out: a test
// that draws something other than noise adds --colours itself, and it has to agree with `noise`
// and `solidColour`.
std::vector<std::string> ViewArguments(const View& view)
{
    std::vector<std::string> arguments = {"--size", std::to_string(view.width) + "x" + std::to_string(view.height)};
    if (view.pose) {
        // PoseText writes enough digits for the tool to read back the very same doubles; a rounded
        // pose could give a different frame.
        arguments.insert(arguments.end(), {"--pose", PoseText(*view.pose)});
    }
    if (!view.keys.empty()) {
        arguments.insert(arguments.end(), {"--keys", view.keys});
    }
    arguments.insert(arguments.end(), {"--frames", std::to_string(view.frames)});
    return arguments;
}

// For tests that pass relative names: the child resolves them against this directory, while the
// test runner's own working directory stays as it is.
RunSettings RunIn(const std::string& directory)
{
    RunSettings settings;
    settings.workingDirectory = directory;
    return settings;
}

// The path must name something that exists, as it is opened without being created; /dev/full is
// what the tests pass.
RunSettings StandardOutputTo(const std::string& path)
{
    RunSettings settings;
    settings.standardOutput = path;
    return settings;
}

// The child starts with descriptor 1 not open at all, so a write to it fails with EBADF, "Bad file
// descriptor".
RunSettings StandardOutputClosed()
{
    RunSettings settings;
    settings.closeStandardOutput = true;
    return settings;
}

// What a name is on disk, as far as replacing or writing it would show.
struct NodeState {
    // While this is false the other members keep their defaults, so two names that do not exist
    // compare equal.
    bool present = false;
    mode_t mode = 0;  // type and permissions
    // A file put in place by a rename has an inode of its own, so a replaced file is noticed even
    // when its contents and mode are the same as before.
    ino_t inode = 0;
    dev_t special = 0;
    std::string linkTarget;
    std::string contents;  // of a regular file

    bool operator==(const NodeState&) const = default;
};

// Uses lstat, so a link is described as a link, with its target's text, and not as the file it
// leads to. A name that lstat cannot examine counts as not present.
NodeState StateOf(const std::string& path)
{
    NodeState state;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        return state;
    }
    state.present = true;
    state.mode = status.st_mode;
    state.inode = status.st_ino;
    // st_rdev means something for device nodes alone; zero elsewhere keeps it out of the
    // comparison.
    state.special = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? status.st_rdev : 0;
    if (S_ISLNK(status.st_mode)) {
        std::vector<char> target(4096);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        // readlink adds no terminating zero, so the length it returns sets the size; a failure
        // gives -1 and leaves the target empty.
        state.linkTarget.assign(target.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    } else if (S_ISREG(status.st_mode)) {
        // Nothing but a regular file is read here. Opening a FIFO for reading would wait for a
        // writer, and reading a device would tell nothing about the name.
        state.contents = ReadWholeFile(path);
    }
    return state;
}

// GoogleTest finds this function by its name and argument type and uses it when a comparison of
// states fails. It prints the size instead of the contents, to keep the message short. The stream
// is set back to decimal after the mode, since std::oct stays in force: a plain file with 0644
// shows as mode 100644.
void PrintTo(const NodeState& state, std::ostream* out)
{
    if (!state.present) {
        *out << "(nothing)";
        return;
    }
    *out << "mode " << std::oct << state.mode << std::dec << ", inode " << state.inode;
    if (state.special != 0) {
        *out << ", device " << major(state.special) << "," << minor(state.special);
    }
    if (!state.linkTarget.empty()) {
        *out << ", link to " << state.linkTarget;
    }
    if (S_ISREG(state.mode)) {
        *out << ", " << state.contents.size() << " bytes";
    }
}

// Every entry of a directory with its state, plus the system's own devices that a case
// may reach through a link.
std::map<std::string, NodeState> Snapshot(const ScratchDirectory& directory)
{
    std::map<std::string, NodeState> states;
    for (const std::string& name : directory.Entries()) {
        states[name] = StateOf(directory.File(name));
    }
    // If a file were renamed over /dev/null by way of a link, the link in the test's directory
    // would look untouched; the change of type and inode shows up here.
    for (const char* device : {"/dev/null", "/dev/full"}) {
        states[device] = StateOf(device);
    }
    return states;
}

// Fixtures: each makes one kind of name at `path` and says whether this machine allows it.
using MakeNode = std::function<bool(const std::string& path)>;

MakeNode LinkTo(const std::string& target)
{
    // The target is stored as text and need not exist. The closure holds a copy of it, since it
    // runs long after LinkTo has returned.
    return [target](const std::string& path) { return symlink(target.c_str(), path.c_str()) == 0; };
}

bool MakeFifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0600) == 0;
}

bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address has a small fixed array for the path, and this keeps room for the terminating
    // zero. With a long temporary directory the socket cannot be made, and the caller is told so
    // by false.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        // Closing the descriptor does not remove the name that bind made, so the socket stays in
        // the directory for the tool to find.
        close(fd);
    }
    return bound;
}

// A device node of our own (only root may make one, and only where devices may be opened),
// so that a tool that replaced it would do no harm to the system's.
MakeNode DeviceNode(mode_t type, unsigned int high, unsigned int low)
{
    return [=](const std::string& path) {
        if (mknod(path.c_str(), type | 0666, makedev(high, low)) != 0) {
            return false;
        }
        // On a file system mounted without device access mknod can succeed while opening the node
        // fails, so a character device is tried before the case relies on it. A block device is
        // not opened: its case expects a refusal for its kind.
        if (S_ISCHR(type)) {
            const int fd = open(path.c_str(), O_WRONLY);
            if (fd < 0) {
                return false;
            }
            close(fd);
        }
        return true;
    };
}

// Holds a FIFO open at both ends, so that a writer never waits and what it wrote can be
// read afterwards.
class FifoTap {
public:
    // On Linux, opening a FIFO for both directions succeeds at once without a partner, and the
    // tool then finds a reader. What is written must fit in the FIFO's buffer, as Drain runs after
    // the tool has ended: the cells are 72 * 129 = 9288 bytes, and the default buffer holds 65536.
    explicit FifoTap(const std::string& path) : fd(open(path.c_str(), O_RDWR | O_NONBLOCK)) {}
    ~FifoTap()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    FifoTap(const FifoTap&) = delete;
    FifoTap& operator=(const FifoTap&) = delete;

    // Reads until nothing is left. This descriptor is a writing end too, so end of file is not
    // seen; O_NONBLOCK makes the read on an empty FIFO fail with EAGAIN, which ends the loop. A
    // FIFO that could not be opened gives an empty string.
    std::string Drain()
    {
        std::string got;
        char buffer[4096];
        ssize_t length = 0;
        while (fd >= 0 && (length = read(fd, buffer, sizeof buffer)) > 0) {
            got.append(buffer, static_cast<std::size_t>(length));
        }
        return got;
    }

private:
    int fd;
};


// ---------------------------------------------------------------------------------------
// Outputs

TEST(RenderTool, CellsEqualTheCoreFrame)
{
    struct Case {
        const char* what;
        View view;
    };
    // A case of {} is the 640x480 start view with no keys and one frame. The others differ in
    // where the view starts, in how the keys lead on from there, and in size and frame count, so
    // an error in one of these steps shows under its own name.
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
        // No --out is given, so the check of the entries at the end also shows that a run for
        // cells alone writes no image.
        arguments.insert(arguments.end(), {"--cells", directory.File("cells.txt")});
        const ProgramResult result = Render(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");

        const std::string written = ReadWholeFile(directory.File("cells.txt"));
        // 72 lines of 128 digits and a newline make 9288 bytes. This is an ASSERT because the loop
        // cuts the text by these numbers, and substr throws when it starts past the end.
        ASSERT_EQ(written.size(), 72u * 129u);
        for (int line = 0; line < frameRows; ++line) {
            const std::string text = written.substr(static_cast<std::size_t>(line) * 129, 129);
            EXPECT_EQ(text.back(), '\n') << "line " << line;
            // The first character that is not 0, 1 or 2 must be the newline at index 128, so the
            // 128 before it are valid cells.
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
    // 300.5, 700.25 and 2 have exact binary forms, so each spelling must be read as the same bits:
    // 3.005e2 is 300.5 and 7002.5E-1 is 700.25. The frame can therefore be compared as text with
    // no tolerance.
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
    // `colours` is what the tool is told and `view` what this process draws, so each case must
    // state the same colouring twice: "red" goes with noise off and 0xFFFF0000.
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
        // No argument names an image format; the name ending in .ppm is all that asks for one
        // here, as .png does in the PNG test.
        arguments.insert(arguments.end(), {"--colours", c.colours, "--out", directory.File("view.ppm")});
        const ProgramResult result = Render(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");

        const Ppm ppm = ParsePpm(ReadWholeFile(directory.File("view.ppm")));
        ASSERT_EQ(ppm.problem, "");
        EXPECT_EQ(ppm.width, c.view.width);
        EXPECT_EQ(ppm.height, c.view.height);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print parts of two vectors of up to
        // 640 * 480 * 3 = 921600 numbers on a failure.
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
    // Both images were checked to be whole, and the same size was asked for, so a difference lies
    // in the samples. The view does not move between frames: a tool that began its sequence again
    // for each frame would give two equal images.
    EXPECT_FALSE(one.rgb == two.rgb);
}

TEST(RenderTool, PngIsValidAndHoldsTheCorePixels)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        View view;
    };
    // The first case passes nothing but the output's name, so it also pins down the tool's
    // defaults: they must be the same as those of View. In the second, the arguments and the View
    // spell out one request and must be changed together.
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
        // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and
        // checksum 4. With 33 bytes present the fixed offsets read below are all inside the
        // string.
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // A chunk starts with the length of its data, 13 for IHDR, then its type at offset 12. The
        // data begins at 16 with the width, the height at 20 and the bit depth at 24.
        EXPECT_EQ(BigEndian32(bytes, 8), 13u);
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian32(bytes, 16), static_cast<std::uint32_t>(c.view.width));
        EXPECT_EQ(BigEndian32(bytes, 20), static_cast<std::uint32_t>(c.view.height));
        EXPECT_EQ(static_cast<int>(bytes[24]), 8) << "bit depth";

        png_image image;
        // libpng's simplified reader wants the structure zeroed and its version set before the
        // first call. That call then fills in the image's size, and `message` when it fails.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
        // The format must be set between the two read calls: PNG_IMAGE_SIZE is worked out from it,
        // three bytes a pixel here, and libpng converts the samples to it, whatever layout the
        // file has.
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        // A row stride of 0 stands for rows packed without gaps, which is the layout that Rgb
        // gives. The finishing call also decodes the data and checks it, which the header tests
        // above do not do.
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
    // One Rendered serves both comparisons: the cells and the image of a run must come from the
    // same, second frame. A tool that wrote the cells after the first cast but the image after the
    // last would need separate expectations.
    const Rendered expected = RenderInProcess(view);
    EXPECT_EQ(ReadWholeFile(directory.File("c.txt")), CellsText(expected.cells));
    const Ppm ppm = ParsePpm(ReadWholeFile(directory.File("v.ppm")));
    ASSERT_EQ(ppm.problem, "");
    EXPECT_TRUE(ppm.rgb == Rgb(expected.pixels));
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"c.txt", "v.ppm"}));
}

// Every name under a directory, relative to it, sorted; links are not followed.
std::vector<std::string> AllEntries(const ScratchDirectory& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.Path())) {
        // lexically_relative works on the text of the paths alone. std::filesystem::relative would
        // resolve links and list a link under its target's name.
        names.push_back(entry.path().lexically_relative(directory.Path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RenderTool, ExistingOutputIsReplaced)
{
    // The new contents go where the name leads, and the name stays what it was: a link stays
    // a link, a file keeps its permissions, and nothing else is left behind.
    struct Case {
        const char* what;
        std::function<void(const ScratchDirectory&)> make;
        std::string name;     // given to --cells
        std::string written;  // the file that must hold the cells afterwards
        // The whole tree afterwards, sorted as AllEntries sorts it and with "sub" itself in it, so
        // a temporary file left in either directory makes the lists differ.
        std::vector<std::string> entries;
        mode_t permissions;
    };
    // Returns a function that makes the earlier file when the case runs. "sub" is made first
    // because the name may lie in it, and chmod sets the mode outright, since the mode a file is
    // created with is cut by the umask.
    const auto file = [](const char* name, mode_t permissions) {
        return [=](const ScratchDirectory& directory) {
            std::filesystem::create_directory(directory.Path() / "sub");
            WriteWholeFile(directory.File(name), "old contents");
            chmod(directory.File(name).c_str(), permissions);
        };
    };
    // Runs `then` to make what the link leads to and adds the link afterwards, so calls can be
    // nested. The chain case gives second -> {dir}/link -> sub/c.txt, an absolute link followed by
    // a relative one.
    const auto linked = [](const char* name, std::string target, auto then) {
        return [=](const ScratchDirectory& directory) {
            then(directory);
            // `then` may have made "sub" already; create_directory answers false for a directory
            // that exists and does not throw.
            std::filesystem::create_directory(directory.Path() / "sub");
            symlink(InDirectory({target}, directory.Path().string())[0].c_str(), directory.File(name).c_str());
        };
    };
    const auto nothing = [](const ScratchDirectory&) {};
    // The umask can be read only by setting it, so it is set to 0 and put back at once. The child
    // inherits it, and a new file is expected to have 0666 without its bits: 0644 for a mask of
    // 022.
    const mode_t mask = umask(0);
    umask(mask);
    const Case cases[] = {
        {"a file", file("c.txt", 0644), "c.txt", "c.txt", {"c.txt", "sub"}, 0644},
        {"a private file", file("c.txt", 0600), "c.txt", "c.txt", {"c.txt", "sub"}, 0600},
        {"a link to a file", linked("link", "sub/c.txt", file("sub/c.txt", 0640)), "link", "sub/c.txt",
         {"link", "sub", "sub/c.txt"}, 0640},
        {"a chain of links", linked("second", "{dir}/link", linked("link", "sub/c.txt", file("sub/c.txt", 0644))),
         "second", "sub/c.txt", {"link", "second", "sub", "sub/c.txt"}, 0644},
        {"a link to nothing yet", linked("link", "sub/new.txt", nothing), "link", "sub/new.txt",
         {"link", "sub", "sub/new.txt"}, static_cast<mode_t>(0666 & ~mask)},
    };
    const std::string cells = CellsText(RenderInProcess({}).cells);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        c.make(directory);
        std::map<std::string, NodeState> links;
        for (const std::string& name : AllEntries(directory)) {
            if (std::filesystem::is_symlink(directory.Path() / name)) {
                // The state holds the inode and the target's text, so a link that was removed and
                // made again with the same target would still be found out.
                links[name] = StateOf(directory.File(name));
            }
        }
        const ProgramResult result = Render({"--cells", directory.File(c.name)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(ReadWholeFile(directory.File(c.written)), cells);
        // 07777 drops the file type and keeps the permissions together with the set-user,
        // set-group and sticky bits.
        EXPECT_EQ(StateOf(directory.File(c.written)).mode & 07777, c.permissions);
        for (const auto& [name, state] : links) {
            EXPECT_EQ(StateOf(directory.File(name)), state) << name << " is no longer the same link";
        }
        EXPECT_EQ(AllEntries(directory), c.entries);
    }
}

TEST(RenderTool, NonRegularOutputsAreNeverReplaced)
{
    // Each case makes one name, "{dir}/target", and asks for an output there. A device or a
    // FIFO is written in place, as a shell redirection writes it; anything else is refused.
    // Either way every name stays what it was, the system's devices included, and nothing is
    // left behind. Device nodes are made in the test's directory, where the system lets us.
    struct Case {
        const char* what;
        MakeNode make;
        std::vector<std::string> arguments;
        int exitCode;
        std::string named;  // for a refusal: text the message must hold besides the name
        bool fifoGetsCells = false;
    };
    const std::vector<std::string> cellsThere = {"--cells", "{dir}/target"};
    const std::vector<std::string> imageThere = {"--size", "320x240", "--out", "{dir}/target"};
    // On Linux character device 1,3 behaves as /dev/null and 1,7 as /dev/full. With exit code 0
    // `named` is not looked at, so it is left empty there.
    const Case cases[] = {
        {"a link to /dev/null, cells", LinkTo("/dev/null"), cellsThere, 0, ""},
        {"a link to /dev/null, image", LinkTo("/dev/null"), imageThere, 0, ""},
        {"a link to /dev/full, cells", LinkTo("/dev/full"), cellsThere, 2, "No space left on device"},
        {"a link to /dev/full, image", LinkTo("/dev/full"), imageThere, 2, "No space left on device"},
        {"a FIFO", MakeFifo, cellsThere, 0, "", true},
        {"a link to a FIFO",
         [](const std::string& path) { return MakeFifo(path + "-fifo") && symlink("target-fifo", path.c_str()) == 0; },
         cellsThere, 0, "", true},
        {"a socket", MakeSocket, cellsThere, 2, "not a regular file"},
        {"a null device of our own", DeviceNode(S_IFCHR, 1, 3), cellsThere, 0, ""},
        {"a full device of our own", DeviceNode(S_IFCHR, 1, 7), imageThere, 2, "No space left on device"},
        {"a block device of our own", DeviceNode(S_IFBLK, 7, 255), cellsThere, 2, "not a regular file"},
        {"a directory", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }, imageThere, 2,
         "Is a directory"},
    };
    const std::string cells = CellsText(RenderInProcess({}).cells);
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        const std::string target = directory.File("target");
        // Making a device node needs privileges that a test run may lack. Such a case is left out
        // with a note, and the count after the loop sees to it that enough cases remain.
        if (!c.make(target)) {
            std::cout << "[ NOTE     ] not made on this machine: " << c.what << "\n";
            continue;
        }
        ++made;
        // The FIFO needs a reader before the tool starts, or the run would fail at once. Its name
        // is "target" in one case and "target-fifo" in the other, so it is found by type; StateOf
        // does not follow links, so the link to it is not taken for it.
        std::unique_ptr<FifoTap> tap;
        for (const std::string& name : directory.Entries()) {
            if (S_ISFIFO(StateOf(directory.File(name)).mode)) {
                tap = std::make_unique<FifoTap>(directory.File(name));
            }
        }
        const auto before = Snapshot(directory);
        const std::vector<std::string> arguments = InDirectory(c.arguments, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-render", arguments));

        const ProgramResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(result.err, "");
        } else {
            // The first newline must be the last character, which makes the message exactly one
            // line with its line end.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
            EXPECT_NE(result.err.find(target), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        }
        // The maps are equal only when the same names exist with the same states, so this covers
        // replaced nodes, changed links and files left behind in one comparison.
        EXPECT_EQ(Snapshot(directory), before);
        if (c.fifoGetsCells) {
            ASSERT_TRUE(tap != nullptr);
            EXPECT_TRUE(tap->Drain() == cells) << "the FIFO did not get the cells";
        }
    }
    // The three device nodes need root, so eight of the eleven cases are left to an ordinary user.
    // Fewer than six means that the directory or the machine is unfit, and a pass would say
    // little.
    EXPECT_GE(made, 6) << "too few kinds of name could be made to tell anything";
}

TEST(RenderTool, OneFileNamedTwiceIsRefused)
{
    // However the two names are spelt, one file is never both the cells and the image. The
    // tool runs in the test's directory; each case makes what its names need.
    struct Case {
        const char* what;
        std::function<void(const ScratchDirectory&)> make;
        std::string cells;
        std::string out;
    };
    const auto earlier = [](const ScratchDirectory& directory) { WriteWholeFile(directory.File("a"), "earlier"); };
    const auto sub = [](const ScratchDirectory& directory) { std::filesystem::create_directory(directory.Path() / "sub"); };
    const auto nothing = [](const ScratchDirectory&) {};
    // The names are relative unless they hold "{dir}", and the run gets the test's directory as
    // its working directory. The cases with `nothing` name a file that does not exist yet, so
    // there is no inode to compare and the names themselves have to be resolved.
    const Case cases[] = {
        {"one name twice", nothing, "a", "a"},
        {"a ./ spelling", nothing, "a", "./a"},
        {"an absolute spelling", nothing, "a", "{dir}/a"},
        {"a doubled slash", nothing, "{dir}//a", "a"},
        {"through ..", sub, "sub/../a", "a"},
        {"a linked directory",
         [&sub](const ScratchDirectory& directory) {
             sub(directory);
             symlink("sub", directory.File("linked").c_str());
         },
         "sub/a", "linked/a"},
        {"an existing file, ./ spelling", earlier, "./a", "a"},
        {"an existing file, absolute spelling", earlier, "a", "{dir}/a"},
        {"a link to the file",
         [&earlier](const ScratchDirectory& directory) {
             earlier(directory);
             symlink("a", directory.File("link").c_str());
         },
         "link", "a"},
        {"a hard link",
         [&earlier](const ScratchDirectory& directory) {
             earlier(directory);
             // Neither name is a link here and the texts have nothing in common; that both lead to
             // one inode is the only thing that shows them to be one file.
             link(directory.File("a").c_str(), directory.File("hard").c_str());
         },
         "a", "hard"},
        {"a link to nothing yet and its target",
         [](const ScratchDirectory& directory) { symlink("a", directory.File("link").c_str()); }, "a", "link"},
        {"a FIFO and a link to it",
         [](const ScratchDirectory& directory) {
             // Nothing reads from this FIFO, so the expected message also fixes an order: the two
             // names are compared before the lack of a reader is reported.
             MakeFifo(directory.File("a"));
             symlink("a", directory.File("link").c_str());
         },
         "link", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        c.make(directory);
        const auto before = Snapshot(directory);
        const std::vector<std::string> arguments =
            InDirectory({"--cells", c.cells, "--out", c.out}, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-render", arguments));
        const ProgramResult result = Render(arguments, RunIn(directory.Path().string()));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "raycast-render: --cells and --out name the same file\n");
        // "earlier" must still be in the file, and where neither name existed, neither may exist
        // now: the refusal comes before an output is touched.
        EXPECT_EQ(Snapshot(directory), before);
    }
}

TEST(RenderTool, LongValidNamesAreWritten)
{
    // Up to the longest name a directory can hold, whatever the tool writes on the way.
    const long longest = pathconf(ScratchDirectory().Path().c_str(), _PC_NAME_MAX);
    // The lengths below go up to 255, so the file system must allow that much. A failed pathconf
    // gives -1 and stops the test here too.
    ASSERT_GE(longest, 255);
    // A temporary name made by lengthening the output's own would pass the limit within this
    // range: 15 more characters are too many from 241 on, since 241 + 15 = 256. A single character
    // more is too many at 255.
    for (const std::size_t length : {241, 250, 254, 255}) {
        for (const char* option : {"--cells", "--out"}) {
            SCOPED_TRACE(std::string(option) + ", a name of " + std::to_string(length));
            ScratchDirectory directory;
            // Four characters are kept for ".ppm": 251 times n and the ending make 255. The cells
            // get the same name, which shows that the ending has no say in what --cells writes.
            const std::string name = std::string(length - 4, 'n') + ".ppm";
            const ProgramResult result = Render({"--size", "320x240", option, directory.File(name)});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(directory.Entries(), std::vector<std::string>{name});
            if (std::string(option) == "--cells") {
                EXPECT_EQ(ReadWholeFile(directory.File(name)), CellsText(RenderInProcess({.width = 320, .height = 240}).cells));
            } else {
                EXPECT_EQ(ParsePpm(ReadWholeFile(directory.File(name))).problem, "");
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Interrupted runs, FIFOs without a reader, owners, and runs at the same time

// Every name under a directory with its state, links not followed.
std::map<std::string, NodeState> TreeSnapshot(const ScratchDirectory& directory)
{
    std::map<std::string, NodeState> states;
    for (const std::string& name : AllEntries(directory)) {
        // Unlike Snapshot, this goes into subdirectories and leaves the system's devices out. The
        // names are relative to the directory, such as "sub/c.txt".
        states[name] = StateOf(directory.File(name));
    }
    return states;
}

// The run's own temporary files, wherever they are under the directory.
std::vector<std::string> Temporaries(const ScratchDirectory& directory)
{
    std::vector<std::string> found;
    for (const std::string& name : AllEntries(directory)) {
        // rfind with position 0 can match at the start alone, so this asks whether the last part
        // of the path begins with ".raycast-". The tests count staged files by this prefix, so it
        // has to agree with the names the tool gives them.
        if (std::filesystem::path(name).filename().string().rfind(".raycast-", 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// Polls `condition` every few milliseconds until it holds or `seconds` pass.
bool Within(double seconds, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tried before the clock is looked at, so it is evaluated at least once, even
    // for 0 seconds. The steady clock keeps the wait right when the system's time is changed.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A FIFO opened for reading that is never read: a writer fills it and then waits.
class SilentReader {
public:
    // With O_NONBLOCK the open for reading returns without waiting for a writer. O_CLOEXEC keeps
    // the descriptor from the child: a run that had inherited it would be a reader of its own
    // FIFO, and Close would no longer break the pipe.
    explicit SilentReader(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~SilentReader()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    SilentReader(const SilentReader&) = delete;
    SilentReader& operator=(const SilentReader&) = delete;

    bool Open() const { return fd >= 0; }
    void Close()
    {
        close(fd);
        // Marks the descriptor as closed, so that the destructor does not close a number that may
        // have been given to something else by then.
        fd = -1;
    }
    // Asks how many bytes lie in the FIFO without taking any out, so the writer stays blocked.
    // More than 0 means that the tool has begun to write there; -1 means that the question failed.
    int Waiting() const
    {
        int bytes = 0;
        return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
    }

private:
    int fd;
};

// Holds an exclusive lock on a directory, as a run holds it while it renames its files.
class DirectoryLock {
public:
    // An flock lock belongs to the open file, not to the process. A child that inherited the
    // descriptor would keep the lock alive after Release, hence O_CLOEXEC.
    explicit DirectoryLock(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // LOCK_NB makes this fail at once, instead of waiting, when something else holds the lock.
        // `locked` records the outcome of this attempt, and Release does not change it.
        locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~DirectoryLock() { Release(); }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool Locked() const { return locked; }
    void Release()
    {
        if (fd >= 0) {
            // Closing the last descriptor of the open file gives the lock up. Setting `fd` to -1
            // lets the destructor call Release again after a test has done so.
            close(fd);
            fd = -1;
        }
    }

private:
    int fd;
    bool locked = false;
};

std::string SignalName(int signal)
{
    // Gives "INT" for SIGINT and null for a signal without an abbreviation, as real-time signals
    // are; those are shown by number.
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

TEST(RenderTool, SignalsRemoveTheStagedFiles)
{
    // The image goes to a FIFO that is opened but never read, so the run stops while
    // writing it, with the cells and the map already staged beside their final names. A
    // signal then ends it: by that signal, with every name as it was before the run and no
    // temporary file left, wherever the staged files were.
    struct Kind {
        const char* what;
        std::function<void(const ScratchDirectory&)> make;
    };
    const Kind kinds[] = {
        {"new files", [](const ScratchDirectory&) {}},
        {"files that existed",
         [](const ScratchDirectory& directory) {
             WriteWholeFile(directory.File("c.txt"), "earlier cells");
             WriteWholeFile(directory.File("m.png"), "earlier map");
         }},
        {"links into another directory",
         [](const ScratchDirectory& directory) {
             // The cells link leads to a file that exists, the map link to one that does not yet.
             // Staged files may lie in "sub" here, which is why Temporaries and TreeSnapshot look
             // through the whole tree.
             std::filesystem::create_directory(directory.Path() / "sub");
             WriteWholeFile(directory.File("sub/c.txt"), "earlier cells");
             symlink("sub/c.txt", directory.File("c.txt").c_str());
             symlink("sub/m.png", directory.File("m.png").c_str());
         }},
    };
    // Each of these ends a process by default, and a real-time signal is among them. SIGKILL has
    // no place here, as a process gets no chance to remove its files on it.
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGRTMIN + 3};
    const std::vector<std::string> arguments = {"--cells", "{dir}/c.txt", "--map", "{dir}/m.png",
                                                "--out", "{dir}/pipe"};
    for (const Kind& kind : kinds) {
        for (const int signal : signals) {
            SCOPED_TRACE(std::string(kind.what) + ", " + SignalName(signal));
            ScratchDirectory directory;
            kind.make(directory);
            ASSERT_TRUE(MakeFifo(directory.File("pipe")));
            // Must be open before the run starts, since a FIFO without a reader is refused at
            // once. The snapshot follows the FIFO's creation, so the FIFO is part of the state
            // that has to come back.
            const SilentReader reader(directory.File("pipe"));
            ASSERT_TRUE(reader.Open());
            const auto before = TreeSnapshot(directory);

            // Neither size nor colours are given, so the image is 640x480 of noise. It has to be
            // larger than the FIFO's buffer, or the run would finish instead of waiting to be
            // interrupted.
            RunningProgram run(renderTool, InDirectory(arguments, directory.Path().string()));
            // The regular files are staged before the FIFO gets its first byte.
            ASSERT_TRUE(Within(30.0, [&] { return reader.Waiting() > 0 || run.EndsWithin(0.0); }))
                << "the image never reached the FIFO";
            // The wait above also ends when the run ends, so that an early failure is not sat out
            // for 30 seconds. This tells the two apart and shows the run's message.
            ASSERT_FALSE(run.EndsWithin(0.0)) << run.Finish().err;
            // The image has no temporary file of its own, as a FIFO is written in place: two is
            // the cells and the map.
            EXPECT_EQ(Temporaries(directory).size(), 2u) << "the cells and the map are staged";

            ASSERT_EQ(kill(run.Id(), signal), 0);
            const ProgramResult result = run.Finish(30.0);
            // `signal` is set only when the child was ended by a signal. A run that cleaned up and
            // then left through a normal exit would show 0 here, and its status in the text.
            EXPECT_EQ(result.signal, signal) << "exit " << result.exitCode << ": " << result.err;
            EXPECT_EQ(Temporaries(directory), std::vector<std::string>{});
            // Inodes are compared as well, so earlier files that were moved away and written anew
            // would not pass for untouched ones.
            EXPECT_EQ(TreeSnapshot(directory), before);
        }
    }
}

TEST(RenderTool, SignalIgnoredFromTheStartStaysIgnored)
{
    // Started as nohup starts it, the run does not end on a hang-up; the next signal that is
    // not ignored still takes its staged files with it.
    ScratchDirectory directory;
    ASSERT_TRUE(MakeFifo(directory.File("pipe")));
    const SilentReader reader(directory.File("pipe"));
    ASSERT_TRUE(reader.Open());
    const auto before = TreeSnapshot(directory);
    RunSettings settings;
    settings.ignoredSignals = {SIGHUP};
    RunningProgram run(renderTool, {"--cells", directory.File("c.txt"), "--out", directory.File("pipe")}, settings);
    // Once the FIFO holds bytes the run is past its start, so the hang-up meets whatever signal
    // handling it has set up.
    ASSERT_TRUE(Within(30.0, [&] { return reader.Waiting() > 0 || run.EndsWithin(0.0); }));
    ASSERT_EQ(kill(run.Id(), SIGHUP), 0);
    // The wait has to run its full 0.3 seconds to pass: a run that died of the hang-up would be
    // seen as ended within it.
    EXPECT_FALSE(run.EndsWithin(0.3)) << run.Finish().err;
    // The cells are still staged, so the ignored signal has not set off the removal either.
    EXPECT_EQ(Temporaries(directory).size(), 1u);
    ASSERT_EQ(kill(run.Id(), SIGTERM), 0);
    const ProgramResult result = run.Finish(30.0);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(TreeSnapshot(directory), before);
}

TEST(RenderTool, ReaderThatGoesAwayFailsTheRun)
{
    // The FIFO's reader goes away while the image is being written to it: a failed write
    // like any other, and what was staged goes.
    ScratchDirectory directory;
    WriteWholeFile(directory.File("c.txt"), "earlier cells");
    ASSERT_TRUE(MakeFifo(directory.File("pipe")));
    SilentReader reader(directory.File("pipe"));
    ASSERT_TRUE(reader.Open());
    const auto before = TreeSnapshot(directory);
    RunningProgram run(renderTool, {"--cells", directory.File("c.txt"), "--out", directory.File("pipe")});
    // Bytes in the FIFO show that the run has opened it and is writing. Closing the reader earlier
    // would test the refusal of a FIFO without a reader instead.
    ASSERT_TRUE(Within(30.0, [&] { return reader.Waiting() > 0 || run.EndsWithin(0.0); }));
    reader.Close();
    const ProgramResult result = run.Finish(30.0);
    // Writing to a pipe without readers raises SIGPIPE, and RunningProgram starts the child with
    // that signal at its default, which ends a process. An exit status of 2 therefore shows that
    // the tool dealt with it and got the error from the write.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "raycast-render: cannot write " + directory.File("pipe") + ": Broken pipe\n");
    EXPECT_EQ(TreeSnapshot(directory), before);
}

TEST(RenderTool, FifoThatNothingReadsFailsAtOnce)
{
    // Whichever output it is, a FIFO without a reader fails the run at once, in one line
    // and with the status of any other output that cannot be written, and before anything
    // else is written: the other outputs stay as they were and no temporary file is left.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string fifo;  // the name the message gives
    };
    // The FIFO takes the place of each output in turn, so the result cannot depend on which one is
    // opened first. With a link, the message must give the name that was asked for, not the FIFO
    // behind it.
    const Case cases[] = {
        {"the cells", {"--cells", "{dir}/pipe", "--out", "{dir}/v.png", "--map", "{dir}/m.png"}, "{dir}/pipe"},
        {"the image", {"--cells", "{dir}/c.txt", "--out", "{dir}/pipe", "--map", "{dir}/m.png"}, "{dir}/pipe"},
        {"the map", {"--cells", "{dir}/c.txt", "--out", "{dir}/v.png", "--map", "{dir}/pipe"}, "{dir}/pipe"},
        {"a link to the FIFO", {"--out", "{dir}/v.png", "--cells", "{dir}/link"}, "{dir}/link"},
        {"the whole program's image", {"--program", "--cells", "{dir}/c.txt", "--out", "{dir}/pipe"}, "{dir}/pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        ASSERT_TRUE(MakeFifo(directory.File("pipe")));
        // The link and the earlier cells are made for every case, also where the arguments do not
        // name them; they are then simply part of the state that must not change.
        symlink("pipe", directory.File("link").c_str());
        WriteWholeFile(directory.File("c.txt"), "earlier cells");
        const auto before = TreeSnapshot(directory);
        const std::vector<std::string> arguments = InDirectory(c.arguments, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-render", arguments));

        RunningProgram run(renderTool, arguments);
        // Noted before Finish(0.0), which kills a run that is still waiting for a reader. For a
        // run that has ended, Finish only collects the result.
        const bool ended = run.EndsWithin(20.0);
        const ProgramResult result = run.Finish(0.0);
        ASSERT_TRUE(ended) << "still waiting for a reader";
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "raycast-render: cannot write " + InDirectory({c.fifo}, directory.Path().string())[0] +
                                  ": nothing is reading from this FIFO\n");
        EXPECT_EQ(TreeSnapshot(directory), before);
    }
}

TEST(RenderTool, ReplacedFileKeepsItsOwnerGroupAndMode)
{
    // Run by root, a file of someone else's stays theirs, with its permissions, the
    // set-group bit included.
    if (geteuid() != 0) {
        // Changing a file's owner needs root, so for another user the test is reported as skipped,
        // not as passed.
        GTEST_SKIP() << "only root can make files of other users";
    }
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"nobody's, private to its group", 65534, 65534, 0640},
        {"another user's, read by all", 1, 1, 0604},
        {"another user's in root's group", 2, 0, 0660},
        {"set-group, nobody's", 65534, 65534, 02664},
    };
    const std::string cells = CellsText(RenderInProcess({}).cells);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        const std::string path = directory.File("c.txt");
        WriteWholeFile(path, "earlier cells");
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        // chmod comes after chown because a change of owner or group may clear the set-user and
        // set-group bits.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const ProgramResult result = Render({"--cells", path});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        // The mask keeps the bit above the nine permission bits, so 02664 is compared whole and a
        // lost set-group bit is noticed.
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadWholeFile(path), cells);
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"c.txt"});
    }
}

TEST(RenderTool, WhatAUserMayNotReplaceIsLeftAlone)
{
    // Run as nobody. A file of someone else's that anyone may write could be replaced, as
    // the directory lets anyone make files, but the new file could not have the earlier
    // one's owner or group: the run refuses. So it does for a file that may not be written,
    // and in a directory that may not be written. Each refusal is one line, and everything
    // stays as it was, owners included.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can run the tool as another user";
    }
    // The supplementary groups have to go as well: root's groups would stay with the process
    // otherwise and could open files that nobody may not.
    const std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> probe = asNobody;
    // Asks, as nobody, whether the tool can be executed at all. In a build directory closed to
    // others the cases below would fail for a reason that has nothing to do with them.
    probe.insert(probe.end(), {"test", "-x", renderTool});
    if (RunProgram("setpriv", probe).exitCode != 0) {
        GTEST_SKIP() << "setpriv is missing, or nobody cannot run " << renderTool;
    }
    struct Case {
        const char* what;
        bool exists;
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t directoryMode;  // the directory is nobody's
        std::string reason;
    };
    // The message ends with the numeric owner and group of the earlier file, "1:1" or "65534:0".
    // In the second of these cases the owner is nobody already, and the group alone stands in the
    // way.
    const std::string owners = ": the new file cannot be given the owner and group of the one it would replace (";
    const Case cases[] = {
        {"another user's file", true, 1, 1, 0666, 0777, owners + "1:1): Operation not permitted"},
        {"nobody's file in root's group", true, 65534, 0, 0666, 0777, owners + "65534:0): Operation not permitted"},
        {"nobody's read-only file", true, 65534, 65534, 0444, 0755, ": Permission denied"},
        {"nobody's file in a read-only directory", true, 65534, 65534, 0644, 0555, ": Permission denied"},
        {"a new file in a read-only directory", false, 0, 0, 0, 0555, ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        const std::string directory = scratch.File("d");
        ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
        // mkdtemp makes the scratch directory with 0700 for root, and nobody could not reach "d"
        // through it. It is opened for passing through but not for writing, so only "d" decides
        // what the run may do.
        ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
        const std::string path = directory + "/c.txt";
        if (c.exists) {
            WriteWholeFile(path, "earlier cells");
            ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
        // The directory gets its final owner and mode after the file has been put in it. With 0555
        // the run can look the file up but cannot create anything beside it.
        ASSERT_EQ(chmod(directory.c_str(), c.directoryMode), 0);
        const auto before = TreeSnapshot(scratch);
        std::vector<std::string> arguments = asNobody;
        arguments.insert(arguments.end(), {renderTool, "--cells", path});
        const ProgramResult result = RunProgram("setpriv", arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "raycast-render: cannot write " + path + c.reason + "\n");
        EXPECT_EQ(TreeSnapshot(scratch), before);
        if (c.exists) {
            // The snapshot does not record owners, so they are checked here separately.
            struct stat status;
            ASSERT_EQ(stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, c.owner);
            EXPECT_EQ(status.st_gid, c.group);
        }
    }
}

TEST(RenderTool, FileSizeLimitFailsTheWrite)
{
    // A file that grows past the process's limit fails its write, as a full disk would,
    // rather than ending the process with its temporary file left behind.
    ScratchDirectory directory;
    WriteWholeFile(directory.File("v.ppm"), "earlier image");
    const auto before = TreeSnapshot(directory);
    if (RunProgram("prlimit", {"--fsize=100000", "true"}).exitCode != 0) {
        GTEST_SKIP() << "prlimit is missing";
    }
    // 640 * 480 * 3 = 921600 sample bytes go past the limit of 100000 while the cells, 9288 bytes,
    // stay below it, so the image is the output that fails. prlimit runs the tool in its own
    // process, so the status and signal seen are the tool's.
    const ProgramResult result = RunProgram("prlimit", {"--fsize=100000", renderTool, "--cells", directory.File("c.txt"),
                                                        "--out", directory.File("v.ppm")});
    // Growing past the limit raises SIGXFSZ, which ends a process by default, and the child starts
    // with default actions. A signal of 0 shows that the tool gets the failed write instead.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "raycast-render: cannot write " + directory.File("v.ppm") + ": File too large\n");
    EXPECT_EQ(TreeSnapshot(directory), before);
}

TEST(RenderTool, RenamesWaitForTheDirectoryLock)
{
    // While another holds the lock of the outputs' directory, a run stages its files and
    // waits; it renames them once the lock is free. A signal while it waits still removes
    // what it staged.
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "interrupted while waiting" : "the lock is released");
        ScratchDirectory directory;
        WriteWholeFile(directory.File("c.txt"), "earlier cells");
        WriteWholeFile(directory.File("v.ppm"), "earlier image");
        const auto before = TreeSnapshot(directory);
        // Taken before the run starts, so the run cannot get to its renames first.
        DirectoryLock lock(directory.Path().string());
        ASSERT_TRUE(lock.Locked());

        RunningProgram run(renderTool, {"--size", "320x240", "--cells", directory.File("c.txt"), "--out",
                                        directory.File("v.ppm")});
        // Two temporary files mean that both outputs have been staged, or at least begun. An early
        // end of the run stops the wait too, and the next check reports it.
        ASSERT_TRUE(Within(30.0, [&] { return Temporaries(directory).size() == 2 || run.EndsWithin(0.0); }));
        // Staged; the renames must not happen while the lock is held.
        EXPECT_FALSE(run.EndsWithin(0.5)) << run.Finish().err;
        // The final names still hold the earlier contents, so staging has not touched them.
        EXPECT_EQ(ReadWholeFile(directory.File("c.txt")), "earlier cells");
        EXPECT_EQ(ReadWholeFile(directory.File("v.ppm")), "earlier image");

        if (interrupted) {
            kill(run.Id(), SIGTERM);
            const ProgramResult result = run.Finish(30.0);
            EXPECT_EQ(result.signal, SIGTERM) << result.err;
            EXPECT_EQ(TreeSnapshot(directory), before);
            // The lock is still held at this point; its destructor frees it at the end of this
            // round.
            continue;
        }
        lock.Release();
        const ProgramResult result = run.Finish(30.0);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadWholeFile(directory.File("c.txt")),
                  CellsText(RenderInProcess({.width = 320, .height = 240}).cells));
        EXPECT_EQ(ParsePpm(ReadWholeFile(directory.File("v.ppm"))).problem, "");
        // The lock is on the directory itself, so no lock file may appear beside the two outputs
        // either.
        EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"c.txt", "v.ppm"}));
    }
}

TEST(RenderTool, LockHeldForeverFailsTheRun)
{
    // A lock that is never released (no run holds one for longer than its renames) fails
    // the run after a while, in one line, leaving everything as it was.
    ScratchDirectory directory;
    WriteWholeFile(directory.File("c.txt"), "earlier cells");
    const auto before = TreeSnapshot(directory);
    DirectoryLock lock(directory.Path().string());
    ASSERT_TRUE(lock.Locked());
    // The run gives up after 10 seconds by its own message, well inside the 120 that Finish allows
    // by default; this test therefore takes at least that long.
    const ProgramResult result =
        RunProgram(renderTool, {"--cells", directory.File("c.txt"), "--out", directory.File("v.ppm")});
    EXPECT_EQ(result.exitCode, 2);
    // Two outputs share the locked directory, and the message names just one of them, the cells.
    EXPECT_EQ(result.err, "raycast-render: cannot write " + directory.File("c.txt") +
                              ": another process has held the lock on its directory for 10 seconds\n");
    EXPECT_EQ(TreeSnapshot(directory), before);
}

TEST(RenderTool, RunsAtTheSameTimeLeaveTheFilesOfOne)
{
    // Runs of different views write the same two files at once, round after round: after
    // each round the cells and the image are those of one and the same run.
    constexpr int runs = 8;
    constexpr int rounds = 12;
    std::vector<std::string> cells;
    std::vector<std::vector<std::uint8_t>> images;
    // Run 0 gets the keys "U", run 3 gets "LLLU": every run steps forward on another heading. The
    // cells of the runs must differ from one another, because they are used below to tell which
    // run's files were left.
    for (int run = 0; run < runs; ++run) {
        const Rendered expected =
            RenderInProcess({.width = 320, .height = 240, .noise = false, .solidColour = 0xFF00FF00u,
                             .keys = std::string(static_cast<std::size_t>(run), 'L') + "U"});
        cells.push_back(CellsText(expected.cells));
        images.push_back(Rgb(expected.pixels));
    }
    // Made once for all rounds: the first round creates the two files, and the later ones replace
    // what the round before left.
    ScratchDirectory directory;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // All the runs of a round are started before the first is waited for, so that they
        // overlap. If one of them fails the assertion below, the destructors kill those still
        // running.
        std::vector<std::unique_ptr<RunningProgram>> running;
        for (int run = 0; run < runs; ++run) {
            const std::vector<std::string> arguments = {
                "--size", "320x240", "--colours", "green", "--keys", std::string(static_cast<std::size_t>(run), 'L') + "U",
                "--cells", directory.File("shared.txt"), "--out", directory.File("shared.ppm")};
            running.push_back(std::make_unique<RunningProgram>(renderTool, arguments));
        }
        for (auto& run : running) {
            const ProgramResult result = run->Finish(60.0);
            ASSERT_EQ(result.exitCode, 0) << result.err;
        }
        const auto which = std::find(cells.begin(), cells.end(), ReadWholeFile(directory.File("shared.txt")));
        // Must hold before `which` is used: its distance from the start is the run's number and
        // picks the image to compare with. With `which` at the end, the index would lie outside
        // `images`.
        ASSERT_NE(which, cells.end()) << "the cells are no run's";
        const Ppm image = ParsePpm(ReadWholeFile(directory.File("shared.ppm")));
        ASSERT_EQ(image.problem, "");
        // Cells of run 3 with an image of run 5 would both be valid files; only this comparison
        // finds such a mixture.
        EXPECT_TRUE(image.rgb == images[static_cast<std::size_t>(which - cells.begin())])
            << "the image is not from the run the cells are from";
        EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"shared.ppm", "shared.txt"}));
    }
}

// ---------------------------------------------------------------------------------------
// Usage and bad arguments

TEST(RenderTool, HelpPrintsTheUsage)
{
    // The second list puts --help behind another option, and neither names an output, so asking
    // for help must work without one.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--size", "320x240", "--help"}}) {
        const ProgramResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        // rfind from position 0 asks whether the text starts with the usage line. The usage
        // belongs on stdout, with nothing on stderr.
        EXPECT_EQ(result.out.rfind("usage: raycast-render", 0), 0u) << result.out;
        for (const char* option : {"--size", "--colours", "--pose", "--keys", "--frames", "--cells", "--out"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
    }
}

TEST(RenderTool, UsageAndRefusalNameEveryColouringOfTheTable)
{
    // The usage takes the names from the colour table, as the parser does.
    std::string listed = "--colours ";
    // For two entries named a and b this gives "--colours a|b]", the bracket closing the optional
    // argument in the usage. The last entry is known by its address, so the loop must go by
    // reference; a copy would never match.
    for (const colourings::Colouring& colouring : colourings::table) {
        listed += std::string(colouring.name) + (&colouring == std::end(colourings::table) - 1 ? "]" : "|");
    }
    const ProgramResult help = Render({"--help"});
    EXPECT_NE(help.out.find(listed), std::string::npos) << listed << " in:\n" << help.out;

    const ProgramResult refused = Render({"--colours", "purple"});
    EXPECT_EQ(refused.exitCode, 2);
    // Here the names are written out, unlike above, so a colouring added to the table needs this
    // text changed as well.
    EXPECT_NE(refused.err.find("unknown colouring 'purple': use noise, red, green or blue"), std::string::npos)
        << refused.err;
}

TEST(RenderTool, UsageThatCannotBeWrittenFails)
{
    // A usage that did not arrive is a failure, said in one line on stderr.
    struct Case {
        const char* what;
        RunSettings settings;
        std::string named;
    };
    // Opening /dev/full works and writing to it fails, while the closed descriptor fails for
    // having nothing behind it. Output may sit in a buffer until it is flushed, so the tool has to
    // check that too before it reports success.
    const Case cases[] = {
        {"a full disk", StandardOutputTo("/dev/full"), "No space left on device"},
        {"no stdout at all", StandardOutputClosed(), "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        for (const char* help : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + help);
            const ProgramResult result = Render({help}, c.settings);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.err, "raycast-render: cannot write the usage: " + c.named + "\n");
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
        // The valid output goes in front of the case's own arguments. A case that adds another
        // --out through `with` thereby gives the option twice, and one that ends in a bare
        // "--size" really leaves it without a value.
        arguments.insert(arguments.begin(), out.begin(), out.end());
        return arguments;
    };
    // `named` is a part of the message, not the whole. Quotes are included where the bare text
    // would be too easy to find: '0' would match many messages without them.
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
        {{"--out", "{dir}/" + std::string(252, 'n') + ".png"}, "File name too long"},
        {with({"--cells", ""}), "--cells"},
        {{"--cells", "{dir}/c.txt", "--out", ""}, "--out"},
        // What the arguments hold is shown, never acted on: control characters and bytes
        // that are not UTF-8 are escaped, and so is a backslash, so it cannot pass for one.
        {with({"--colours", "red\nx"}), "'red\\nx'"},
        {with({"--colours", "\x1b[31mred"}), "'\\x1b[31mred'"},
        {with({"--size", "640x480\r"}), "'640x480\\r'"},
        {with({"--pose", "1,2,\t3"}), "'1,2,\\t3'"},
        {with({"--keys", "U\x7f"}), "'\\x7f'"},
        {with({"--frames", "1\x07"}), "'1\\x07'"},
        {with({"--colours", "\x9b" "31m"}), "'\\x9b31m'"},
        {with({"--colours", "\xc2\x9b" "31m"}), "'\\xc2\\x9b31m'"},
        {with({"--colours", "a\\nb"}), "'a\\\\nb'"},
        {with({"--colours", "r\xc3\xb6" "d"}), "'r\xc3\xb6" "d'"},
        {{"--out", "/nonexistent/\n/x.png"}, "/nonexistent/\\n/x.png"},
        // Each option once: a second one would silently win, and leave a name unwritten.
        {with({"--out", "{dir}/b.png"}), "--out is given twice"},
        {with({"--cells", "{dir}/a.txt", "--cells", "{dir}/b.txt"}), "--cells is given twice"},
        {with({"--map", "{dir}/a.png", "--map", "{dir}/b.png"}), "--map is given twice"},
        {with({"--size", "320x240", "--size", "640x480"}), "--size is given twice"},
        {with({"--size", "640x480", "--size", "640x480"}), "--size is given twice"},
        {with({"--colours", "red", "--colours", "blue"}), "--colours is given twice"},
        {with({"--pose", "1,2,3", "--pose", "4,5,6"}), "--pose is given twice"},
        {with({"--keys", "U", "--keys", "D"}), "--keys is given twice"},
        {with({"--frames", "2", "--frames", "3"}), "--frames is given twice"},
        {with({"--map", "{dir}/m.png", "--map-scale", "4", "--map-scale", "8"}), "--map-scale is given twice"},
        {with({"--program", "--program"}), "--program is given twice"},
    };
    for (const Case& c : cases) {
        ScratchDirectory directory;
        // Expanded for each case, as every case has a fresh directory; names under /nonexistent
        // hold no "{dir}" and stay as they are.
        const std::vector<std::string> arguments = InDirectory(c.arguments, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-render", arguments));
        const ProgramResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.out, "");
        // Has to come first: for an empty message find gives npos and size() - 1 wraps round to
        // the same value, so the check for one line would hold.
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        // Printable ASCII only, but for the one UTF-8 letter a case uses on purpose.
        std::string plain = result.err.substr(0, result.err.size() - 1);
        // The letter takes two bytes, which the check below would reject one by one. Each turn
        // replaces one occurrence by a plain "o", so the search comes to an end.
        for (std::size_t at; (at = plain.find("\xc3\xb6")) != std::string::npos;) {
            plain.replace(at, 2, "o");
        }
        // Bytes from 0x80 on are caught whether char is signed or not: as signed they are negative
        // and below 0x20, as unsigned they are above 0x7e.
        EXPECT_EQ(std::find_if(plain.begin(), plain.end(), [](char ch) { return ch < 0x20 || ch > 0x7e; }), plain.end())
            << "a character a terminal could act on: " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << "does not name " << c.named << ": " << result.err;
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{}) << "files left behind";
    }
}

TEST(RenderTool, FailedRunLeavesExistingFilesAlone)
{
    // Earlier cells and image files are in the directory; each run fails for one reason.
    // Every file it was asked to write is left as it was, nothing else appears, and nothing
    // the run could reach through a link changes.
    struct Case {
        const char* what;
        MakeNode make;  // makes "{dir}/other"
        std::vector<std::string> arguments;
        std::string named;
    };
    // Makes nothing and says true, because the loop asserts that `make` succeeded.
    const auto nothing = [](const std::string&) { return true; };
    const auto directoryThere = [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; };
    // In several cases one output is fine and the other fails, some with the cells at fault and
    // some with the image. The sound one must not be put in place either, whichever of the two
    // comes first.
    const Case cases[] = {
        {"the image's directory does not exist", nothing,
         {"--cells", "{dir}/cells.txt", "--out", "/nonexistent/dir/x.png"}, "/nonexistent/dir/x.png"},
        {"the image names a directory", directoryThere, {"--cells", "{dir}/cells.txt", "--out", "{dir}/other"},
         "Is a directory"},
        {"the cells name a directory", directoryThere, {"--cells", "{dir}/other", "--out", "{dir}/view.png"},
         "Is a directory"},
        {"the image names a socket", MakeSocket, {"--cells", "{dir}/cells.txt", "--out", "{dir}/other"},
         "not a regular file"},
        {"the image goes under a file", nothing, {"--cells", "{dir}/cells.txt", "--out", "{dir}/view.png/x.png"},
         "Not a directory"},
        {"the cells go to a full device", LinkTo("/dev/full"), {"--cells", "{dir}/other", "--out", "{dir}/view.png"},
         "No space left on device"},
        {"the image goes to a full device", LinkTo("/dev/full"), {"--cells", "{dir}/cells.txt", "--out", "{dir}/other"},
         "No space left on device"},
        {"the same file twice", nothing, {"--cells", "{dir}/cells.txt", "--out", "{dir}/./cells.txt"}, "same file"},
        {"a bad pose", nothing, {"--pose", "nan,1,2", "--cells", "{dir}/cells.txt", "--out", "{dir}/view.png"},
         "nan,1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        WriteWholeFile(directory.File("cells.txt"), "earlier cells");
        WriteWholeFile(directory.File("view.png"), "earlier image");
        // Asserted, where the test of non-regular outputs skips: links, directories and sockets
        // can be made without root.
        ASSERT_TRUE(c.make(directory.File("other")));
        const auto before = Snapshot(directory);
        const std::vector<std::string> arguments = InDirectory(c.arguments, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-render", arguments));
        const ProgramResult result = Render(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(ReadWholeFile(directory.File("cells.txt")), "earlier cells");
        EXPECT_EQ(ReadWholeFile(directory.File("view.png")), "earlier image");
        // Covers what the two checks above do not: the node called "other", the inodes and modes
        // of both files, stray names, and /dev/full behind its link.
        EXPECT_EQ(Snapshot(directory), before);
    }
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
    // Nothing was left beside the directory, and the next check shows that nothing was put inside
    // it.
    EXPECT_EQ(parent.Entries(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

}  // namespace
