/*
 * Encodes pictures and cell frames into byte buffers, leaving the writing of files to the caller.
 * EncodeImage first packs the pixels into tight RGB triples, which then either follow a PPM header
 * or go through libpng, depending on the name's ending. EncodeCells produces the text form that
 * ParseCellsText reads back.
 */
#include "tools/image_files.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool EndsWithPpm(const std::string& name)
{
    // For a shorter name size() - 4 would wrap around and substr would throw.
    if (name.size() < 4) {
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return tail == ".ppm";
}

}  // namespace

std::string EncodeImage(const std::string& name, const std::uint32_t* pixels, int width, int height,
                        int pitchWords, FileBytes& bytes)
{
    FileBytes rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch and not by width, so padding words at the end of a row are
        // skipped.
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitchWords;
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }

    if (EndsWithPpm(name)) {
        const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        bytes.assign(header.begin(), header.end());
        bytes.insert(bytes.end(), rgb.begin(), rgb.end());
        return {};
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only works out the size needed; the second call does the
    // writing.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) {
        return std::string("cannot encode PNG: ") + image.message;
    }
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
        return std::string("cannot encode PNG: ") + image.message;
    }
    // The second call stores the number of bytes really written in `size`, so any surplus is cut
    // off.
    bytes.resize(size);
    return {};
}

FileBytes EncodeCells(const CellFrame& cells)
{
    FileBytes bytes;
    bytes.reserve(frameRows * (frameColumns + 1));
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            // Gives a single digit only for values 0 to 9.
            bytes.push_back(static_cast<unsigned char>('0' + cells[row * frameColumns + column]));
        }
        bytes.push_back('\n');
    }
    return bytes;
}
