#include "tools/picture.h"

#include <algorithm>
#include <cmath>

void Picture::Fill(long long x0, long long y0, long long x1, long long y1, std::uint32_t colour)
{
    x0 = std::max<long long>(x0, 0);
    y0 = std::max<long long>(y0, 0);
    x1 = std::min<long long>(x1, width);
    y1 = std::min<long long>(y1, height);
    for (long long y = y0; y < y1; ++y) {
        for (long long x = x0; x < x1; ++x) {
            Set(x, y, colour);
        }
    }
}

namespace {

// Cuts the segment to the part inside [0, w] by [0, h] (Liang and Barsky's method): t0 and
// t1 bound the parameter of the kept part. False when nothing is left.
bool ClipSegment(double x0, double y0, double dx, double dy, double w, double h, double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, w - x0, y0, h - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) {
                return false;
            }
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    return t0 <= t1;
}

}  // namespace

void Picture::Line(double x0, double y0, double x1, double y1, std::uint32_t colour, int dash)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return;
    }
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    // Clipping first keeps the walk short however far away the ends are.
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipSegment(x0, y0, dx, dy, width, height, t0, t1)) {
        return;
    }
    const double sx = t0 == 0.0 ? x0 : x0 + dx * t0;
    const double sy = t0 == 0.0 ? y0 : y0 + dy * t0;
    const double ex = t1 == 1.0 ? x1 : x0 + dx * t1;
    const double ey = t1 == 1.0 ? y1 : y0 + dy * t1;

    // One sample per pixel step along the longer axis, the end point itself last.
    const double span = std::max(std::fabs(ex - sx), std::fabs(ey - sy));
    const long long steps = static_cast<long long>(std::ceil(span));
    for (long long k = 0; k <= steps; ++k) {
        if (dash > 0 && (k / dash) % 2 == 1) {
            continue;
        }
        double x = ex;
        double y = ey;
        if (k < steps) {
            const double t = static_cast<double>(k) / static_cast<double>(steps);
            x = sx + (ex - sx) * t;
            y = sy + (ey - sy) * t;
        }
        // Far-away ends cut by the clip can land a little off the image through rounding.
        // The image's right and bottom edges belong to its last pixels, so that a line
        // cut there still ends in the pixel it leaves by.
        if (x >= 0.0 && y >= 0.0 && x <= width && y <= height) {
            Set(std::min(static_cast<long long>(x), width - 1LL), std::min(static_cast<long long>(y), height - 1LL), colour);
        }
    }
}
