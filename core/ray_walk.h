#pragma once

// The walk of one ray through the grid, shared by the plain cast (caster_plain.cpp) and
// the fast one (caster_fast.cpp): both take every value that decides a cell from here, so
// they cannot drift apart. Each passes its own floor and map test; the fast ones give the
// same values without library calls.

#include "core/exact_arithmetic.h"

#include <cmath>

#include "core/caster_steps.h"
#include "core/raycaster.h"

namespace caster {

// Where a ray meets the first solid cell, and on which face.
struct RayHit {
    int side = 0;  // 0: a horizontal grid line (y = 64k), 1: a vertical one
    double dist = 0.0;
    double hitX = 0.0;
    double hitY = 0.0;
    int tex = 0;  // offset of the hit along the face, before the quarter scale
};

// The rows of a slice at perpendicular distance `perp`.
struct SliceRows {
    double height = 0.0;  // H in rows (a whole number)
    double top = 0.0;     // first row of the unclipped slice
    double bottom = 0.0;  // row after the unclipped slice
    // Rows rowStart..rowLimit-1 are painted, clipped to the view; the view's last row
    // never is.
    double rowStart = 0.0;
    double rowLimit = 0.0;
};

// Crossings of one family of grid lines: `along` is the coordinate the lines are spaced
// on (y for the horizontal lines, x for the vertical ones), `across` the other; `slope` is
// how far `across` moves per unit of `along`. Returns the first crossing in a solid cell.
//
// The fast paths walk many rays at once, lane by lane (ray_walk_lanes.h): they take the
// first line from FirstGridLine and repeat every other step of this walk in each lane.
template <typename Floor>
inline double FirstGridLine(double along, bool positive, Floor floor)
{
    return positive ? floor(along * 0.015625 + 1.0) * 64.0 : floor(along * 0.015625) * 64.0 - 0.0001;
}

template <typename Floor, typename Blocked>
inline void WalkGridLines(double along, double across, bool positive, double slope, bool alongIsY, Floor floor,
                          Blocked blocked, double& hitAlong, double& hitAcross)
{
    double line = FirstGridLine(along, positive, floor);
    double stepAlong;
    double stepAcross;
    if (positive) {
        stepAlong = 64.0;
        stepAcross = slope * 64.0;
    } else {
        stepAlong = -64.0;
        stepAcross = slope * -64.0;
    }
    double other = (line - along) * slope + across;
    while (!(alongIsY ? blocked(other, line) : blocked(line, other))) {
        other = other + stepAcross;
        line = line + stepAlong;
    }
    hitAlong = line;
    hitAcross = other;
}

// Where along its face a ray of sine s and cosine c hit it. The offsets of the two
// families run in opposite senses: the horizontal one flips when the ray's y grows, the
// vertical one when its x shrinks.
inline int FaceOffset(int side, double hitX, double hitY, double s, double c)
{
    if (side == 0) {
        const int tex = TruncRemainder64(hitX);
        return s > 0.0 ? 64 - tex : tex;
    }
    const int tex = TruncRemainder64(hitY);
    return c < 0.0 ? 64 - tex : tex;
}

// The ray at angle `a` (sine s, cosine c) from the viewer of `world`. A ray along a grid
// line family never meets it; a tie goes to the vertical face.
template <typename Floor, typename Blocked>
inline RayHit WalkRay(const Raycaster& world, double a, double s, double c, Floor floor, Blocked blocked)
{
    const double sec = 1.0 / c;
    const double t = sec * s;

    double distH = world.farDistance;
    double hx = 0.0;
    double hy = 0.0;
    if (!(a == 0.0 || a == world.halfTurn)) {
        WalkGridLines(world.posY, world.posX, s > 0.0, 1.0 / t, true, floor, blocked, hy, hx);
        distH = std::fabs((world.posX - hx) * sec);
    }

    double distV = world.farDistance;
    double vx = 0.0;
    double vy = 0.0;
    if (!(a == world.quarterTurn || a == world.threeQuarterTurn)) {
        WalkGridLines(world.posX, world.posY, c > 0.0, t, false, floor, blocked, vx, vy);
        distV = std::fabs((world.posX - vx) * sec);
    }

    RayHit hit;
    if (distH < distV) {
        hit.side = 0;
        hit.dist = distH;
        hit.hitX = hx;
        hit.hitY = hy;
    } else {
        hit.side = 1;
        hit.dist = distV;
        hit.hitX = vx;
        hit.hitY = vy;
    }
    hit.tex = FaceOffset(hit.side, hit.hitX, hit.hitY, s, c);
    return hit;
}

template <typename Floor>
inline SliceRows SliceOf(const Raycaster& world, double perp, Floor floor)
{
    SliceRows slice;
    slice.height = floor(world.projDist / perp * 64.0);
    const double half = slice.height * 0.5;
    slice.top = floor(world.centreRow - half);
    slice.bottom = floor(world.centreRow + half);
    slice.rowStart = slice.top < 0.0 ? 0.0 : slice.top;
    slice.rowLimit = slice.bottom >= world.viewRows ? world.viewRows - 1.0 : slice.bottom;
    return slice;
}

// A column is an edge, and nothing of it painted, where the face changes or the distance
// jumps by a cell or more from the column before.
inline bool IsEdge(int column, int side, double perp, double prevSide, double prevPerp)
{
    return column != 0 && (side != prevSide || std::fabs(prevPerp - perp) >= 64.0);
}

}  // namespace caster
