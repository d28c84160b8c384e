/*
 * Casts one ray per view column through a grid of 64-unit cells, takes the nearer of the walls
 * found on the two families of grid lines and paints its slice into the frame. Columns must run
 * left to right, because each is compared with the one before it to find edges. A caller that
 * passes an array also gets the values worked out for each column.
 */
#include <cmath>

#include "core/caster_steps.h"
#include "core/correctly_rounded_trig.h"
#include "core/raycaster.h"

// Stored bottom row first: the top of a slice reads row 15, its bottom row 0.
const WallPattern wallPatterns[2] = {
    {0xFFFF, 0x0080, 0x01C0, 0x0080, 0xFFFF, 0x3800, 0x1000, 0x3800,
     0xFFFF, 0x000E, 0x0004, 0x000E, 0xFFFF, 0x01C0, 0x0080, 0x01C0},
    {0xFFFF, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B,
     0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B},
};

using caster::PatternRow;
using caster::Stippled;
using caster::TruncRemainder64;

// The plain cast, step by step as the caster is defined; CastFrame (caster_fast.cpp)
// gives the same cells faster.
void Raycaster::CastFrameColumns(ColumnHit* hits)
{
    frame = templateFrame;

    double rel = -halfFov;
    double a = rel + heading;
    double prevSide = -1.0;
    double prevDist = 0.0;

    for (int i = 0; i < columns; ++i) {
        double s;
        double c;
        correctly_rounded::SinCos(a, s, c);
        const double sec = 1.0 / c;
        const double t = sec * s;

        // Crossings of the horizontal grid lines y = 64k.
        double distH = farDistance;
        double hx = 0.0;
        double hy = 0.0;
        // A ray exactly along the x axis meets none of these lines and 1 / t would divide by zero,
        // so distH keeps farDistance.
        if (!(a == 0.0 || a == halfTurn)) {
            const double invT = 1.0 / t;
            double stepX;
            double stepY;
            if (s > 0.0) {
                hy = std::floor(posY * 0.015625 + 1.0) * 64.0;
                stepY = 64.0;
                stepX = invT * 64.0;
            } else {
                // The 0.0001 moves the point into the cell beyond the line: from posY 128 it gives
                // 127.9999, in row 1, while 128 itself would test row 2 again.
                hy = std::floor(posY * 0.015625) * 64.0 - 0.0001;
                stepY = -64.0;
                stepX = invT * -64.0;
            }
            hx = (hy - posY) * invT + posX;
            // The walk ends even without a wall ahead, because everything outside the 16 by 16 map
            // counts as blocked.
            while (IsBlocked(hx, hy) == 0) {
                hx = hx + stepX;
                hy = hy + stepY;
            }
            distH = std::fabs((posX - hx) * sec);
        }

        // Crossings of the vertical grid lines x = 64k.
        double distV = farDistance;
        double vx = 0.0;
        double vy = 0.0;
        if (!(a == quarterTurn || a == threeQuarterTurn)) {
            double stepX;
            double stepY;
            if (c > 0.0) {
                vx = std::floor(posX * 0.015625 + 1.0) * 64.0;
                stepX = 64.0;
                stepY = t * 64.0;
            } else {
                vx = std::floor(posX * 0.015625) * 64.0 - 0.0001;
                stepX = -64.0;
                stepY = t * -64.0;
            }
            vy = (vx - posX) * t + posY;
            while (IsBlocked(vx, vy) == 0) {
                vx = vx + stepX;
                vy = vy + stepY;
            }
            distV = std::fabs((posX - vx) * sec);
        }

        // A tie goes to the vertical face. Only the chosen family's offset is needed.
        ColumnHit hit;
        if (distH < distV) {
            hit.side = 0;
            hit.dist = distH;
            hit.hitX = hx;
            hit.hitY = hy;
            hit.tex = TruncRemainder64(hx);
            if (s > 0.0) {
                hit.tex = 64 - hit.tex;
            }
        } else {
            hit.side = 1;
            hit.dist = distV;
            hit.hitX = vx;
            hit.hitY = vy;
            hit.tex = TruncRemainder64(vy);
            if (c < 0.0) {
                hit.tex = 64 - hit.tex;
            }
        }

        // The cosine turns distance along the ray into depth along the heading; without it a flat
        // wall would look curved.
        hit.perp = hit.dist * correctly_rounded::Cos(rel);
        hit.height = std::floor(projDist / hit.perp * 64.0);
        const double delta = std::fabs(prevDist - hit.perp);
        const double half = hit.height * 0.5;
        hit.top = std::floor(centreRow - half);
        hit.bottom = std::floor(centreRow + half);
        const int texCol = static_cast<int>(std::trunc(hit.tex * 0.25));

        // Rows top..bottom-1, clipped to the view; row 63 is never painted.
        const double rowStart = hit.top < 0.0 ? 0.0 : hit.top;
        const double rowLimit = hit.bottom >= viewRows ? viewRows - 1.0 : hit.bottom;

        // Hits in the solid band left or right of the map alternate patterns by cell row.
        const double cellX = std::floor(hit.hitX * 0.015625);
        const double cellY = std::floor(hit.hitY * 0.015625);
        // fmod keeps the sign, so row -3 gives -1: comparing with 0 catches odd rows on both sides
        // of zero.
        hit.pattern = ((cellX < 0.0 || cellX > 15.0) && std::fmod(cellY, 2.0) != 0.0) ? 1 : 0;

        // An edge column stays unpainted and so outlines the wall. Column 0 has no neighbour, and
        // prevSide's initial -1 would otherwise make it an edge.
        hit.edge = i != 0 && (hit.side != prevSide || delta >= 64.0);

        if (!hit.edge && rowStart < rowLimit) {
            const WallPattern& pattern = wallPatterns[hit.pattern];
            // A mirrored offset of 0 becomes 64 and so texture column 16, which the mask wraps
            // back to 0.
            const std::uint32_t texBit = 1u << (texCol & 15);
            const int first = static_cast<int>(rowStart);
            const int limit = static_cast<int>(rowLimit);
            for (int j = first; j < limit; ++j) {
                const int r = PatternRow(j - hit.top, hit.height);
                if ((pattern[15 - r] & texBit) != 0 || Stippled(hit.perp, j, i)) {
                    continue;
                }
                frame[j * frameColumns + i] = cellWall;
            }
        }

        if (hits != nullptr) {
            hits[i] = hit;
        }

        prevSide = hit.side;
        prevDist = hit.perp;
        // Both angles grow by repeated addition, as in CastFrame; i * angleStep would round
        // differently and could change cells.
        a = a + angleStep;
        rel = rel + angleStep;
    }
}
