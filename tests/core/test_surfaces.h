#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/pixel_surface.h"

// A pixel surface over ordinary memory with any pitch in bytes, even one that is not a
// multiple of 4. Every byte starts as `marker`, so a write outside the pixels shows.
// `lockSucceeds` false makes Lock fail; the pixel address and pitch are set up front all
// the same, so that a drawing that ignores the failure is caught writing, not crashing.
class TestSurface : public PixelSurface {
public:
    TestSurface(int surfaceWidth, int surfaceHeight, int surfacePitch, std::uint8_t fill = 0xA5)
        : width(surfaceWidth),
          height(surfaceHeight),
          lockedPitch(surfacePitch),
          marker(fill),
          words((static_cast<std::size_t>(surfacePitch) * static_cast<std::size_t>(surfaceHeight) + 3) / 4)
    {
        std::memset(words.data(), marker, words.size() * 4);
        pitch = lockedPitch;
        pixels = words.data();
    }

    bool Lock() override
    {
        ++locks;
        if (!lockSucceeds) {
            return false;
        }
        pitch = lockedPitch;
        pixels = words.data();
        return true;
    }

    void Unlock() override { ++unlocks; }

    // Pixel (x, y) by the addressing rule: x + y * (pitch / 4), the division truncating.
    std::uint32_t At(int x, int y) const
    {
        return words[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(lockedPitch / 4)];
    }

    // True when every byte that is not part of a W x H pixel still holds the marker.
    bool OutsideUntouched() const
    {
        const std::size_t stride = static_cast<std::size_t>(lockedPitch / 4) * 4;
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        const std::size_t total = words.size() * 4;
        std::size_t from = 0;
        for (int y = 0; y <= height; ++y) {
            // The bytes between the end of the last row's pixels and the start of this one's.
            const std::size_t until = y < height ? static_cast<std::size_t>(y) * stride : total;
            if (!MarkerOnly(from, until)) {
                return false;
            }
            from = until + rowBytes;
        }
        return true;
    }

    bool Untouched() const { return MarkerOnly(0, words.size() * 4); }

    int width;
    int height;
    std::int32_t lockedPitch;
    std::uint8_t marker;
    std::vector<std::uint32_t> words;
    bool lockSucceeds = true;
    int locks = 0;
    int unlocks = 0;

private:
    bool MarkerOnly(std::size_t from, std::size_t until) const
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
        for (std::size_t index = from; index < until; ++index) {
            if (bytes[index] != marker) {
                return false;
            }
        }
        return true;
    }
};
