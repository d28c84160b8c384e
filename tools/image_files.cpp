#include "tools/image_files.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool EndsWithPpm(const std::string& path)
{
    if (path.size() < 4) {
        return false;
    }
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return tail == ".ppm";
}

std::string WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    return {};
}

}  // namespace

std::string WriteImageFile(const std::string& path, const std::string& formatName,
                           const std::uint32_t* pixels, int width, int height, int pitchWords)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitchWords;
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }

    if (EndsWithPpm(formatName)) {
        const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        std::vector<unsigned char> bytes(header.begin(), header.end());
        bytes.insert(bytes.end(), rgb.begin(), rgb.end());
        return WriteBytes(path, bytes);
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) {
        return std::string("cannot encode PNG: ") + image.message;
    }
    std::vector<unsigned char> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
        return std::string("cannot encode PNG: ") + image.message;
    }
    bytes.resize(size);
    return WriteBytes(path, bytes);
}

std::string WriteCellsFile(const std::string& path, const CellFrame& cells)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(frameRows * (frameColumns + 1));
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            bytes.push_back(static_cast<unsigned char>('0' + cells[row * frameColumns + column]));
        }
        bytes.push_back('\n');
    }
    return WriteBytes(path, bytes);
}
