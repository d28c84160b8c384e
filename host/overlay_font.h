#pragma once

#include <cstdint>

#include "host/graphics.h"

// A bold 12-unit Arial created with the device and released with it.
class OverlayFont {
public:
    explicit OverlayFont(Graphics& boundGraphics) : graphics(boundGraphics), font(nullptr), colour(0) {}

    // Shows an error box and carries on without a font when creation fails.
    void Create();
    void Release();

    Graphics& graphics;
    LPD3DXFONT font;
    std::uint32_t colour;
};
