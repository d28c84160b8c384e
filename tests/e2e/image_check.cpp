// Compares captures of the demo's windows with reference frames.
//
//   e2e-image-check equal A.ppm B.ppm
//       the two pictures are the same size and equal pixel for pixel
//   e2e-image-check noise CAPTURE.ppm MASK.ppm
//       CAPTURE shows the view that MASK shows in solid red, in random wall colours: black
//       and white exactly where MASK has them, and many different colours on the walls
//   e2e-image-check ink FILE LEFT TOP RIGHT BOTTOM
//       prints "PIXELS FIRST-X LAST-X": how many pixels of the area differ from its most
//       common colour (the strokes of a text on its background), and where they begin and
//       end across (-1 -1 when there are none)
//
// Exit status 0 when the pictures pass, 1 when they do not (with the reason), 2 for a
// usage or file error.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "tests/e2e/ppm_image.h"

namespace {

constexpr std::uint32_t blackPixel = 0x000000;
constexpr std::uint32_t whitePixel = 0xFFFFFF;
constexpr std::uint32_t redPixel = 0xFF0000;

int Usage()
{
    std::fputs("usage: e2e-image-check equal A.ppm B.ppm\n"
               "       e2e-image-check noise CAPTURE.ppm MASK.ppm\n"
               "       e2e-image-check ink FILE LEFT TOP RIGHT BOTTOM\n",
               stderr);
    return 2;
}

bool Load(const char* path, PpmImage& image)
{
    const std::string error = ReadPpm(path, image);
    if (!error.empty()) {
        std::fprintf(stderr, "e2e-image-check: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool SameSize(const PpmImage& a, const PpmImage& b)
{
    if (a.width == b.width && a.height == b.height) {
        return true;
    }
    std::printf("sizes differ: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
    return false;
}

int Equal(const PpmImage& a, const PpmImage& b)
{
    if (!SameSize(a, b)) {
        return 1;
    }
    long differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing == 0) {
        std::printf("equal: %dx%d pixels\n", a.width, a.height);
        return 0;
    }
    std::printf("%ld of %ld pixels differ; the first at (%d, %d): %s against %s\n", differing,
                static_cast<long>(a.pixels.size()), firstX, firstY, ColourName(a.At(firstX, firstY)).c_str(),
                ColourName(b.At(firstX, firstY)).c_str());
    return 1;
}

int Noise(const PpmImage& capture, const PpmImage& mask)
{
    if (!SameSize(capture, mask)) {
        return 1;
    }
    long black = 0;
    long white = 0;
    long wall = 0;
    std::unordered_set<std::uint32_t> wallColours;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const std::uint32_t expected = mask.At(x, y);
            const std::uint32_t seen = capture.At(x, y);
            if (expected == redPixel) {
                ++wall;
                wallColours.insert(seen);
                continue;
            }
            if (expected != blackPixel && expected != whitePixel) {
                std::fprintf(stderr, "e2e-image-check: the mask has %s at (%d, %d); it must be black, white or red\n",
                             ColourName(expected).c_str(), x, y);
                return 2;
            }
            if (seen != expected) {
                std::printf("(%d, %d) is %s where the view has %s\n", x, y, ColourName(seen).c_str(),
                            expected == blackPixel ? "black" : "white");
                return 1;
            }
            ++(expected == blackPixel ? black : white);
        }
    }
    std::printf("black %ld, white %ld, wall %ld pixels in %zu colours\n", black, white, wall, wallColours.size());
    if (black == 0 || white == 0 || wall == 0) {
        std::fputs("e2e-image-check: the mask must show black, white and walls\n", stderr);
        return 2;
    }
    // A colour drawn at random for each pixel repeats rarely; a solid or patterned wall
    // would give a handful.
    if (static_cast<long>(wallColours.size()) * 2 < wall) {
        std::puts("the walls are not in random colours");
        return 1;
    }
    return 0;
}

int Ink(const PpmImage& image, int left, int top, int right, int bottom)
{
    if (left < 0 || top < 0 || right > image.width || bottom > image.height || left >= right || top >= bottom) {
        std::fprintf(stderr, "e2e-image-check: the area is not inside the %dx%d picture\n", image.width, image.height);
        return 2;
    }
    const std::uint32_t background = MostCommonColour(image, left, top, right, bottom);
    long ink = 0;
    int first = -1;
    int last = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (image.At(x, y) != background) {
                ++ink;
                first = first < 0 || x < first ? x : first;
                last = x > last ? x : last;
            }
        }
    }
    std::printf("%ld %d %d\n", ink, first, last);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "ink") {
        PpmImage image;
        if (!Load(argv[2], image)) {
            return 2;
        }
        return Ink(image, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    }
    if (argc != 4) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command != "equal" && command != "noise") {
        return Usage();
    }
    PpmImage first;
    PpmImage second;
    if (!Load(argv[2], first) || !Load(argv[3], second)) {
        return 2;
    }
    return command == "equal" ? Equal(first, second) : Noise(first, second);
}
