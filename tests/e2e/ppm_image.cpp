/*
 * Turns a binary PPM file into packed colour values and answers questions about them. ReadPpm
 * loads the whole file, then ReadNumber moves one shared offset through width, height and maximum,
 * in that order. The image is filled in only after the checks have passed, so a rejected file
 * leaves the caller's image as it was.
 */
#include "tests/e2e/ppm_image.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// The header's numbers, separated by white space and possibly by comment lines.
bool ReadNumber(const std::string& data, std::size_t& at, int& value)
{
    for (;;) {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) {
            ++at;
        }
        if (at < data.size() && data[at] == '#') {
            while (at < data.size() && data[at] != '\n') {
                ++at;
            }
            // More white space or another comment may follow, so the scan starts over.
            continue;
        }
        break;
    }
    const std::size_t start = at;
    long number = 0;
    // Nine digits at most keep the value within int; a tenth starts the next number, so 1234567890
    // reads as 123456789, then 0.
    while (at < data.size() && data[at] >= '0' && data[at] <= '9' && at - start < 9) {
        number = number * 10 + (data[at] - '0');
        ++at;
    }
    value = static_cast<int>(number);
    return at > start;
}

}  // namespace

std::string ReadPpm(const std::string& path, PpmImage& image)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "cannot open " + path;
    }
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 2 || data[0] != 'P' || data[1] != '6') {
        return path + " is not a binary PPM (P6) picture";
    }
    std::size_t at = 2;
    int width = 0;
    int height = 0;
    int maximum = 0;
    if (!ReadNumber(data, at, width) || !ReadNumber(data, at, height) || !ReadNumber(data, at, maximum) ||
        width <= 0 || height <= 0 || (maximum != 255 && maximum != 65535)) {
        return path + " has a PPM header this reader does not take (8 or 16 bits per sample only)";
    }
    // 16-bit samples (ImageMagick's captures) are big-endian; from an 8-bit screen each is
    // the 8-bit value times 257, so the high byte is the value.
    const std::size_t sampleBytes = maximum == 65535 ? 2 : 1;
    // Skipping more than one byte could eat samples, as a value of 10 or 32 looks like white
    // space.
    ++at;  // the single white-space character before the samples
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (data.size() < at + 3 * sampleBytes * count) {
        return path + " is shorter than its header says";
    }
    image.width = width;
    image.height = height;
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto sample = [&](std::size_t channel) {
            return static_cast<std::uint32_t>(
                static_cast<unsigned char>(data[at + (3 * i + channel) * sampleBytes]));
        };
        // With 16-bit samples, blue of pixel 1 comes from at + (3 * 1 + 2) * 2 = at + 10.
        image.pixels[i] = (sample(0) << 16) | (sample(1) << 8) | sample(2);
    }
    return {};
}

std::string ColourName(std::uint32_t colour)
{
    // Exactly "#", six digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

std::uint32_t MostCommonColour(const PpmImage& image, int left, int top, int right, int bottom)
{
    std::map<std::uint32_t, long> counts;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            ++counts[image.At(x, y)];
        }
    }
    std::uint32_t best = 0;
    long bestCount = -1;
    // Keys ascend and only a higher count wins, so a tie goes to the smallest colour value; an
    // empty area gives 0.
    for (const auto& [colour, count] : counts) {
        if (count > bestCount) {
            best = colour;
            bestCount = count;
        }
    }
    return best;
}
