#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/world_types.h"

using FileBytes = std::vector<unsigned char>;

// Pixels as 8-bit RGB: binary PPM (P6) when the name ends in ".ppm", PNG otherwise.
// `pixels` has `pitchWords` uint32 per row (0xAARRGGBB; alpha is dropped). Returns an empty
// string on success or what went wrong.
std::string EncodeImage(const std::string& name, const std::uint32_t* pixels, int width, int height,
                        int pitchWords, FileBytes& bytes);

// The cell frame as 72 lines of 128 digits, row 0 first.
FileBytes EncodeCells(const CellFrame& cells);
