#pragma once
// Binary PPM (P6) pictures, the form the scripts convert every capture
// and reference into with ImageMagick.

#include <cstdint>
#include <string>
#include <vector>

struct PpmImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads path into image; an empty string on success, otherwise what is wrong.
std::string ReadPpm(const std::string& path, PpmImage& image);

std::string ColourName(std::uint32_t colour);  // "#rrggbb"

// The colour most pixels of the area (left/top included, right/bottom not) have: the
// background of a text, the face of a button. The area must lie inside the image.
std::uint32_t MostCommonColour(const PpmImage& image, int left, int top, int right, int bottom);
