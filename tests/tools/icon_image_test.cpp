#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/icon_image.h"

namespace {

struct ScaleCase {
    std::string name;
    int pitchWords;
    std::vector<std::uint32_t> image;  // rows of pitchWords pixels
    int left;
    int top;
    int side;
    int size;
    std::vector<std::uint32_t> expected;
};

constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;

// Every output pixel is the mean of exactly the area it covers.
TEST(ScaleSquareByArea, AveragesTheAreaEachPixelCovers)
{
    const std::vector<ScaleCase> cases = {
        {"same size copies, made opaque", 2, {0x00102030u, 0x80405060u, 0xFF708090u, 0x12A0B0C0u}, 0, 0, 2, 2,
         {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}},
        {"halving averages 2x2 blocks", 4,
         {0xFF000000u, 0xFF000004u, 0xFF100000u, 0xFF300000u,
          0xFF000008u, 0xFF00000Cu, 0xFF500000u, 0xFF700000u,
          0xFF000800u, 0xFF000800u, 0xFF000000u, 0xFF000000u,
          0xFF000800u, 0xFF000800u, 0xFFFFFFFFu, 0xFF000000u},
         0, 0, 4, 2,
         {0xFF000006u, 0xFF400000u, 0xFF000800u, 0xFF404040u}},
        // 3 to 2: the middle row and column are shared; each output pixel covers a quarter
        // of the centre pixel and 2.25 source pixels in all: 255 / 9 = 28.3.
        {"a shared centre pixel counts by its share", 3,
         {black, black, black, black, white, black, black, black, black}, 0, 0, 3, 2,
         {0xFF1C1C1Cu, 0xFF1C1C1Cu, 0xFF1C1C1Cu, 0xFF1C1C1Cu}},
        // A corner pixel lies wholly inside one output pixel: 255 * 1 / 2.25 = 113.3.
        {"a corner pixel stays in its corner", 3,
         {white, black, black, black, black, black, black, black, black}, 0, 0, 3, 2,
         {0xFF717171u, black, black, black}},
        {"the square is cut out of a wider image", 5,
         {white, white, white, white, 0xDEADBEEFu,
          white, 0xFF000010u, 0xFF000020u, white, 0xDEADBEEFu,
          white, 0xFF000030u, 0xFF000040u, white, 0xDEADBEEFu},
         1, 1, 2, 1, {0xFF000028u}},
        {"channels are averaged apart and rounded to nearest", 2, {0xFFFF0000u, 0xFF0000FFu, 0xFF000000u, 0xFF00FF01u},
         0, 0, 2, 1, {0xFF404040u}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaleSquareByArea(c.image.data(), c.pitchWords, c.left, c.top, c.side, c.size), c.expected);
    }
}

// Whatever the size, a uniform picture stays uniform: no row or column is lost or counted
// twice at sizes that do not divide the side.
TEST(ScaleSquareByArea, KeepsAUniformPictureUniformAtEverySize)
{
    constexpr int side = 64;
    const std::vector<std::uint32_t> image(side * side, 0xFF336699u);
    for (const int size : {1, 5, 7, 16, 24, 48, 63, 64}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> scaled = ScaleSquareByArea(image.data(), side, 0, 0, side, size);
        ASSERT_EQ(scaled.size(), static_cast<std::size_t>(size * size));
        for (const std::uint32_t pixel : scaled) {
            ASSERT_EQ(pixel, 0xFF336699u);
        }
    }
}

}  // namespace
