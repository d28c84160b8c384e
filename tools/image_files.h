#pragma once

#include <cstdint>
#include <string>

#include "core/world_types.h"

// Writers for the renderer's outputs. Each returns an empty string on success or a
// one-line description of what went wrong.

// Pixels as 8-bit RGB: binary PPM (P6) when `formatName` ends in ".ppm", PNG otherwise.
// The format comes from a name of its own because `path` may be a temporary one.
// `pixels` has `pitchWords` uint32 per row (0xAARRGGBB; alpha is dropped).
std::string WriteImageFile(const std::string& path, const std::string& formatName,
                           const std::uint32_t* pixels, int width, int height, int pitchWords);

// The cell frame as 72 lines of 128 digits, row 0 first.
std::string WriteCellsFile(const std::string& path, const CellFrame& cells);
