// CastFrame and DrawToBackBuffer allocate nothing: every fast path, both screen sizes and
// every colouring, over a hundred frames of a moving view. This binary replaces the
// global allocation functions to count them, and for nothing else.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/fast_path.h"
#include "core/memory_surface.h"
#include "core/raycaster.h"

namespace {

long allocations = 0;

void* Allocate(std::size_t size)
{
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Over-aligned blocks come from malloc too (not every C library has aligned_alloc): the
// block is padded, and the address malloc gave is kept just below the aligned one.
void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++allocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    void* raw = std::malloc(size + align + sizeof(void*));
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    void** aligned = reinterpret_cast<void**>((first + align - 1) / align * align);
    aligned[-1] = raw;
    return aligned;
}

void FreeAligned(void* block)
{
    if (block != nullptr) {
        std::free(static_cast<void**>(block)[-1]);
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }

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
    const long before = allocations;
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
    return allocations - before;
}

std::vector<FastPath> AvailablePaths()
{
    std::vector<FastPath> paths{FastPath::portable};
    if (BestFastPath() == FastPath::avx2) {
        paths.push_back(FastPath::avx2);
    }
    return paths;
}

TEST(FastPathAllocations, NoneOverAHundredFramesOfCastAndDraw)
{
    for (FastPath path : AvailablePaths()) {
        ASSERT_TRUE(UseFastPath(path));
        for (const Case& frameCase : cases) {
            SCOPED_TRACE(std::string(path == FastPath::avx2 ? "avx2" : "portable") + ", " + frameCase.what);
            RandomGenerator random;
            Raycaster world(random);
            world.noiseColours = frameCase.noiseColours;
            world.solidColour = 0xFF0000FFu;
            MemorySurface surface(frameCase.width, frameCase.height, 4 * frameCase.width + 64);
            EXPECT_EQ(AllocationsOverFrames(world, surface, frameCase, countedFrames, false), 0);
        }
    }
    UseFastPath(BestFastPath());
}

TEST(FastPathAllocations, TheCountSeesAnAllocationAmongTheFrames)
{
    // Or the test above proves nothing: an allocation function that is not ours, or a
    // count that never runs.
    RandomGenerator random;
    Raycaster world(random);
    MemorySurface surface(320, 240, 4 * 320 + 64);
    EXPECT_EQ(AllocationsOverFrames(world, surface, cases[2], 10, true), 1);
}

}  // namespace
