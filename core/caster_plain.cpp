// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include <cmath>

#include "core/correctly_rounded_trig.h"
#include "core/ray_walk.h"
#include "core/raycaster.h"

// Stored bottom row first: the top of a slice reads row 15, its bottom row 0.
const WallPattern wallPatterns[2] = {
    {0xFFFF, 0x0080, 0x01C0, 0x0080, 0xFFFF, 0x3800, 0x1000, 0x3800,
     0xFFFF, 0x000E, 0x0004, 0x000E, 0xFFFF, 0x01C0, 0x0080, 0x01C0},
    {0xFFFF, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B,
     0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B, 0xD00B},
};

namespace {

double LibraryFloor(double x)
{
    return std::floor(x);
}

}  // namespace

// The plain cast, step by step as the caster is defined; CastFrame (caster_fast.cpp)
// gives the same cells faster.
void Raycaster::CastFramePlain(ColumnHit* hits)
{
    frame = templateFrame;

    double rel = -halfFov;
    double a = rel + heading;
    double prevSide = -1.0;
    double prevDist = 0.0;
    const auto blocked = [this](double x, double y) { return IsBlocked(x, y) != 0; };

    for (int i = 0; i < columns; ++i) {
        double s;
        double c;
        correctly_rounded::SinCos(a, s, c);
        const caster::RayHit ray = caster::WalkRay(*this, a, s, c, LibraryFloor, blocked);

        ColumnHit hit;
        hit.side = ray.side;
        hit.dist = ray.dist;
        hit.hitX = ray.hitX;
        hit.hitY = ray.hitY;
        hit.tex = ray.tex;
        // The cosine of the angle off the heading turns ray length into depth, so a flat wall
        // keeps straight edges.
        hit.perp = hit.dist * correctly_rounded::Cos(rel);
        const caster::SliceRows slice = caster::SliceOf(*this, hit.perp, LibraryFloor);
        hit.height = slice.height;
        hit.top = slice.top;
        hit.bottom = slice.bottom;
        const int texCol = static_cast<int>(std::trunc(hit.tex * 0.25));

        // Hits in the solid band left or right of the map alternate patterns by cell row.
        const double cellX = std::floor(hit.hitX * 0.015625);
        const double cellY = std::floor(hit.hitY * 0.015625);
        // Cells are 64 units wide: a hit at x = -10, y = 200 gives cell (-1, 3) and pattern 1.
        // Negative odd rows leave -1 here, hence the test against zero.
        hit.pattern = ((cellX < 0.0 || cellX > 15.0) && std::fmod(cellY, 2.0) != 0.0) ? 1 : 0;

        hit.edge = caster::IsEdge(i, hit.side, hit.perp, prevSide, prevDist);

        if (!hit.edge && slice.rowStart < slice.rowLimit) {
            const WallPattern& pattern = wallPatterns[hit.pattern];
            const std::uint32_t texBit = 1u << (texCol & 15);
            const int first = static_cast<int>(slice.rowStart);
            const int limit = static_cast<int>(slice.rowLimit);
            for (int j = first; j < limit; ++j) {
                const int r = caster::PatternRow(j - hit.top, hit.height);
                // A set bit leaves the template showing. In a slice 128 rows high, row 40 gives r
                // = 5 and reads pattern[10].
                if ((pattern[15 - r] & texBit) != 0 || caster::Stippled(hit.perp, j, i)) {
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
        // Both angles grow by repeated addition, so rounding accumulates; computing them as i *
        // angleStep could change the cells.
        a = a + angleStep;
        rel = rel + angleStep;
    }
}
