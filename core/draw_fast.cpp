/*
 * Forwards back-buffer drawing to DrawToBackBufferReference, passing on the caller's own generator
 * by reference.
 */
#include "core/raycaster.h"

void Raycaster::DrawToBackBuffer(PixelSurface& surface, int width, int height,
                                 RandomGenerator& random)
{
    DrawToBackBufferReference(surface, width, height, random);
}
