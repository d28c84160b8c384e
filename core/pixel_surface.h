#pragma once

#include <cstdint>

// A lockable 32-bit pixel surface. After a successful Lock, `pixels` is the address of
// pixel (0, 0) and `pitch` the distance in bytes between the starts of two rows; pixel
// (x, y) is the uint32 at index x + y * (pitch / 4).
class PixelSurface {
public:
    virtual ~PixelSurface() = default;

    virtual bool Lock() = 0;
    virtual void Unlock() = 0;

    void PutPixel(int x, int y, std::uint32_t colour)
    {
        pixels[x + y * (pitch / 4)] = colour;
    }

    std::int32_t pitch = 0;
    std::uint32_t* pixels = nullptr;
};
