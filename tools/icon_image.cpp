#include "tools/icon_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

// How much of source pixel `source` lies under output pixel `target`, in units of
// 1/size of a source pixel: the output pixel spans [target * side, (target + 1) * side)
// and the source pixel [source * size, (source + 1) * size) on a grid of side * size.
long long Overlap(int target, int source, int side, int size)
{
    const long long begin = std::max<long long>(static_cast<long long>(target) * side,
                                                static_cast<long long>(source) * size);
    const long long end = std::min<long long>(static_cast<long long>(target + 1) * side,
                                              static_cast<long long>(source + 1) * size);
    return std::max(0LL, end - begin);
}

}  // namespace

std::vector<std::uint32_t> ScaleSquareByArea(const std::uint32_t* pixels, int pitchWords, int left, int top, int side,
                                             int size)
{
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // The weights of one output pixel add up to side * side.
    const double area = static_cast<double>(side) * static_cast<double>(side);
    for (int row = 0; row < size; ++row) {
        const int firstRow = static_cast<int>(static_cast<long long>(row) * side / size);
        const int lastRow = static_cast<int>((static_cast<long long>(row + 1) * side - 1) / size);
        for (int column = 0; column < size; ++column) {
            const int firstColumn = static_cast<int>(static_cast<long long>(column) * side / size);
            const int lastColumn = static_cast<int>((static_cast<long long>(column + 1) * side - 1) / size);
            std::array<double, 3> sums{};
            for (int y = firstRow; y <= lastRow; ++y) {
                const long long rowWeight = Overlap(row, y, side, size);
                const std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(top + y) * pitchWords + left;
                for (int x = firstColumn; x <= lastColumn; ++x) {
                    const double weight = static_cast<double>(rowWeight * Overlap(column, x, side, size));
                    for (int channel = 0; channel < 3; ++channel) {
                        sums[channel] += weight * static_cast<double>((line[x] >> (16 - 8 * channel)) & 0xFFu);
                    }
                }
            }
            std::uint32_t colour = 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel) {
                const auto value = static_cast<std::uint32_t>(std::lround(sums[channel] / area));
                colour |= std::min<std::uint32_t>(value, 0xFFu) << (16 - 8 * channel);
            }
            scaled[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)] =
                colour;
        }
    }
    return scaled;
}
