#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pixel_surface.h"

// A pixel surface in ordinary memory, for tools, tests and benchmarks. The pitch in bytes
// may be larger than 4 * width, need not be a multiple of 4 (rows lie pitch / 4 words
// apart), and may be negative: then the rows run from the end of the storage towards its
// start. Every word starts as `fill`, so that a stray write past a row shows.
//
// For tests: `lockSucceeds` false makes Lock fail. The pixel address and pitch are set up
// front all the same, so that a drawing that ignores the failure is caught writing, not
// crashing.
class MemorySurface : public PixelSurface {
public:
    MemorySurface(int surfaceWidth, int surfaceHeight, int surfacePitch, std::uint32_t fill = 0xDEADBEEFu)
        : width(surfaceWidth),
          height(surfaceHeight),
          storage(StorageWords(surfacePitch, surfaceHeight), fill),
          lockedPitch(surfacePitch),
          fillWord(fill)
    {
        pitch = lockedPitch;
        pixels = FirstRow();
    }

    bool Lock() override
    {
        ++locks;
        if (!lockSucceeds) {
            return false;
        }
        pitch = lockedPitch;
        pixels = FirstRow();
        return true;
    }

    void Unlock() override { ++unlocks; }

    // Pixel (x, y) by the addressing rule: x + y * (pitch / 4) words from the first row,
    // the division truncating.
    std::uint32_t At(int x, int y) const { return storage[WordOf(x, y)]; }

    // True when every word that is not one of the W by H pixels still holds the fill.
    bool OutsideUntouched() const
    {
        std::vector<bool> pixel(storage.size(), false);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixel[WordOf(x, y)] = true;
            }
        }
        for (std::size_t index = 0; index < storage.size(); ++index) {
            if (!pixel[index] && storage[index] != fillWord) {
                return false;
            }
        }
        return true;
    }

    // True when no word has been written.
    bool Untouched() const
    {
        for (const std::uint32_t word : storage) {
            if (word != fillWord) {
                return false;
            }
        }
        return true;
    }

    int width;
    int height;
    std::vector<std::uint32_t> storage;
    std::int32_t lockedPitch;
    std::uint32_t fillWord;
    bool lockSucceeds = true;
    int locks = 0;
    int unlocks = 0;

private:
    // Enough whole words for `rows` rows of |pitch| bytes.
    static std::size_t StorageWords(int surfacePitch, int rows)
    {
        const std::size_t rowBytes = static_cast<std::size_t>(surfacePitch < 0 ? -surfacePitch : surfacePitch);
        return (rowBytes * static_cast<std::size_t>(rows < 0 ? 0 : rows) + 3) / 4;
    }

    // Word index of the first row: the start of the storage, or its last row for a
    // negative pitch.
    std::ptrdiff_t FirstRowIndex() const
    {
        return lockedPitch < 0 && height > 0 ? static_cast<std::ptrdiff_t>(height - 1) * (-lockedPitch / 4) : 0;
    }

    std::uint32_t* FirstRow() { return storage.data() + FirstRowIndex(); }

    std::size_t WordOf(int x, int y) const
    {
        return static_cast<std::size_t>(FirstRowIndex() + x + static_cast<std::ptrdiff_t>(y) * (lockedPitch / 4));
    }
};
