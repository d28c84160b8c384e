#pragma once

#include "core/pixel_surface.h"
#include "host/graphics.h"

// The back buffer as a pixel surface for the colouring: Lock stores the pitch and pixel
// address of the locked back buffer.
class BackBufferWriter : public PixelSurface {
public:
    explicit BackBufferWriter(Graphics& boundGraphics) : graphics(boundGraphics) {}

    bool Lock() override;
    void Unlock() override;

    Graphics& graphics;
};
