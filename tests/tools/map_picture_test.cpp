// raycast-render --map and raycast-figure, driven as programs; the pictures are read back
// and compared with what the caster records for the same view in this process.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/raycaster.h"
#include "tests/tools/program_runner.h"
#include "tools/figures.h"
#include "tools/map_picture.h"

namespace {

// The macro must expand to a string with the path of the built program, since the tests start it
// as a separate process and see just its exit status, its output and the files it leaves.
const std::string renderTool = RAYCAST_RENDER_PATH;
const std::string figureTool = RAYCAST_FIGURE_PATH;

// A decoded picture, or the reason there is none. When reading fails the size stays 0 by 0 and
// pixels is empty, so a test has to look at problem before it asks for a pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB
    // Empty after a successful read, otherwise libpng's message. Tests compare it with "" so that
    // a failure prints the reason.
    std::string problem;

    // Pixels lie row after row from the top, so in a picture 512 wide (3, 2) is index 2 * 512 + 3
    // = 1027. There is no range check here: a negative x or y turns into a huge index, so callers
    // clamp the position or ask Inside first.
    std::uint32_t At(long long x, long long y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    bool Inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Decodes through libpng's simplified API in two steps: the header is read first and gives the
// size, then the pixels are converted to packed 8-bit RGB and widened to opaque 0xFFRRGGBB values,
// the same form as the colour constants they are compared with.
Image ReadPngFile(const std::string& path)
{
    Image result;
    png_image image;
    // The simplified API requires a zeroed structure with its version set before the first call;
    // begin_read fails otherwise.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        result.problem = image.message;
        return result;
    }
    // The format has to be chosen before PNG_IMAGE_SIZE is used, because the buffer size follows
    // from it: three bytes per pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which lets the loop below walk the buffer in
    // steps of three with no regard to row ends.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        result.problem = image.message;
        return result;
    }
    // The size is filled in after both steps have succeeded, so a half-read file never looks like
    // a picture with a size but no pixels.
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        result.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(rgb[i]) << 16 |
                                static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    }
    return result;
}

// One view, handed both to the program through ViewArguments and to the caster in this process
// through RecordInProcess. The comparison means something just as long as those two read it alike.
// With neither member set it is the start view.
struct View {
    // World x, world y and heading, in that order.
    std::optional<std::array<double, 3>> pose{};
    std::string keys{};
};

// Turns a view into command-line options and leaves out what is not set, so an empty view gives no
// arguments and the program falls back on its own start view.
std::vector<std::string> ViewArguments(const View& view)
{
    std::vector<std::string> arguments;
    if (view.pose) {
        arguments.insert(arguments.end(), {"--pose", PoseText(*view.pose)});
    }
    if (!view.keys.empty()) {
        arguments.insert(arguments.end(), {"--keys", view.keys});
    }
    return arguments;
}

// The view in this process: a world of its own, posed and moved, cast by the plain caster
// with its per-column record.
struct Recorded {
    // Held by pointer, so the world keeps its address when a Recorded is returned or moved.
    std::unique_ptr<Raycaster> world;
    std::array<ColumnHit, frameColumns> hits{};
};

// Builds the reference that a picture is checked against: a fresh world takes the pose, then the
// keys, and a single cast fills one ColumnHit per frame column.
Recorded RecordInProcess(const View& view)
{
    RandomGenerator random;
    Recorded recorded{std::make_unique<Raycaster>(random), {}};
    Raycaster& world = *recorded.world;
    // The pose is set before the keys are played, because each move starts from where the viewer
    // stands; the other order would overwrite the moves.
    if (view.pose) {
        world.posX = (*view.pose)[0];
        world.posY = (*view.pose)[1];
        world.heading = (*view.pose)[2];
    }
    for (const char key : view.keys) {
        // U, D and L become moves 0, 1 and 2, and any other character becomes 3, so a mistyped key
        // in a case is not reported here but played as R.
        world.Move(key == 'U' ? 0 : key == 'D' ? 1 : key == 'L' ? 2 : 3);
    }
    world.CastFramePlain(recorded.hits.data());
    return recorded;
}

// True for the two family colours and the edge column's colour. Other things drawn on the map,
// such as the dashed limits of the field of view or the viewer's dot, do not count as a ray.
bool IsRayColour(std::uint32_t colour)
{
    return colour == mapcolours::horizontalHit || colour == mapcolours::verticalHit ||
           colour == mapcolours::edgeColumn;
}

// Looks at the side alone and ignores the edge flag, so callers deal with edge columns before they
// ask for a family colour.
std::uint32_t FamilyColour(const ColumnHit& hit)
{
    return hit.side == 0 ? mapcolours::horizontalHit : mapcolours::verticalHit;
}

// A picture position in signed 64-bit numbers, because hits seen from outside the map may lie left
// of or above the picture.
struct Pixel {
    long long x;
    long long y;
};

// The pixel holding world point (x, y) at `scale` pixels per 64-unit cell.
Pixel PixelOf(double x, double y, int scale)
{
    // floor, not a cast alone, keeps points just off the map off the picture: at scale 32, x = -1
    // gives -0.5 and so pixel -1, where truncation would give 0 and place the point on the rim.
    return {static_cast<long long>(std::floor(x * scale / 64.0)), static_cast<long long>(std::floor(y * scale / 64.0))};
}

// Distance as the larger of the two offsets, so "at most n" describes a square of 2n + 1 pixels a
// side, which suits square marks and neighbourhoods.
long long Chebyshev(Pixel a, Pixel b)
{
    return std::max(std::llabs(a.x - b.x), std::llabs(a.y - b.y));
}

// Asks the world about the centre of the pixel, not its corner, so a pixel that touches a cell
// border is judged by the cell holding its middle. At scale 32, pixel 32 is tested at 32.5 * 64 /
// 32 = 65, inside the second cell.
bool SolidAt(const Raycaster& world, Pixel pixel, int scale)
{
    return world.IsBlocked((static_cast<double>(pixel.x) + 0.5) * 64.0 / scale,
                           (static_cast<double>(pixel.y) + 0.5) * 64.0 / scale) != 0;
}

// ---------------------------------------------------------------------------------------

TEST(MapPicture, RaysEndAtTheRecordedHits)
{
    // For every column: the pixel holding its recorded hit has the column's colour (an
    // edge column's own colour, or else its family's, unless another column ends on the
    // same pixel); its ray is drawn up to there; and a few pixels further on, inside the
    // wall, there is no ray. A hit on the map's rim (the solid region just past it) is
    // looked for in the rim pixel, which must show a ray; a hit farther off the picture (a
    // viewer outside the map) is not looked for.
    struct Case {
        const char* what;
        View view;
        int scale;
        // A negative number means the count is not checked.
        int edgeColumns;  // how many the view has, to be sure the case shows what it claims
    };
    // The cases vary the scale as well as the view, since the size of marks and dot depends on it.
    // The pose against a face stands at x = 556 in row 1, 20 units short of cell (9, 1), whose
    // near side is at 9 * 64 = 576.
    const Case cases[] = {
        {"start view", {}, 32, 2},
        {"start view, one pixel per world unit", {}, 64, 2},
        {"against a face", {.pose = std::array<double, 3>{556.0, 96.0, 0.0}}, 64, 0},
        {"edge columns at family changes", {.keys = "UUUULLLLLLUUUURRRRRRRRRRRR"}, 20, -1},
        {"turned, small scale", {.keys = "RRRRRRRRRRRRRRRRRRUUUUU"}, 8, -1},
        {"outside the map", {.pose = std::array<double, 3>{-50.0, 500.0, 0.0}}, 32, -1},
        {"outside the map, looking away", {.pose = std::array<double, 3>{-50.0, 500.0, 3.0}}, 32, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        std::vector<std::string> arguments = ViewArguments(c.view);
        arguments.insert(arguments.end(), {"--map", directory.File("map.png"), "--map-scale", std::to_string(c.scale)});
        const ProgramResult result = RunProgram(renderTool, arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Image map = ReadPngFile(directory.File("map.png"));
        ASSERT_EQ(map.problem, "");
        // The map is 16 cells wide and high, so at scale 32 the picture is 512 by 512.
        ASSERT_EQ(map.width, 16 * c.scale);
        ASSERT_EQ(map.height, 16 * c.scale);

        const Recorded recorded = RecordInProcess(c.view);
        const Raycaster& world = *recorded.world;
        const auto& hits = recorded.hits;
        const int edges = static_cast<int>(std::count_if(hits.begin(), hits.end(), [](const ColumnHit& h) { return h.edge; }));
        if (c.edgeColumns >= 0) {
            EXPECT_EQ(edges, c.edgeColumns);
        }

        // How far the edge colour may spread around an edge column's end, growing with the scale:
        // 4 pixels at scale 64, 2 at 32, and the minimum of 1 at 20 and 8, where the division
        // gives 1 and 0.
        const long long mark = std::max(1, c.scale / 16);
        const Pixel viewer = PixelOf(world.posX, world.posY, c.scale);
        // The reach of the viewer's dot plus one pixel of slack: 9 at scale 64, 5 at 32, 2 at 8.
        // Ends this close to the viewer may be hidden by the dot.
        const long long viewerReach = std::max(1, c.scale / 8) + 1;
        std::vector<Pixel> ends;
        // Computed for all columns up front, because judging one column needs the ends of the
        // others: rays can share a pixel or paint over each other's ends. These stay unclamped.
        for (const ColumnHit& hit : hits) {
            ends.push_back(PixelOf(hit.hitX, hit.hitY, c.scale));
        }
        // Tells whether the edge colour at a pixel can be explained by some edge column's mark,
        // with one pixel of slack for rounding.
        const auto nearEdgeMark = [&](Pixel pixel) {
            for (int j = 0; j < frameColumns; ++j) {
                if (hits[static_cast<std::size_t>(j)].edge && Chebyshev(pixel, ends[static_cast<std::size_t>(j)]) <= mark + 1) {
                    return true;
                }
            }
            return false;
        };

        int looked = 0;
        for (int i = 0; i < frameColumns; ++i) {
            SCOPED_TRACE("column " + std::to_string(i));
            const ColumnHit& hit = hits[static_cast<std::size_t>(i)];
            Pixel end = ends[static_cast<std::size_t>(i)];
            // Has to be taken before the clamping below, which moves the end into the picture and
            // would make the answer false every time.
            const bool onRim = !map.Inside(end.x, end.y);
            // Lets through positions one pixel outside, which is where a hit on the map's border
            // falls: x = 1024 at scale 32 gives pixel 512 in a picture whose last column is 511.
            // Anything farther out is skipped.
            if (end.x < -1 || end.y < -1 || end.x > map.width || end.y > map.height) {
                continue;
            }
            end.x = std::clamp<long long>(end.x, 0, map.width - 1);
            end.y = std::clamp<long long>(end.y, 0, map.height - 1);
            if (Chebyshev(end, viewer) <= viewerReach) {
                continue;  // under the viewer's dot
            }
            ++looked;

            // The colours that may legitimately be at the end pixel. It is a set because a later
            // ray may have painted over an earlier one there.
            std::set<std::uint32_t> allowed;
            if (onRim) {
                // The rim pixels lie in free cells, which other rays cross on their way.
                allowed = {mapcolours::horizontalHit, mapcolours::verticalHit, mapcolours::edgeColumn};
            } else if (hit.edge) {
                // An edge column must show its own colour even where ordinary rays end on the same
                // pixel, so no family colour is accepted here.
                allowed.insert(mapcolours::edgeColumn);
            } else {
                allowed.insert(FamilyColour(hit));
                // When several ordinary columns end on one pixel, either family's colour may have
                // been drawn last. The comparison can use the unclamped ends because this branch
                // is not reached for rim hits.
                for (int j = 0; j < frameColumns; ++j) {
                    const Pixel other = ends[static_cast<std::size_t>(j)];
                    if (other.x == ends[static_cast<std::size_t>(i)].x && other.y == ends[static_cast<std::size_t>(i)].y &&
                        !hits[static_cast<std::size_t>(j)].edge) {
                        allowed.insert(FamilyColour(hits[static_cast<std::size_t>(j)]));
                    }
                }
                if (nearEdgeMark(end)) {
                    allowed.insert(mapcolours::edgeColumn);
                }
            }
            EXPECT_EQ(allowed.count(map.At(end.x, end.y)), 1u)
                << "end pixel (" << end.x << ", " << end.y << ") is " << std::hex << map.At(end.x, end.y);

            // The ray reaches its end: two pixels back toward the viewer there is ray colour.
            const double dx = hit.hitX - world.posX;
            const double dy = hit.hitY - world.posY;
            // The ray's length in pixels, not world units: 128 units at scale 32 are 64 pixels.
            const double length = std::hypot(dx, dy) * c.scale / 64.0;
            // Short rays are left out, since two pixels back from their end could already be near
            // the viewer's dot. At scale 32 the ray must be longer than 4 + 2 * 5 = 14 pixels.
            if (length > 4.0 + viewerReach * 2) {
                const double ux = dx / std::hypot(dx, dy);
                const double uy = dy / std::hypot(dx, dy);
                // Steps two pixels back along the unit vector, converted to world units: at scale
                // 32 that is 2 * 64 / 32 = 4 units.
                const Pixel back = PixelOf(hit.hitX - ux * 2.0 * 64.0 / c.scale, hit.hitY - uy * 2.0 * 64.0 / c.scale, c.scale);
                bool found = !map.Inside(back.x, back.y);  // the ray came in from off the picture
                // Any ray colour in the 3 by 3 block will do, because the drawn line may pass a
                // pixel beside the exact point.
                for (long long oy = -1; oy <= 1; ++oy) {
                    for (long long ox = -1; ox <= 1; ++ox) {
                        found = found || (map.Inside(back.x + ox, back.y + oy) && IsRayColour(map.At(back.x + ox, back.y + oy)));
                    }
                }
                EXPECT_TRUE(found) << "no ray near (" << back.x << ", " << back.y << ")";

                // Nothing of a ray inside the wall beyond the end.
                if (!onRim) {
                    // Starts three pixels past the hit to leave room for rounding at the end
                    // itself, and stops at five to stay close behind the face: at scale 32 that is
                    // 6 to 10 world units into the wall.
                    for (int k = 3; k <= 5; ++k) {
                        const Pixel beyond = PixelOf(hit.hitX + ux * k * 64.0 / c.scale, hit.hitY + uy * k * 64.0 / c.scale, c.scale);
                        // A ray that clips a corner can come out in a free cell within these few
                        // pixels, where other rays may pass, so such points prove nothing. Edge
                        // marks may also reach into the wall.
                        if (!map.Inside(beyond.x, beyond.y) || !SolidAt(world, beyond, c.scale) || nearEdgeMark(beyond)) {
                            continue;
                        }
                        // Another column may hit a face right next to this point, so a ray colour
                        // within one pixel of any end is not counted as overshoot.
                        const bool atAnEnd = std::any_of(ends.begin(), ends.end(), [&](Pixel e) { return Chebyshev(e, beyond) <= 1; });
                        if (!atAnEnd) {
                            EXPECT_FALSE(IsRayColour(map.At(beyond.x, beyond.y)))
                                << k << " pixels beyond the end, (" << beyond.x << ", " << beyond.y << ")";
                        }
                    }
                }
            }
        }
        // The case is picked out by its text, so renaming it in the table sends it down the wrong
        // branch. For the other cases more than 64 columns must have been examined, so that the
        // skips above cannot empty the test unnoticed.
        if (std::string(c.what) != "outside the map, looking away") {
            EXPECT_GT(looked, 64) << "too few ends on the picture for the case to say much";
        } else {
            // Every ray ends in the solid region beside the viewer, off the picture.
            EXPECT_EQ(looked, 0);
            // Searches the whole picture, not just the ends, for a stray ray.
            EXPECT_EQ(std::count_if(map.pixels.begin(), map.pixels.end(), IsRayColour), 0);
        }
    }
}

TEST(MapPicture, CellsAreDrawnRowZeroAtTheTop)
{
    // The centre of every cell shows whether the cell is solid. The map is not symmetric
    // (cell (9, 1) is solid, (1, 9) is free), so a flipped or transposed picture fails.
    ScratchDirectory directory;
    ASSERT_EQ(RunProgram(renderTool, {"--map", directory.File("map.png"), "--map-scale", "16"}).exitCode, 0);
    const Image map = ReadPngFile(directory.File("map.png"));
    ASSERT_EQ(map.problem, "");
    const Recorded recorded = RecordInProcess({});
    // Bit n of map[row] is column n. These two lines guard the premise of the test: if the map
    // were changed so that (9, 1) and (1, 9) matched, a transposed picture could slip through.
    ASSERT_NE(recorded.world->map[1] & 1u << 9, 0u);
    ASSERT_EQ(recorded.world->map[9] & 1u << 1, 0u);
    for (int row = 0; row < mapSize; ++row) {
        for (int column = 0; column < mapSize; ++column) {
            // At 16 pixels per cell the centre is 8 pixels in from the cell's corner, so cell (9,
            // 1) is read at (152, 24).
            const std::uint32_t centre = map.At(column * 16 + 8, row * 16 + 8);
            const bool solid = (recorded.world->map[static_cast<std::size_t>(row)] >> column & 1u) != 0;
            if (solid) {
                // Only the field of view's dashed limits cross a wall.
                EXPECT_TRUE(centre == mapcolours::solidCell || centre == mapcolours::fieldOfView)
                    << "cell (" << column << ", " << row << ")";
            } else {
                // A free cell's centre may be covered by a ray or the viewer's dot, so the check
                // rules out the solid colour instead of requiring one particular colour.
                EXPECT_NE(centre, mapcolours::solidCell) << "cell (" << column << ", " << row << ")";
            }
        }
    }
    // The viewer's dot at (128, 128) and its heading along +x.
    EXPECT_EQ(map.At(32, 34), mapcolours::viewer);
    // World 128 at scale 16 is pixel 128 * 16 / 64 = 32. Five pixels to the right on the same row
    // the tick has to show.
    EXPECT_EQ(map.At(32 + 5, 32), mapcolours::headingTick);
}

TEST(MapPicture, ScaleSetsTheSize)
{
    // The expected side is 16 cells times the scale, so 7 gives 112. With no option the side of
    // 512 pins the default scale at 32. The values 1 and 64 are the ends of the accepted range;
    // the bad-argument test covers 0 and 65.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{}, 512}, {{"--map-scale", "1"}, 16}, {{"--map-scale", "7"}, 112}, {{"--map-scale", "64"}, 1024}};
    for (const auto& [extra, size] : cases) {
        ScratchDirectory directory;
        std::vector<std::string> arguments = {"--map", directory.File("map.png")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProgramResult result = RunProgram(renderTool, arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Image map = ReadPngFile(directory.File("map.png"));
        ASSERT_EQ(map.problem, "");
        EXPECT_EQ(map.width, size);
        EXPECT_EQ(map.height, size);
        // The map alone was asked for, so no picture of the view or other file may appear beside
        // it.
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"map.png"});
    }
}

TEST(MapPicture, WrittenWithTheOtherOutputs)
{
    // The map with --out and --cells is the map drawn alone; the frames before the last do
    // not change it; the whole program's run gives the same map for the same keys.
    ScratchDirectory directory;
    const std::vector<std::string> view = {"--keys", "UULUR"};
    // Takes its arguments by value, because it puts the common keys in front of them; every run in
    // this test therefore shows the same view.
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), view.begin(), view.end());
        const ProgramResult result = RunProgram(renderTool, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    };
    run({"--map", directory.File("alone.png")});
    run({"--map", directory.File("with.png"), "--out", directory.File("view.ppm"), "--cells", directory.File("c.txt"),
         "--frames", "3", "--colours", "blue"});
    run({"--program", "--map", directory.File("program.png"), "--cells", directory.File("program.txt")});
    // The comparison includes the order, so the expected names are listed alphabetically.
    EXPECT_EQ(directory.Entries(),
              (std::vector<std::string>{"alone.png", "c.txt", "program.png", "program.txt", "view.ppm", "with.png"}));
    const std::string alone = ReadWholeFile(directory.File("alone.png"));
    // Without this, two empty results would pass as equal below.
    EXPECT_FALSE(alone.empty());
    // Compares the raw bytes of the files. EXPECT_TRUE keeps a mismatch from printing two binary
    // files into the log.
    EXPECT_TRUE(ReadWholeFile(directory.File("with.png")) == alone);
    EXPECT_TRUE(ReadWholeFile(directory.File("program.png")) == alone);
    EXPECT_EQ(ReadWholeFile(directory.File("program.txt")), ReadWholeFile(directory.File("c.txt")));

    // .ppm gives the same pixels as PNG.
    run({"--map", directory.File("map.ppm"), "--map-scale", "4"});
    run({"--map", directory.File("map4.png"), "--map-scale", "4"});
    const Image png = ReadPngFile(directory.File("map4.png"));
    const std::string ppm = ReadWholeFile(directory.File("map.ppm"));
    // At scale 4 the side is 16 * 4 = 64. The binary samples follow the header directly, three
    // bytes per pixel, which also fixes the file size checked below.
    const std::string header = "P6\n64 64\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    ASSERT_EQ(ppm.size(), header.size() + 64u * 64u * 3u);
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        // char may be signed, so each sample goes through uint8_t; a byte above 127 would
        // otherwise extend its sign and set bits across the other channels.
        const auto sample = [&](std::size_t k) { return static_cast<std::uint8_t>(ppm[header.size() + 3 * i + k]); };
        ASSERT_EQ(png.pixels[i], 0xFF000000u | static_cast<std::uint32_t>(sample(0)) << 16 |
                                     static_cast<std::uint32_t>(sample(1)) << 8 | sample(2))
            << "pixel " << i;
    }
}

TEST(MapPicture, BadMapArgumentsFailCleanly)
{
    // One line on stderr naming the problem, status 2, and no file at all, not even the
    // outputs that could have been written.
    struct Case {
        std::vector<std::string> arguments;
        // Text the error line has to contain: the rejected value, often in its quotes, or the
        // option or path at fault.
        std::string named;
    };
    // The scale cases cover both sides of the range, a fraction, trailing and leading characters,
    // and a number too large for 64 bits. The rest cover a missing value, a scale without a map,
    // two outputs on one path, and paths that cannot be written, with the bad path given both
    // after and before a good one.
    const Case cases[] = {
        {{"--map", "{dir}/m.png", "--map-scale", "0"}, "'0'"},
        {{"--map", "{dir}/m.png", "--map-scale", "65"}, "'65'"},
        {{"--map", "{dir}/m.png", "--map-scale", "-4"}, "'-4'"},
        {{"--map", "{dir}/m.png", "--map-scale", "2.5"}, "'2.5'"},
        {{"--map", "{dir}/m.png", "--map-scale", "abc"}, "'abc'"},
        {{"--map", "{dir}/m.png", "--map-scale", ""}, "''"},
        {{"--map", "{dir}/m.png", "--map-scale", "32x"}, "'32x'"},
        {{"--map", "{dir}/m.png", "--map-scale", " 8"}, "' 8'"},
        {{"--map", "{dir}/m.png", "--map-scale", "99999999999999999999"}, "99999999999999999999"},
        {{"--map", "{dir}/m.png", "--map-scale"}, "--map-scale"},
        {{"--out", "{dir}/v.png", "--map"}, "--map"},
        {{"--out", "{dir}/v.png", "--map-scale", "8"}, "--map"},
        {{"--out", "{dir}/same", "--map", "{dir}/same"}, "--out"},
        {{"--cells", "{dir}/same", "--map", "{dir}/same"}, "--cells"},
        {{"--out", "{dir}/v.png", "--cells", "{dir}/c.txt", "--map", "/nonexistent/dir/m.png"}, "/nonexistent/dir/m.png"},
        {{"--map", "{dir}/m.png", "--out", "/nonexistent/dir/v.png"}, "/nonexistent/dir/v.png"},
        {{"--map", "{dir}/m.png", "--pose", "1,2"}, "1,2"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so a file left by one cannot be blamed on the next.
        ScratchDirectory directory;
        const std::vector<std::string> arguments = InDirectory(c.arguments, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-render", arguments));
        const ProgramResult result = RunProgram(renderTool, arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.out, "");
        // This has to stop the test: for an empty string size() - 1 wraps to npos, which is also
        // what find returns, so the one-line check would pass.
        ASSERT_FALSE(result.err.empty());
        // The first newline must also be the last character, which rules out both a second line
        // and a missing line end.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << "does not name " << c.named << ": " << result.err;
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{}) << "files left behind";
    }
}

TEST(MapPicture, HelpNamesTheMapOptions)
{
    const ProgramResult result = RunProgram(renderTool, {"--help"});
    // Help that was asked for is a success and goes to standard output, unlike the errors above.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("--map FILE"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--map-scale"), std::string::npos) << result.out;
}

// ---------------------------------------------------------------------------------------
// raycast-figure

TEST(Figures, CellsPictureShowsEveryCell)
{
    // Each cell of a frame written by raycast-render becomes a block of its colour, with
    // the grid lines between the blocks.
    ScratchDirectory directory;
    ASSERT_EQ(RunProgram(renderTool, {"--keys", "LLU", "--cells", directory.File("c.txt")}).exitCode, 0);
    const ProgramResult result = RunProgram(figureTool, {"cells", directory.File("c.txt"), directory.File("c.png"), "--scale", "5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Image picture = ReadPngFile(directory.File("c.png"));
    ASSERT_EQ(picture.problem, "");
    // Each cell takes 5 pixels, its grid line included, and one more pixel closes the last cell:
    // 641 by 361.
    ASSERT_EQ(picture.width, 128 * 5 + 1);
    ASSERT_EQ(picture.height, 72 * 5 + 1);
    const std::string cells = ReadWholeFile(directory.File("c.txt"));
    // Indexed by the digit in the cells file: 0 empty, 1 wall, 2 panel.
    const std::uint32_t colours[3] = {figurecolours::empty, figurecolours::wall, figurecolours::panel};
    int walls = 0;
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            // A text row is 128 digits and a newline, hence the stride of 129: row 2, column 3 is
            // at 261.
            const int value = cells[static_cast<std::size_t>(row * 129 + column)] - '0';
            walls += value == 1;
            // Offset 0 of a block belongs to the grid, so the fill covers offsets 1 to 4. Three of
            // its corners are sampled, and the line after this loop samples the grid crossing.
            for (const auto& [x, y] : {std::pair{1, 1}, std::pair{4, 4}, std::pair{1, 4}}) {
                ASSERT_EQ(picture.At(column * 5 + x, row * 5 + y), colours[value]) << column << ", " << row;
            }
            ASSERT_EQ(picture.At(column * 5, row * 5), figurecolours::grid);
        }
    }
    // Makes sure the frame had a fair number of walls among its 9216 cells, so the colour checks
    // were not made on a nearly blank picture.
    EXPECT_GT(walls, 100);
}

TEST(Figures, StripPutsPicturesSideBySide)
{
    ScratchDirectory directory;
    // The two pictures differ in colour and in view, so a strip that swapped them or repeated one
    // would fail.
    ASSERT_EQ(RunProgram(renderTool, {"--size", "320x240", "--colours", "red", "--out", directory.File("a.png")}).exitCode, 0);
    ASSERT_EQ(RunProgram(renderTool, {"--size", "320x240", "--colours", "blue", "--keys", "U", "--out", directory.File("b.png")}).exitCode, 0);
    const ProgramResult result =
        RunProgram(figureTool, {"strip", directory.File("s.png"), directory.File("a.png"), directory.File("b.png"), "--gap", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Image a = ReadPngFile(directory.File("a.png"));
    const Image b = ReadPngFile(directory.File("b.png"));
    const Image strip = ReadPngFile(directory.File("s.png"));
    // 320 + 3 + 320 = 643: the second picture begins at x = 323, after the gap at 320 to 322.
    ASSERT_EQ(strip.width, 643);
    ASSERT_EQ(strip.height, 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(strip.At(x, y), a.At(x, y));
            ASSERT_EQ(strip.At(x + 323, y), b.At(x, y));
        }
        for (int x = 320; x < 323; ++x) {
            ASSERT_EQ(strip.At(x, y), figurecolours::stripGap);
        }
    }
}

TEST(Figures, BadArgumentsFailCleanly)
{
    // The inputs live in a directory of their own, so the check for files left behind can demand
    // that each case's output directory is empty.
    ScratchDirectory inputs;
    // Written without --size, so its height is the program's default; the strip case below relies
    // on that not being 240.
    ASSERT_EQ(RunProgram(renderTool, {"--cells", inputs.File("c.txt"), "--out", inputs.File("big.png")}).exitCode, 0);
    ASSERT_EQ(RunProgram(renderTool, {"--size", "320x240", "--out", inputs.File("small.png")}).exitCode, 0);
    // Five bytes instead of a full frame of 72 rows, to be refused as a cells file.
    WriteWholeFile(inputs.File("short.txt"), "0120\n");
    const std::string cells = inputs.File("c.txt");
    // The cases go through the commands cells, slice and strip in turn, after a missing and an
    // unknown command. Column 128 is one past the last of the 128 columns, while column 64 is in
    // range but refused in the start view with a message about an edge column.
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{}, "command"},
        {{"paint"}, "paint"},
        {{"cells", cells}, "cells"},
        {{"cells", cells, "{dir}/o.png", "--scale", "2"}, "'2'"},
        {{"cells", cells, "{dir}/o.png", "--scale", "33"}, "'33'"},
        {{"cells", cells, "{dir}/o.png", "--gap", "1"}, "--gap"},
        {{"cells", inputs.File("short.txt"), "{dir}/o.png"}, "short.txt"},
        {{"cells", inputs.File("missing.txt"), "{dir}/o.png"}, "missing.txt"},
        {{"cells", cells, "/nonexistent/dir/o.png"}, "/nonexistent/dir/o.png"},
        {{"slice", "{dir}/o.png"}, "--column"},
        {{"slice", "{dir}/o.png", "--column", "128"}, "'128'"},
        {{"slice", "{dir}/o.png", "--column", "64"}, "edge column"},
        {{"slice", "{dir}/o.png", "--column", "3", "--pose", "1,2"}, "1,2"},
        {{"slice", "{dir}/o.png", "--column", "3", "--keys", "UX"}, "X"},
        {{"strip", "{dir}/o.png"}, "strip"},
        {{"strip", "{dir}/o.png", inputs.File("big.png"), inputs.File("small.png")}, "one height"},
        {{"strip", "{dir}/o.png", cells}, "c.txt"},
        {{"strip", "{dir}/o.png", inputs.File("big.png"), "--gap", "65"}, "'65'"},
    };
    for (const auto& c : cases) {
        ScratchDirectory directory;
        // Fills in this case's directory for {dir}; the paths of the prepared inputs are already
        // complete.
        const std::vector<std::string> arguments = InDirectory(c.arguments, directory.Path().string());
        SCOPED_TRACE(CommandLine("raycast-figure", arguments));
        const ProgramResult result = RunProgram(figureTool, arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << "does not name " << c.named << ": " << result.err;
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{}) << "files left behind";
    }
}

}  // namespace
