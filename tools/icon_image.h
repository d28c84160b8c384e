#pragma once

#include <cstdint>
#include <vector>

// A square of side `side` at (left, top) of an image of 0xAARRGGBB pixels, `pitchWords`
// uint32 per row, scaled to `size` by `size` pixels (size <= side). Each output pixel is
// the mean of the source area it covers, source pixels on its edges counted by the share
// that lies inside, so sizes that do not divide the side lose no row or column; each
// channel is averaged apart and rounded to nearest. The result is opaque, row by row.
std::vector<std::uint32_t> ScaleSquareByArea(const std::uint32_t* pixels, int pitchWords, int left, int top, int side,
                                             int size);
