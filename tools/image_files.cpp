#include "tools/image_files.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool EndsWithPpm(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return tail == ".ppm";
}

// Creates a new file next to `path` (never an existing one) and writes the bytes to it.
bool WriteTemporary(const std::string& path, const FileBytes& bytes, std::string& temporary, std::string& error)
{
    std::vector<char> pattern(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    temporary = pattern.data();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // mkstemp makes the file private; an output file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0 || close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string EncodeImage(const std::string& name, const std::uint32_t* pixels, int width, int height,
                        int pitchWords, FileBytes& bytes)
{
    FileBytes rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y) {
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
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) {
        return std::string("cannot encode PNG: ") + image.message;
    }
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
        return std::string("cannot encode PNG: ") + image.message;
    }
    bytes.resize(size);
    return {};
}

FileBytes EncodeCells(const CellFrame& cells)
{
    FileBytes bytes;
    bytes.reserve(frameRows * (frameColumns + 1));
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            bytes.push_back(static_cast<unsigned char>('0' + cells[row * frameColumns + column]));
        }
        bytes.push_back('\n');
    }
    return bytes;
}

std::string WriteAllOrNothing(const std::vector<std::pair<std::string, FileBytes>>& files)
{
    std::vector<std::string> temporaries;
    std::string error;
    for (const auto& [path, bytes] : files) {
        std::string temporary;
        const bool written = WriteTemporary(path, bytes, temporary, error);
        if (!temporary.empty()) {
            temporaries.push_back(temporary);
        }
        if (!written) {
            break;
        }
    }
    if (error.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) {
                error = "cannot write " + files[i].first + ": " + std::strerror(errno);
                // Take back what was already put in place, so that nothing is left half done.
                for (std::size_t done = 0; done < i; ++done) {
                    std::remove(files[done].first.c_str());
                }
                break;
            }
            temporaries[i].clear();
        }
    }
    for (const std::string& temporary : temporaries) {
        if (!temporary.empty()) {
            std::remove(temporary.c_str());
        }
    }
    return error;
}
