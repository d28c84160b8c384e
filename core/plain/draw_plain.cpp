/*
 * Defines, one pixel at a time, what the screen shows for a finished cell frame.
 * DrawToBackBufferPlain locks the surface, PutEveryPixel visits the pixels, and ColourAt maps each
 * to a frame cell and its colour. If Lock fails, nothing is drawn and no random values are used.
 */
#include <cstdint>

#include "core/raycaster.h"

std::uint32_t Raycaster::ColourAt(int x, int y, int width, int height, RandomGenerator& random)
{
    // Widening to 64 bits before multiplying keeps large screens from overflowing. With 0 <= x <
    // width the quotient stays below frameColumns; width and height must be nonzero.
    const std::int64_t column = (static_cast<std::int64_t>(x) * frameColumns) / width;
    const std::int64_t row = (static_cast<std::int64_t>(y) * frameRows) / height;
    const std::int32_t value = frame[static_cast<std::size_t>(column + row * frameColumns)];
    if (value == cellEmpty) {
        return emptyColour;
    }
    if (value == cellWall) {
        if (noiseColours == 1) {
            // Separate statements fix the draw order as red, green, blue. Each channel is 0..254.
            const std::uint32_t r = static_cast<std::uint32_t>(random.Next() % 255);
            const std::uint32_t g = static_cast<std::uint32_t>(random.Next() % 255);
            const std::uint32_t b = static_cast<std::uint32_t>(random.Next() % 255);
            return opaqueAlpha | r << 16 | g << 8 | b;
        }
        return solidColour;
    }
    return panelColour;
}

void Raycaster::PutEveryPixel(PixelSurface& surface, int width, int height, RandomGenerator& random)
{
    // In noise mode the visiting order decides which random values each wall pixel gets, so
    // swapping the loops would change the picture.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            surface.PutPixel(x, y, ColourAt(x, y, width, height, random));
        }
    }
}

// The plain drawing, pixel by pixel as it is defined; DrawToBackBuffer (draw_fast.cpp)
// writes the same pixels faster.
void Raycaster::DrawToBackBufferPlain(PixelSurface& surface, int width, int height, RandomGenerator& random)
{
    if (!surface.Lock()) {
        return;
    }
    PutEveryPixel(surface, width, height, random);
    surface.Unlock();
}
