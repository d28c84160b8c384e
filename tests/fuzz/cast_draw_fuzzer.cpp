// libFuzzer target: any bytes become a pose, a key sequence, a screen size, a colouring and a
// pitch; the frame is cast and drawn by the fast paths and by the plain definitions, on
// surfaces with guard words past every row and past the end. Any difference, any write
// outside the pixels, or any cell outside its allowed values stops the run.
//
// Input layout: byte 0 = options (bit 0 size, bits 1-2 colouring, bits 3-5 extra pitch
// words), bytes 1..24 = x, y, heading as raw doubles (a non-finite value counts as 0),
// the rest = keys, two bits each (forward, backward, left, right), at most 256.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/pixel_surface.h"
#include "core/raycaster.h"

namespace {

constexpr std::uint32_t guardWord = 0xA5C3E1F7u;
constexpr int guardRows = 2;

class GuardedSurface : public PixelSurface {
public:
    GuardedSurface(int width, int height, int extraWords)
        : rowWords(width + extraWords), rows(height), storage(static_cast<std::size_t>(rowWords) * (height + guardRows), guardWord)
    {
    }

    bool Lock() override
    {
        pitch = rowWords * 4;
        pixels = storage.data();
        return true;
    }
    void Unlock() override {}

    bool GuardsIntact(int width) const
    {
        for (int y = 0; y < rows + guardRows; ++y) {
            for (int x = y < rows ? width : 0; x < rowWords; ++x) {
                if (storage[static_cast<std::size_t>(y) * rowWords + x] != guardWord) {
                    return false;
                }
            }
        }
        return true;
    }

    int rowWords;
    int rows;
    std::vector<std::uint32_t> storage;
};

double FiniteOrZero(const std::uint8_t* bytes)
{
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return std::isfinite(value) ? value : 0.0;
}

void Check(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

const Raycaster& StartWorld()
{
    static const auto world = [] {
        RandomGenerator random;
        return std::make_unique<Raycaster>(random);
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 25) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const int width = (options & 1) != 0 ? 320 : 640;
    const int height = (options & 1) != 0 ? 240 : 480;
    const int colouring = (options >> 1) & 3;
    const int extraWords = (options >> 3) & 7;

    auto fast = std::make_unique<Raycaster>(StartWorld());
    fast->posX = FiniteOrZero(data + 1);
    fast->posY = FiniteOrZero(data + 9);
    fast->heading = FiniteOrZero(data + 17);
    static const std::uint32_t solid[] = {0, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    fast->noiseColours = colouring == 0 ? 1 : 0;
    fast->solidColour = solid[colouring];

    const std::size_t keyBytes = size - 25 < 64 ? size - 25 : 64;
    for (std::size_t i = 0; i < keyBytes; ++i) {
        for (int shift = 0; shift < 8; shift += 2) {
            fast->Move((data[25 + i] >> shift) & 3);
        }
    }
    auto reference = std::make_unique<Raycaster>(*fast);

    fast->CastFrame();
    reference->CastFramePlain(nullptr);
    Check(fast->frame == reference->frame);
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            const std::int32_t cell = fast->frame[row * frameColumns + column];
            if (row < 63) {
                Check(cell == cellEmpty || cell == cellWall);
            } else if (row == 63) {
                Check(cell == cellEmpty);
            } else {
                Check(cell == cellPanel);
            }
        }
    }

    // Both draws start from the same generator state, as after the map and a few frames.
    RandomGenerator fastRandom;
    fastRandom.Advance(76 + options);
    RandomGenerator referenceRandom = fastRandom;
    GuardedSurface fastSurface(width, height, extraWords);
    GuardedSurface referenceSurface(width, height, extraWords);
    fast->DrawToBackBuffer(fastSurface, width, height, fastRandom);
    reference->DrawToBackBufferPlain(referenceSurface, width, height, referenceRandom);
    Check(fastSurface.GuardsIntact(width));
    Check(fastSurface.storage == referenceSurface.storage);
    Check(fastRandom.state == referenceRandom.state);
    return 0;
}
