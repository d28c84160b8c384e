/*
 * Checks how a cast frame becomes pixels, first for single pixels through ColourAt and then for
 * whole surfaces through DrawToBackBuffer. A pixel is scaled down to a frame cell, and the cell's
 * value selects black, white, or a wall colour that is either solid or made from three random
 * draws. Noise is tested by keeping a second generator in the same state as the one handed to the
 * drawing code and replaying its draws, so pixel order matters as much as pixel values.
 * Whole-surface drawing is also compared with DrawToBackBufferPlain, which serves as the
 * reference. Tests that expect a solid colour have to switch noiseColours off first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_surface.h"
#include "tests/core/frame_helpers.h"

namespace {

constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t green = 0xFF00FF00u;

// Rebuilds the expected noise colour and advances the generator by three draws. The draws stay in
// separate statements because C++ does not fix the order in which the operands of | are evaluated,
// and red has to come first. Modulo 255 maps 254 to 254 and 255 to 0, so a channel does not reach
// 255.
std::uint32_t NoiseColour(RandomGenerator& random)
{
    const std::uint32_t r = static_cast<std::uint32_t>(random.Next() % 255);
    const std::uint32_t g = static_cast<std::uint32_t>(random.Next() % 255);
    const std::uint32_t b = static_cast<std::uint32_t>(random.Next() % 255);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// ---------------------------------------------------------------------------------------
// ColourAt

TEST(ColourAt, ColourByCellValue)
{
    struct Case {
        std::int32_t value;
        std::uint8_t noise;
        std::uint32_t colour;  // 0: a noise colour
        int draws;
    };
    // Only the value 1 is a wall and only 0 is black; everything else, negative values included,
    // is white. The noise flag matters for walls alone, and only when it is exactly 1.
    const Case cases[] = {
        {0, 1, black, 0},        {0, 0, black, 0},
        {1, 0, green, 0},        {1, 2, green, 0},  // anything but 1 means the solid colour
        {1, 1, 0, 3},
        {2, 1, white, 0},        {2, 0, white, 0},
        {3, 1, white, 0},        {-1, 1, white, 0},
        {255, 0, white, 0},      {INT_MAX, 1, white, 0},
        {INT_MIN, 1, white, 0},
    };
    auto world = MakeWorld();
    world->solidColour = green;
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value) + ", noise " + std::to_string(c.noise));
        // Filling the whole frame makes the result independent of which cell pixel (10, 10) falls
        // in.
        world->frame.fill(c.value);
        world->noiseColours = c.noise;
        RandomGenerator random;
        random.state = 12345;
        // Copied before the call, so it can produce the three draws that ColourAt is expected to
        // take.
        RandomGenerator replay = random;
        const std::uint32_t colour = world->ColourAt(10, 10, 640, 480, random);
        if (c.draws == 3) {
            EXPECT_EQ(colour, NoiseColour(replay));
        } else {
            EXPECT_EQ(colour, c.colour);
        }
        // With zero draws this demands an unchanged state, so black, white and solid pixels must
        // not consume random numbers.
        EXPECT_EQ(random.state, AdvanceState(12345, static_cast<std::uint64_t>(c.draws)));
    }
}

// Leaves noiseColours as MakeWorld set it, so the test depends on noise being on by default.
TEST(ColourAt, NoiseDrawsRedThenGreenThenBlue)
{
    auto world = MakeWorld();
    world->frame.fill(cellWall);
    world->solidColour = green;  // ignored in noise mode
    RandomGenerator random;
    RandomGenerator replay;
    for (int pixel = 0; pixel < 2000; ++pixel) {
        const int first = replay.Next();
        const int second = replay.Next();
        const int third = replay.Next();
        const std::uint32_t colour = world->ColourAt(pixel % 640, pixel % 480, 640, 480, random);
        EXPECT_EQ(colour >> 24, 0xFFu);
        EXPECT_EQ((colour >> 16) & 0xFF, static_cast<std::uint32_t>(first % 255)) << "pixel " << pixel;
        EXPECT_EQ((colour >> 8) & 0xFF, static_cast<std::uint32_t>(second % 255)) << "pixel " << pixel;
        EXPECT_EQ(colour & 0xFF, static_cast<std::uint32_t>(third % 255)) << "pixel " << pixel;
        // Fatal, because once the two sequences part every later pixel would be compared with the
        // wrong draws.
        ASSERT_EQ(random.state, replay.state);
    }
}

TEST(ColourAt, DefaultSequenceIsTheProcessOne)
{
    auto world = MakeWorld();
    world->frame.fill(cellWall);
    // A copy taken at the current state, so the test works however many draws were made from
    // processRandom earlier. NoiseColour then moves the copy on by three, and the last check shows
    // that the shared generator itself moved equally far.
    RandomGenerator copy = processRandom;
    const std::uint32_t colour = world->ColourAt(0, 0, 320, 240);
    EXPECT_EQ(colour, NoiseColour(copy));
    EXPECT_EQ(processRandom.state, copy.state);
}

TEST(ColourAt, PixelToCell)
{
    struct Case {
        int width;
        int height;
        int x;
        int y;
        int column;
        int row;
    };
    // The cell is x * 128 / width and y * 72 / height, rounded down. At 640x480, x = 4 gives 512 /
    // 640 = 0 and x = 5 gives 640 / 640 = 1; y = 426 gives 30672 / 480 = 63 and y = 427 gives
    // 30744 / 480 = 64. The pairs sit on both sides of such steps.
    const Case cases[] = {
        {640, 480, 0, 0, 0, 0},      {640, 480, 639, 479, 127, 71},
        {640, 480, 4, 6, 0, 0},      {640, 480, 5, 7, 1, 1},
        {640, 480, 4, 7, 0, 1},      {640, 480, 5, 6, 1, 0},
        {640, 480, 639, 0, 127, 0},  {640, 480, 0, 479, 0, 71},
        {640, 480, 320, 426, 64, 63}, {640, 480, 320, 427, 64, 64},
        {640, 480, 100, 13, 20, 1},  {640, 480, 100, 14, 20, 2},
        {320, 240, 0, 0, 0, 0},      {320, 240, 319, 239, 127, 71},
        {320, 240, 2, 3, 0, 0},      {320, 240, 3, 4, 1, 1},
        {320, 240, 4, 6, 1, 1},      {320, 240, 5, 7, 2, 2},
        {320, 240, 160, 213, 64, 63}, {320, 240, 160, 214, 64, 64},
    };
    auto world = MakeWorld();
    world->noiseColours = 0;
    world->solidColour = green;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " pixel (" +
                     std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        // Cells are stored row by row, so cell (64, 63) is 63 * 128 + 64 = 8128.
        const int cell = c.row * frameColumns + c.column;
        // The one wall cell among empty ones, then the one empty cell among walls.
        world->frame.fill(cellEmpty);
        world->frame[cell] = cellWall;
        EXPECT_EQ(world->ColourAt(c.x, c.y, c.width, c.height), green);
        world->frame.fill(cellWall);
        world->frame[cell] = cellEmpty;
        EXPECT_EQ(world->ColourAt(c.x, c.y, c.width, c.height), black);
    }
}

// ---------------------------------------------------------------------------------------
// DrawToBackBuffer

struct Size {
    int width;
    int height;
};

const Size supportedSizes[] = {{640, 480}, {320, 240}};

TEST(DrawToBackBuffer, PanelRowsAreWhite)
{
    struct Case {
        Size size;
        int firstPanelRow;
    };
    // The first pixel row that scales to cell row 64: 427 * 72 / 480 = 64 while 426 gives 63, and
    // 214 * 72 / 240 = 64 while 213 gives 63.
    const Case cases[] = {{{640, 480}, 427}, {{320, 240}, 214}};
    auto world = MakeWorld();
    world->noiseColours = 0;
    world->solidColour = green;
    // Walls everywhere in the view rows, the template's panel band below.
    for (int cell = 0; cell < panelFirstRow * frameColumns; ++cell) {
        // This includes cell row 63, which a cast leaves empty, so green is expected right down to
        // the panel.
        world->frame[cell] = cellWall;
    }
    for (const Case& c : cases) {
        MemorySurface surface(c.size.width, c.size.height, c.size.width * 4);
        world->DrawToBackBuffer(surface, c.size.width, c.size.height);
        for (int y = 0; y < c.size.height; ++y) {
            const std::uint32_t expected = y >= c.firstPanelRow ? white : green;
            for (int x = 0; x < c.size.width; ++x) {
                ASSERT_EQ(surface.At(x, y), expected) << c.size.width << "x" << c.size.height << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(DrawToBackBuffer, StartViewEdgePixels)
{
    auto world = MakeWorld();
    world->CastFrame();
    world->noiseColours = 0;
    world->solidColour = green;
    MemorySurface surface(640, 480, 640 * 4);
    world->DrawToBackBuffer(surface, 640, 480);
    EXPECT_EQ(surface.At(639, 479), white);  // cell (127, 71)
    EXPECT_EQ(surface.At(0, 0), black);      // cell (0, 0)
    EXPECT_EQ(surface.At(0, 420), black);    // cell row 63 is never painted
    EXPECT_EQ(surface.At(639, 426), black);
    EXPECT_EQ(surface.At(639, 427), white);
    EXPECT_EQ(surface.At(639, 419), green);  // cell (127, 62)
    // The surface is locked once for the whole frame, not once per pixel or column, and the lock
    // is released again.
    EXPECT_EQ(surface.locks, 1);
    EXPECT_EQ(surface.unlocks, 1);
}

TEST(DrawToBackBuffer, SolidColouringEqualsColourAtAndDrawsNothing)
{
    auto world = MakeWorld();
    world->CastFrame();
    world->noiseColours = 0;
    world->solidColour = green;
    for (const Size size : supportedSizes) {
        RandomGenerator random;
        random.state = 777;
        MemorySurface surface(size.width, size.height, size.width * 4);
        world->DrawToBackBuffer(surface, size.width, size.height, random);
        // Checked before the comparison below, which passes the same generator to ColourAt.
        EXPECT_EQ(random.state, 777u);
        for (int x = 0; x < size.width; ++x) {
            for (int y = 0; y < size.height; ++y) {
                ASSERT_EQ(surface.At(x, y), world->ColourAt(x, y, size.width, size.height, random))
                    << "(" << x << ", " << y << ")";
            }
        }
    }
}

// Draws one frame of the world and checks every pixel against a replayed sequence taken
// column by column; returns the number of wall pixels.
int ExpectNoiseInColumnOrder(Raycaster& world, Size size, RandomGenerator& random, RandomGenerator& replay, bool reference)
{
    // Both generators must arrive in the same state. They are left advanced, so a caller can draw
    // another frame and continue the sequence.
    MemorySurface surface(size.width, size.height, size.width * 4);
    if (reference) {
        world.DrawToBackBufferPlain(surface, size.width, size.height, random);
    } else {
        world.DrawToBackBuffer(surface, size.width, size.height, random);
    }
    int walls = 0;
    // Columns must be the outer loop. The replay hands out colours in the order the pixels are
    // visited, so going row by row would pair them with the wrong draws.
    for (int x = 0; x < size.width; ++x) {
        for (int y = 0; y < size.height; ++y) {
            const int cellColumn = x * frameColumns / size.width;
            const int cellRow = y * frameRows / size.height;
            const std::int32_t cell = world.frame[cellRow * frameColumns + cellColumn];
            // The conditional evaluates NoiseColour only for wall cells, so black and white pixels
            // leave the replay where it is.
            const std::uint32_t expected = cell == cellWall ? NoiseColour(replay) : cell == cellEmpty ? black : white;
            walls += cell == cellWall ? 1 : 0;
            if (surface.At(x, y) != expected) {
                // Reported by hand because the fatal ASSERT macros need a function returning void.
                // The early return avoids a flood of follow-on failures, and the count is then
                // only partial.
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << surface.At(x, y)
                              << ", expected " << expected;
                return walls;
            }
        }
    }
    EXPECT_EQ(random.state, replay.state);
    return walls;
}

TEST(DrawToBackBuffer, GeneratorOrderFromAFreshSequence)
{
    // The map takes the first 76 draws, then each frame three per wall pixel, column by
    // column, and the next frame carries on where the last one stopped.
    for (const bool reference : {false, true}) {
        for (const Size size : supportedSizes) {
            SCOPED_TRACE(std::string(reference ? "reference" : "fast") + " " + std::to_string(size.width));
            RandomGenerator random;
            auto world = std::make_unique<Raycaster>(random);
            RandomGenerator replay;
            // Skips the draws taken by the Raycaster constructor, so both generators stand at the
            // first wall pixel.
            replay.Advance(76);
            ASSERT_EQ(random.state, replay.state);

            world->CastFrame();
            const int walls = ExpectNoiseInColumnOrder(*world, size, random, replay, reference);
            EXPECT_GT(walls, 0);
            // Checks the absolute position in the sequence, counted from the initial state 1. With
            // 1000 wall pixels, for example, it would be 76 + 3000 = 3076 draws on.
            EXPECT_EQ(random.state, AdvanceState(1, 76 + 3 * static_cast<std::uint64_t>(walls)));

            // Changes the view without touching either generator, so the second frame passes only
            // if drawing resumes exactly where the first frame ended.
            world->MoveForward();
            world->TurnLeft();
            world->CastFrame();
            ExpectNoiseInColumnOrder(*world, size, random, replay, reference);
        }
    }
}

// Both surfaces show the same cast frame and share one generator, so the second drawing gets later
// draws and only its noise can differ.
TEST(DrawToBackBuffer, NoiseFramesDifferOnlyInWallPixels)
{
    auto world = MakeWorld();
    world->CastFrame();
    RandomGenerator random;
    MemorySurface first(640, 480, 640 * 4);
    MemorySurface second(640, 480, 640 * 4);
    world->DrawToBackBuffer(first, 640, 480, random);
    world->DrawToBackBuffer(second, 640, 480, random);
    int walls = 0;
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool wall = world->frame[(y * 72 / 480) * frameColumns + x * 128 / 640] == cellWall;
            if (!wall) {
                ASSERT_EQ(first.At(x, y), second.At(x, y)) << "(" << x << ", " << y << ")";
                continue;
            }
            ++walls;
            changed += first.At(x, y) != second.At(x, y) ? 1 : 0;
        }
    }
    // Makes sure the comparison covers a real amount of wall. The next check allows one percent of
    // wall pixels to match, since two random colours can coincide.
    EXPECT_GT(walls, 10000);
    EXPECT_GT(changed, walls * 99 / 100);
}

TEST(DrawToBackBuffer, PitchRule)
{
    // Pixel (x, y) is word x + y * (pitch / 4): a pitch that is not a multiple of 4 rounds
    // down, and whatever lies past the W pixels of a row is left as it was.
    struct Case {
        Size size;
        int pitch;
    };
    // In words, 320 * 4 + 3 = 1283 bytes gives 1283 / 4 = 320, the same as an unpadded row, while
    // 320 * 4 + 7 = 1287 gives 321, one spare word per row.
    const Case cases[] = {
        {{320, 240}, 320 * 4},      {{320, 240}, 320 * 4 + 4},  {{320, 240}, 320 * 4 + 3},
        {{320, 240}, 320 * 4 + 7},  {{320, 240}, 320 * 4 + 256}, {{640, 480}, 640 * 4 + 64},
        {{640, 480}, 640 * 4 + 1},  {{640, 480}, 1024 * 4},
    };
    for (const std::uint8_t noise : {std::uint8_t{0}, std::uint8_t{1}}) {
        auto world = MakeWorld();
        world->CastFrame();
        world->noiseColours = noise;
        world->solidColour = green;
        for (const Case& c : cases) {
            SCOPED_TRACE("pitch " + std::to_string(c.pitch) + (noise ? ", noise" : ", solid"));
            // Fresh generators for each case start in the same default state, so the two drawings
            // below can be compared pixel by pixel even with noise.
            RandomGenerator random;
            RandomGenerator replay;
            MemorySurface surface(c.size.width, c.size.height, c.pitch);
            world->DrawToBackBuffer(surface, c.size.width, c.size.height, random);
            EXPECT_TRUE(surface.OutsideUntouched());

            // The reference uses unpadded rows, so the comparison goes through At and not through
            // the raw storage.
            MemorySurface expected(c.size.width, c.size.height, c.size.width * 4);
            world->DrawToBackBufferPlain(expected, c.size.width, c.size.height, replay);
            for (int y = 0; y < c.size.height; ++y) {
                for (int x = 0; x < c.size.width; ++x) {
                    ASSERT_EQ(surface.At(x, y), expected.At(x, y)) << "(" << x << ", " << y << ")";
                }
            }
            EXPECT_EQ(random.state, replay.state);
        }
    }
}

TEST(DrawToBackBuffer, FastDrawingMatchesTheDefinitionOverManyViews)
{
    // Same pixels and same sequence afterwards as ColourAt and PutPixel column by column,
    // for both colourings, the two sizes, other sizes and padded rows.
    struct Views {
        Size size;
        std::vector<double> headings;
    };
    // Beyond the two supported sizes, 256x144 gives each cell exactly 2x2 pixels, 100x75 has fewer
    // pixel columns than the 128 cell columns and skips some, 129x73 doubles a single column and a
    // single row, and 1x1 reads only cell (0, 0).
    const Views views[] = {
        {{640, 480}, {0.0, 0.8, 2.1, -2.9, 4.4}},
        {{320, 240}, {0.0, 0.8, 2.1, -2.9, 4.4}},
        {{256, 144}, {0.8, -2.9}},
        {{100, 75}, {2.1, 4.4}},
        {{129, 73}, {0.0}},
        {{1, 1}, {0.0}},
    };
    int drawn = 0;
    for (const Views& set : views) {
        const Size size = set.size;
        for (const int padding : {0, 12}) {
            for (const std::uint8_t noise : {std::uint8_t{0}, std::uint8_t{1}}) {
                for (const double heading : set.headings) {
                    auto world = MakeWorld();
                    // Ties the position to the heading so that each heading also gets its own
                    // place: -2.9 gives x = 128 - 281.3 = -153.3 and y = 400 + 118.9 = 518.9.
                    SetPose(*world, 128.0 + 97.0 * heading, 400.0 - 41.0 * heading, heading);
                    world->CastFrame();
                    world->noiseColours = noise;
                    world->solidColour = 0xFF123456u;
                    const int pitch = size.width * 4 + padding;
                    RandomGenerator fastRandom;
                    // A different seed for each drawing, from 99 up to 162, copied to the
                    // reference so both start alike.
                    fastRandom.state = 99u + static_cast<std::uint32_t>(drawn);
                    RandomGenerator referenceRandom = fastRandom;
                    MemorySurface fast(size.width, size.height, pitch);
                    MemorySurface reference(size.width, size.height, pitch);
                    world->DrawToBackBuffer(fast, size.width, size.height, fastRandom);
                    world->DrawToBackBufferPlain(reference, size.width, size.height, referenceRandom);
                    // Compares the raw storage, padding included, which works because both
                    // surfaces have the same pitch.
                    ASSERT_TRUE(fast.storage == reference.storage)
                        << size.width << "x" << size.height << ", pitch " << pitch << ", noise " << int{noise}
                        << ", heading " << heading;
                    ASSERT_EQ(fastRandom.state, referenceRandom.state);
                    // Still needed after the storage comparison, since two drawings that spilled
                    // into the padding in the same way would compare equal.
                    ASSERT_TRUE(fast.OutsideUntouched());
                    ++drawn;
                }
            }
        }
    }
    // The sets hold 5 + 5 + 2 + 2 + 1 + 1 = 16 headings, each drawn with two paddings and two
    // colourings, so 16 * 4 = 64. Adding a size or heading means updating this count.
    EXPECT_EQ(drawn, 64);
}

}  // namespace
