#pragma once

#include <cstdint>
#include <vector>

// An image in memory for the tools' pictures: 0xAARRGGBB pixels, row by row. Writes
// outside the image are dropped, so drawing code can clip by simply drawing.
struct Picture {
    Picture(int pictureWidth, int pictureHeight, std::uint32_t background)
        : width(pictureWidth),
          height(pictureHeight),
          pixels(static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight), background)
    {
    }

    bool Inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    void Set(long long x, long long y, std::uint32_t colour)
    {
        if (Inside(x, y)) {
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
        }
    }

    std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }

    // Fills the rectangle [x0, x1) by [y0, y1), clipped to the image.
    void Fill(long long x0, long long y0, long long x1, long long y1, std::uint32_t colour);

    // A one-pixel line between two points given in pixel units (pixel (i, j) covers
    // [i, i + 1) by [j, j + 1)). The last pixel drawn is the one holding the end point,
    // exactly; a line that leaves the image ends in the pixel it leaves by. With `dash` > 0 only every other run of `dash` pixels is drawn.
    void Line(double x0, double y0, double x1, double y1, std::uint32_t colour, int dash = 0);

    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};
