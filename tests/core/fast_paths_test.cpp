// The fast frame paths against the plain ones: the same cells from CastFrame as from the
// column-by-column cast, and the same pixels (padding included) and the same generator
// state from DrawToBackBuffer as from the pixel-by-pixel definition.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/fast/fast_path.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tests/core/on_every_path.h"
#include "tests/core/poses.h"

namespace {

// Every byte of an untouched word; a word of them cannot be a colour of the frame (no
// opaque alpha).
constexpr unsigned char paddingByte = 0x5A;
constexpr std::uint32_t paddingWord = 0x5A5A5A5Au;

struct Colouring {
    const char* name;
    std::uint8_t noiseColours;
    std::uint32_t solidColour;
};

// Noise, the three colours of the settings window, and the odd cases of the fields: a
// noiseColours value that is neither 0 nor 1 draws solid, and the colour before the
// settings window has set one is 0.
const Colouring colourings[] = {
    {"noise", 1, 0xFF00FF00u},
    {"red", 0, 0xFFFF0000u},
    {"green", 0, 0xFF00FF00u},
    {"blue", 0, 0xFF0000FFu},
    {"noiseColours 2", 2, 0xFF0000FFu},
    {"unset colour", 0, 0x00000000u},
};

struct ScreenSize {
    int width;
    int height;
};

const ScreenSize demoSizes[] = {{640, 480}, {320, 240}};

// Compares two surfaces' whole storage, padding included, naming the first difference.
testing::AssertionResult SameWords(const std::vector<std::uint32_t>& expected,
                                   const std::vector<std::uint32_t>& actual, int pitchWords)
{
    if (expected.size() != actual.size()) {
        return testing::AssertionFailure() << "storage sizes differ";
    }
    if (std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(std::uint32_t)) == 0) {
        return testing::AssertionSuccess();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            std::size_t differing = 0;
            for (std::size_t k = i; k < expected.size(); ++k) {
                differing += expected[k] != actual[k] ? 1 : 0;
            }
            return testing::AssertionFailure()
                   << differing << " words differ; first at x " << i % pitchWords << ", y "
                   << i / pitchWords << ": expected 0x" << std::hex << expected[i] << ", got 0x"
                   << actual[i];
        }
    }
    return testing::AssertionSuccess();
}

// The fast drawing on `fast` against the plain one on `reference` (of the same size):
// the same pixels, and every padding word after the rows still as it was.
testing::AssertionResult SamePixelsUntouchedPadding(const MemorySurface& reference, const MemorySurface& fast,
                                                    int width, int height)
{
    const std::size_t referenceWords = static_cast<std::size_t>(reference.lockedPitch / 4);
    const std::size_t fastWords = static_cast<std::size_t>(fast.lockedPitch / 4);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* expected = &reference.storage[y * referenceWords];
        const std::uint32_t* actual = &fast.storage[y * fastWords];
        if (std::memcmp(expected, actual, rowBytes) != 0) {
            int x = 0;
            int differing = 0;
            for (int k = width - 1; k >= 0; --k) {
                if (expected[k] != actual[k]) {
                    x = k;
                    ++differing;
                }
            }
            return testing::AssertionFailure() << differing << " pixels of row " << y << " differ, first at x " << x
                                               << ": expected 0x" << std::hex << expected[x] << ", got 0x"
                                               << actual[x];
        }
        for (std::size_t k = static_cast<std::size_t>(width); k < fastWords; ++k) {
            if (actual[k] != paddingWord) {
                return testing::AssertionFailure() << "padding word " << k << " after row " << y << " was written";
            }
        }
    }
    return testing::AssertionSuccess();
}

// A surface of the given size, reused from one comparison to the next (a fresh 1 MB
// buffer per drawing would cost more than the drawing), with every word reset to the
// padding value.
MemorySurface& CleanSurface(int width, int height, int pitch)
{
    static std::vector<std::unique_ptr<MemorySurface>> surfaces;
    for (const auto& surface : surfaces) {
        if (surface->width == width && surface->height == height && surface->lockedPitch == pitch) {
            std::memset(surface->storage.data(), paddingByte, surface->storage.size() * sizeof(std::uint32_t));
            surface->locks = 0;
            surface->unlocks = 0;
            return *surface;
        }
    }
    surfaces.push_back(std::make_unique<MemorySurface>(width, height, pitch, paddingWord));
    return *surfaces.back();
}

// Draws `world` with the plain definition once, then with the fast path in use at a pitch
// of exactly 4 * width and at the back buffer's padded pitch, and compares pixels, padding
// and the generator state afterwards.
void ExpectSameDrawing(Raycaster& world, int width, int height, std::uint32_t startState)
{
    const int paddedPitch = 4 * width + 64;
    MemorySurface& reference = CleanSurface(width, height, paddedPitch);
    RandomGenerator referenceRandom{startState};
    world.DrawToBackBufferPlain(reference, width, height, referenceRandom);

    for (int pitch : {4 * width, paddedPitch + 4}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        MemorySurface& fast = CleanSurface(width, height, pitch);
        RandomGenerator fastRandom{startState};
        world.DrawToBackBuffer(fast, width, height, fastRandom);
        EXPECT_EQ(fast.locks, 1);
        EXPECT_EQ(fast.unlocks, 1);
        EXPECT_EQ(fastRandom.state, referenceRandom.state);
        EXPECT_TRUE(SamePixelsUntouchedPadding(reference, fast, width, height));
    }
}

// Draws `world` with the plain definition on `plain` and with the fast path in use on
// `fast`, both from the generator state `start`: the whole storage (rows `pitchWords`
// apart in a message) and the state afterwards must be the same.
void ExpectSameStorage(Raycaster& world, MemorySurface& plain, MemorySurface& fast, int width, int height,
                       std::uint32_t start, int pitchWords)
{
    RandomGenerator plainRandom{start};
    RandomGenerator fastRandom{start};
    world.DrawToBackBufferPlain(plain, width, height, plainRandom);
    world.DrawToBackBuffer(fast, width, height, fastRandom);
    EXPECT_TRUE(SameWords(plain.storage, fast.storage, pitchWords));
    EXPECT_EQ(fastRandom.state, plainRandom.state);
}

// --- CastFrame ---------------------------------------------------------------------

// Puts both worlds at the pose, then casts `fast` with the path in use, over a stale frame
// of walls that must not show through, and `plain` column by column.
void CastBoth(Raycaster& fast, Raycaster& plain, double x, double y, double heading)
{
    for (Raycaster* world : {&fast, &plain}) {
        world->posX = x;
        world->posY = y;
        world->heading = heading;
    }
    fast.frame.fill(cellWall);
    fast.CastFrame();
    plain.CastFramePlain(nullptr);
}

class FastCast : public OnEveryPath {};

TEST_P(FastCast, SameCellsAsThePlainCastOverAllViews)
{
    RandomGenerator random;
    Raycaster fast(random);
    Raycaster plain = fast;
    const std::vector<poses::View> views = poses::ComparisonViews(plain);
    ASSERT_GE(views.size(), 200u);
    {
        int differingViews = 0;
        for (const poses::View& view : views) {
            CastBoth(fast, plain, view.posX, view.posY, view.heading);
            if (fast.frame != plain.frame) {
                ++differingViews;
                int cells = 0;
                int first = -1;
                for (int n = 0; n < frameCells; ++n) {
                    if (fast.frame[n] != plain.frame[n]) {
                        cells += 1;
                        first = first < 0 ? n : first;
                    }
                }
                ADD_FAILURE() << view.name << " (" << view.posX << ", "
                              << view.posY << ", heading " << view.heading << "): " << cells
                              << " cells differ, first column " << first % frameColumns << " row "
                              << first / frameColumns;
            }
        }
        EXPECT_EQ(differingViews, 0);
    }
}

TEST_P(FastCast, SameCellsAsThePlainCastOnExtremePoses)
{
    // Far outside the map the face offsets leave the 32-bit range, a hair from a face the
    // slices grow too tall for the pattern row formula: the columns the lanes leave to
    // the scalar steps.
    RandomGenerator random;
    Raycaster fast(random);
    Raycaster plain = fast;
    std::vector<poses::ExtremePose> extremes = poses::ExtremePoses(plain);
    // No position at all: every crossing is undefined, and every walk must still end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    extremes.push_back({"x undefined", nan, 100.0, 0.3, false});
    extremes.push_back({"y undefined", 300.0, nan, 2.0, false});
    extremes.push_back({"infinitely far right", infinity, 100.0, 0.5, false});
    extremes.push_back({"infinitely far above", 300.0, -infinity, -1.0, false});
    for (const poses::ExtremePose& pose : extremes) {
        CastBoth(fast, plain, pose.x, pose.y, pose.heading);
        EXPECT_EQ(fast.frame, plain.frame) << pose.what;
    }
}

TEST_P(FastCast, StartsFromTheTemplateAndTheMap)
{
    RandomGenerator random;
    Raycaster fast(random);
    std::mt19937 generator(7u);
    for (std::int32_t& cell : fast.templateFrame) {
        cell = static_cast<std::int32_t>(generator() % 5u);
    }
    fast.map[2] |= 1u << 5;
    fast.map[7] = 0;
    Raycaster plain = fast;
    for (double heading : {0.0, 1.0, 2.5, -2.0}) {
        CastBoth(fast, plain, fast.posX, fast.posY, heading);
        EXPECT_EQ(fast.frame, plain.frame) << "heading " << heading;
    }
}

TEST_P(FastCast, SameCellsWithOtherViewingConstants)
{
    // The fast cast keeps the cosines of the relative angles from frame to frame: a changed
    // field of view must be seen. Shapes it has no fast form for (other column counts,
    // views of more than 64 rows) must still cast as the plain cast does.
    struct Constants {
        const char* what;
        double halfFov;
        double angleStep;
        double projDist;
        std::int32_t viewRows;
        std::int32_t centreRow;
        std::int32_t columns;
    };
    RandomGenerator random;
    const Raycaster standard(random);
    const Constants table[] = {
        {"standard", standard.halfFov, standard.angleStep, standard.projDist, 64, 32, 128},
        {"wider field", standard.halfFov * 1.5, standard.angleStep * 1.5, standard.projDist, 64, 32, 128},
        {"narrower field", standard.halfFov * 0.25, standard.angleStep * 0.25, standard.projDist, 64, 32, 128},
        {"turned field", standard.halfFov * 1.2, standard.angleStep * 0.25, standard.projDist, 64, 32, 128},
        {"standard again", standard.halfFov, standard.angleStep, standard.projDist, 64, 32, 128},
        {"short view", standard.halfFov, standard.angleStep, standard.projDist, 1, 32, 128},
        {"two rows", standard.halfFov, standard.angleStep, standard.projDist, 2, 0, 128},
        {"low horizon", standard.halfFov, standard.angleStep, standard.projDist, 30, 50, 128},
        {"65 rows", standard.halfFov, standard.angleStep, standard.projDist, 65, 32, 128},
        {"into the panel", standard.halfFov, standard.angleStep, standard.projDist, 72, 40, 128},
        {"half the columns", standard.halfFov, standard.angleStep, standard.projDist, 64, 32, 64},
        {"huge slices", standard.halfFov, standard.angleStep, 1e12, 64, 32, 128},
        {"flat slices", standard.halfFov, standard.angleStep, 1e-3, 64, 32, 128},
        {"negative horizon", standard.halfFov, standard.angleStep, standard.projDist, 64, -20, 128},
    };
    const double headings[] = {0.0, 0.3, 2.0, -1.1};
    {
        for (const Constants& constants : table) {
            Raycaster fast(random);
            fast.halfFov = constants.halfFov;
            fast.angleStep = constants.angleStep;
            fast.projDist = constants.projDist;
            fast.viewRows = constants.viewRows;
            fast.centreRow = constants.centreRow;
            fast.columns = constants.columns;
            fast.posX = 300.0;
            fast.posY = 420.0;
            Raycaster plain = fast;
            for (double heading : headings) {
                CastBoth(fast, plain, fast.posX, fast.posY, heading);
                EXPECT_EQ(fast.frame, plain.frame) << constants.what << ", heading " << heading;
            }
        }
    }
}

TEST_P(FastCast, PlainCastStillRecordsTheColumnHits)
{
    RandomGenerator random;
    Raycaster world(random);
    ColumnHit hits[frameColumns];
    world.CastFramePlain(hits);
    const CellFrame plainFrame = world.frame;
    // The start view: columns 65..127 face the wall of cell (3, 2) at perp 64.
    EXPECT_EQ(hits[100].side, 1);
    EXPECT_DOUBLE_EQ(hits[100].perp, 64.0);
    world.CastFrame();
    EXPECT_EQ(world.frame, plainFrame);
}

// --- DrawToBackBuffer on the demo's sizes ---------------------------------------------

// The views are split in groups so that the comparisons can run side by side.
constexpr int viewGroups = 12;

class FastDrawOverViews : public OnEveryPathOf<std::tuple<FastPath, int>> {};

TEST_P(FastDrawOverViews, SamePixelsAndGeneratorStateAsThePlainDrawing)
{
    const int group = std::get<1>(GetParam());
    RandomGenerator random;
    Raycaster world(random);
    const std::vector<poses::View> views = poses::ComparisonViews(world);
    ASSERT_GE(views.size(), 200u);
    std::mt19937 stateGenerator(99u + static_cast<unsigned>(group));
    for (std::size_t n = static_cast<std::size_t>(group); n < views.size(); n += viewGroups) {
        const poses::View& view = views[n];
        world.posX = view.posX;
        world.posY = view.posY;
        world.heading = view.heading;
        world.CastFramePlain(nullptr);
        for (const ScreenSize& size : demoSizes) {
            for (std::size_t c = 0; c < std::size(colourings); ++c) {
                // The four colourings of the settings window for every view, and one of
                // the odd field values in turn.
                if (c >= 4 && c != 4 + n % 2) {
                    continue;
                }
                const Colouring& colouring = colourings[c];
                SCOPED_TRACE(view.name + ", " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + ", " + colouring.name);
                world.noiseColours = colouring.noiseColours;
                world.solidColour = colouring.solidColour;
                // The program's own state after the map for the start view, any other
                // state elsewhere.
                const std::uint32_t start = n == 0 ? random.state : static_cast<std::uint32_t>(stateGenerator());
                ExpectSameDrawing(world, size.width, size.height, start);
            }
        }
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PathAndViewGroup, FastDrawOverViews,
                         testing::Combine(testing::ValuesIn(allFastPaths), testing::Range(0, viewGroups)),
                         [](const testing::TestParamInfo<std::tuple<FastPath, int>>& param) {
                             return std::string(FastPathName(std::get<0>(param.param))) + "_views" +
                                    std::to_string(std::get<1>(param.param));
                         });

// --- DrawToBackBuffer on other frames and sizes -----------------------------------------

// Frames no cast produces: every cell value, walls in the panel band, all walls.
std::vector<CellFrame> UnusualFrames()
{
    std::vector<CellFrame> frames;
    std::mt19937 generator(5u);
    CellFrame mixed{};
    for (std::int32_t& cell : mixed) {
        const std::int32_t values[] = {0, 1, 1, 2, 3, -1, 1, 0};
        cell = values[generator() % 8u];
    }
    frames.push_back(mixed);
    CellFrame walls{};
    walls.fill(cellWall);
    frames.push_back(walls);
    CellFrame stripes{};
    for (int n = 0; n < frameCells; ++n) {
        stripes[n] = (n % frameColumns) % 3 == 0 ? cellWall : (n / frameColumns) % 2 == 0 ? cellEmpty : cellPanel;
    }
    frames.push_back(stripes);
    return frames;
}

class FastDraw : public OnEveryPath {};

TEST_P(FastDraw, SameAsThePlainDrawingOnUnusualFramesAndSizes)
{
    // Narrower and lower than the frame, odd sizes, and wider than one band of columns.
    const ScreenSize sizes[] = {{1, 1},     {3, 2},    {7, 5},     {100, 60}, {127, 71},
                                {129, 73},  {333, 250}, {641, 481}, {800, 600}, {1300, 37}};
    RandomGenerator random;
    Raycaster world(random);
    std::uint32_t start = 12345u;
    for (const CellFrame& frame : UnusualFrames()) {
        world.frame = frame;
        for (const ScreenSize& size : sizes) {
            for (const Colouring& colouring : {colourings[0], colourings[1], colourings[4]}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                             colouring.name);
                world.noiseColours = colouring.noiseColours;
                world.solidColour = colouring.solidColour;
                ExpectSameDrawing(world, size.width, size.height, start);
                start = start * 2654435761u + 1u;
            }
        }
    }
}

TEST_P(FastDraw, UnevenAndNegativePitchesAddressRowsAsPlainDrawingDoes)
{
    RandomGenerator random;
    Raycaster world(random);
    world.CastFramePlain(nullptr);
    {
        for (const Colouring& colouring : {colourings[0], colourings[3]}) {
            world.noiseColours = colouring.noiseColours;
            world.solidColour = colouring.solidColour;
            // A pitch that is no multiple of 4 addresses rows pitch / 4 words apart.
            for (int pitch : {4 * 320 + 5, 4 * 320 + 3}) {
                SCOPED_TRACE(std::string(colouring.name) + ", pitch " + std::to_string(pitch));
                MemorySurface plain(320, 240, pitch);
                MemorySurface fast(320, 240, pitch);
                ExpectSameStorage(world, plain, fast, 320, 240, 77u, pitch / 4);
            }
            SCOPED_TRACE(std::string(colouring.name) + ", bottom-up rows");
            // Rows from the bottom of the storage to the top: a negative pitch.
            MemorySurface plain(320, 240, -4 * 330, paddingWord);
            MemorySurface fast(320, 240, -4 * 330, paddingWord);
            ExpectSameStorage(world, plain, fast, 320, 240, 78u, 330);
        }
    }
}

TEST_P(FastDraw, OverlappingRowsEndWithThePlainOrdersColours)
{
    // With a pitch below 4 * width a pixel is written more than once, and the last write
    // of the plain column-by-column order is the one that stays.
    RandomGenerator random;
    Raycaster world(random);
    world.CastFramePlain(nullptr);
    for (int pitch : {4 * 320 - 40, 4, 0}) {
        for (const Colouring& colouring : {colourings[0], colourings[2]}) {
            SCOPED_TRACE(std::string(colouring.name) + ", pitch " + std::to_string(pitch));
            world.noiseColours = colouring.noiseColours;
            world.solidColour = colouring.solidColour;
            // Storage for the last row's reach, whatever the pitch.
            const std::size_t words = static_cast<std::size_t>(pitch / 4) * 239 + 320;
            MemorySurface plain(320, 1, 4 * static_cast<int>(words));
            MemorySurface fast(320, 1, 4 * static_cast<int>(words));
            plain.lockedPitch = pitch;
            fast.lockedPitch = pitch;
            ExpectSameStorage(world, plain, fast, 320, 240, 5u, 320);
        }
    }
}

TEST_P(FastDraw, FailedLockWritesNothingAndDrawsNothing)
{
    // A surface that cannot be locked is neither written nor unlocked, and the sequence
    // stays where it was: for the fast drawing and the plain one, in both colourings.
    struct Case {
        bool plain;
        Colouring colouring;
        int pitch;
    };
    const Colouring noiseUnsetColour{"noise, colour unset", 1, 0x00000000u};
    const Case cases[] = {
        {false, colourings[0], 4 * 640 + 64}, {false, colourings[1], 4 * 640 + 64},
        {false, colourings[5], 4 * 640},      {false, noiseUnsetColour, 4 * 640},
        {true, colourings[5], 4 * 640},       {true, noiseUnsetColour, 4 * 640},
    };
    RandomGenerator random;
    Raycaster world(random);
    world.CastFramePlain(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plain ? "plain" : "fast") + ", " + c.colouring.name + ", pitch " +
                     std::to_string(c.pitch));
        world.noiseColours = c.colouring.noiseColours;
        world.solidColour = c.colouring.solidColour;
        MemorySurface surface(640, 480, c.pitch, paddingWord);
        surface.lockSucceeds = false;
        RandomGenerator drawn{4242u};
        if (c.plain) {
            world.DrawToBackBufferPlain(surface, 640, 480, drawn);
        } else {
            world.DrawToBackBuffer(surface, 640, 480, drawn);
        }
        EXPECT_EQ(surface.locks, 1);
        EXPECT_EQ(surface.unlocks, 0);
        EXPECT_EQ(drawn.state, 4242u);
        EXPECT_TRUE(surface.Untouched());
    }
}

TEST_P(FastDraw, EmptyScreenLocksAndUnlocksOnly)
{
    RandomGenerator random;
    Raycaster world(random);
    world.CastFramePlain(nullptr);
    for (const ScreenSize& size : {ScreenSize{0, 480}, ScreenSize{640, 0}, ScreenSize{-3, 10}}) {
        MemorySurface surface(16, 4, 64, paddingWord);
        RandomGenerator drawn{9u};
        world.DrawToBackBuffer(surface, size.width, size.height, drawn);
        EXPECT_EQ(surface.locks, 1);
        EXPECT_EQ(surface.unlocks, 1);
        EXPECT_EQ(drawn.state, 9u);
        EXPECT_EQ(std::vector<std::uint32_t>(surface.storage.size(), paddingWord), surface.storage);
    }
}

TEST_P(FastDraw, ConsecutiveFramesContinueTheSequence)
{
    // The program draws frame after frame from one sequence: the fast drawing must hand
    // the next frame exactly the state the plain one would.
    RandomGenerator random;
    Raycaster world(random);
    world.CastFramePlain(nullptr);
    MemorySurface plain(640, 480, 4 * 640 + 64);
    MemorySurface fast(640, 480, 4 * 640 + 64);
    RandomGenerator plainRandom = random;
    RandomGenerator fastRandom = random;
    for (int frame = 0; frame < 3; ++frame) {
        world.DrawToBackBufferPlain(plain, 640, 480, plainRandom);
        world.DrawToBackBuffer(fast, 640, 480, fastRandom);
        ASSERT_EQ(fastRandom.state, plainRandom.state) << "frame " << frame;
        ASSERT_TRUE(SameWords(plain.storage, fast.storage, 640 + 16)) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Path, FastCast, testing::ValuesIn(allFastPaths), PathParamName);
INSTANTIATE_TEST_SUITE_P(Path, FastDraw, testing::ValuesIn(allFastPaths), PathParamName);

TEST(FastPathChoice, PortableIsAlwaysAvailableAndTheBestIsTheDefault)
{
    EXPECT_EQ(ActiveFastPath(), BestFastPath());
    EXPECT_TRUE(UseFastPath(FastPath::portable));
    EXPECT_EQ(ActiveFastPath(), FastPath::portable);
    EXPECT_TRUE(UseFastPath(BestFastPath()));
    EXPECT_EQ(ActiveFastPath(), BestFastPath());
    // The default is the widest path there is.
    for (FastPath path : allFastPaths) {
        if (static_cast<int>(path) > static_cast<int>(BestFastPath())) {
            EXPECT_FALSE(FastPathAvailable(path)) << FastPathName(path);
        }
    }
}

TEST(FastPathChoice, NamesRoundTripAndUnknownNamesAreRefused)
{
    for (FastPath path : allFastPaths) {
        FastPath named = FastPath::portable;
        EXPECT_TRUE(FastPathNamed(FastPathName(path), named)) << FastPathName(path);
        EXPECT_EQ(named, path);
    }
    for (const char* name : {"", "AVX2", "avx", "avx5120", "portable ", "sse"}) {
        FastPath unchanged = FastPath::sse2;
        EXPECT_FALSE(FastPathNamed(name, unchanged)) << '"' << name << '"';
        EXPECT_EQ(unchanged, FastPath::sse2);
    }
}

TEST(FastPathChoice, AnUnavailablePathIsRefusedAndThePathInUseStays)
{
    std::vector<FastPath> unavailable{static_cast<FastPath>(-1), static_cast<FastPath>(std::size(allFastPaths))};
    for (FastPath path : allFastPaths) {
        if (!FastPathAvailable(path)) {
            unavailable.push_back(path);
        }
    }
    for (FastPath path : unavailable) {
        ASSERT_TRUE(UseFastPath(FastPath::portable));
        EXPECT_FALSE(UseFastPath(path)) << static_cast<int>(path);
        EXPECT_EQ(ActiveFastPath(), FastPath::portable);
    }
    UseFastPath(BestFastPath());
}

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
TEST(FastPathChoice, TheBuildHasEveryPathTheProcessorCanRun)
{
    // The vector kernels come from files compiled for their own instruction sets: a build
    // that lost those settings would quietly fall back to a narrower path. SSE2 is the
    // baseline of every x86 build of the program.
    __builtin_cpu_init();
    EXPECT_TRUE(FastPathAvailable(FastPath::sse2));
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_TRUE(FastPathAvailable(FastPath::avx2));
    }
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")) {
        EXPECT_TRUE(FastPathAvailable(FastPath::avx512));
    }
}
#endif

#if defined(__wasm_simd128__)
TEST(FastPathChoice, AWasmSimdBuildRunsItsVectorPath)
{
    // A module built with SIMD instructions only loads where they run, so its vector path
    // is always there, and it is the one chosen.
    EXPECT_TRUE(FastPathAvailable(FastPath::simd128));
    EXPECT_EQ(BestFastPath(), FastPath::simd128);
}
#endif

}  // namespace
