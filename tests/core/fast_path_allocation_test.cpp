// CastFrame and DrawToBackBuffer allocate nothing: every fast path, both screen sizes and
// every colouring, over a hundred frames of a moving view. The binary links the
// counting allocator (tests/support), and nothing else needs it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/fast/fast_path.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"
#include "tests/core/on_every_path.h"
#include "tests/support/counting_allocator.h"

namespace {

constexpr int countedFrames = 100;

struct Case {
    const char* what;
    int width;
    int height;
    std::uint8_t noiseColours;
};

const Case cases[] = {
    {"640x480 noise", 640, 480, 1},
    {"640x480 solid", 640, 480, 0},
    {"320x240 noise", 320, 240, 1},
    {"320x240 solid", 320, 240, 0},
    // Wider than one band of columns, and narrower than the frame.
    {"1000x200 noise", 1000, 200, 1},
    {"100x60 noise", 100, 60, 1},
};

// Allocations made by `frames` frames of cast and draw, the view turning and moving
// between them.
long AllocationsOverFrames(Raycaster& world, MemorySurface& surface, const Case& frameCase, int frames,
                           bool allocateOnce)
{
    RandomGenerator random;
    const long before = counting_allocator::Allocations();
    for (int frame = 0; frame < frames; ++frame) {
        world.Move(frame % 7 == 3 ? Raycaster::moveForward : Raycaster::turnRight);
        world.CastFrame();
        world.DrawToBackBuffer(surface, frameCase.width, frameCase.height, random);
        if (allocateOnce && frame == frames / 2) {
            static int* volatile kept;
            kept = new int[4];
            delete[] kept;
        }
    }
    return counting_allocator::Allocations() - before;
}

class FastPathAllocations : public OnEveryPath {};

TEST_P(FastPathAllocations, NoneOverAHundredFramesOfCastAndDraw)
{
    for (const Case& frameCase : cases) {
        SCOPED_TRACE(frameCase.what);
        RandomGenerator random;
        Raycaster world(random);
        world.noiseColours = frameCase.noiseColours;
        world.solidColour = 0xFF0000FFu;
        MemorySurface surface(frameCase.width, frameCase.height, 4 * frameCase.width + 64);
        EXPECT_EQ(AllocationsOverFrames(world, surface, frameCase, countedFrames, false), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Path, FastPathAllocations, testing::ValuesIn(allFastPaths), PathParamName);

TEST(AllocationCount, SeesAnAllocationAmongTheFrames)
{
    // Or the test above proves nothing: an allocation function that is not ours, or a
    // count that never runs.
    RandomGenerator random;
    Raycaster world(random);
    MemorySurface surface(320, 240, 4 * 320 + 64);
    EXPECT_EQ(AllocationsOverFrames(world, surface, cases[2], 10, true), 1);
}

}  // namespace
