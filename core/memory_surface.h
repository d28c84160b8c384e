#pragma once

#include <cstdint>
#include <vector>

#include "core/pixel_surface.h"

// A pixel surface in ordinary memory, for tools, tests and benchmarks. The pitch may be
// larger than 4 * width; the padding words after each row are filled with `padding` so
// that a stray write past a row shows.
class MemorySurface : public PixelSurface {
public:
    MemorySurface(int surfaceWidth, int surfaceHeight, int surfacePitch,
                  std::uint32_t padding = 0xDEADBEEFu)
        : width(surfaceWidth),
          height(surfaceHeight),
          storage(static_cast<std::size_t>(surfacePitch / 4) * static_cast<std::size_t>(surfaceHeight),
                  padding),
          lockedPitch(surfacePitch)
    {
    }

    bool Lock() override
    {
        pitch = lockedPitch;
        pixels = storage.data();
        ++locks;
        return true;
    }

    void Unlock() override { ++unlocks; }

    std::uint32_t At(int x, int y) const
    {
        return storage[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * (lockedPitch / 4)];
    }

    int width;
    int height;
    std::vector<std::uint32_t> storage;
    std::int32_t lockedPitch;
    int locks = 0;
    int unlocks = 0;
};
