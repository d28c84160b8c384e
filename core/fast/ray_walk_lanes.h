#pragma once

// The rays of a frame cast side by side in vector lanes, compiled at each width by the
// fast_path_<instruction set>.cpp files (internal linkage, see vector_lanes.h): the grid
// walks of ray_walk.h for a group of neighbouring columns advance together, each lane
// stepping until its own ray meets a solid cell, and each column's slice is then
// described from its hit as caster_fast.cpp describes one column.
//
// Every lane takes the same operations in the same order as the walk of one ray: both
// branches of a choice are worked out and one is kept, and a lane keeps the crossing where
// its ray met a solid cell while the others step on. Nothing is reassociated or
// contracted, so each lane's doubles are the plain walk's, bit for bit.

#include "core/exact_arithmetic.h"

#include <cstdint>

#include "core/fast/caster_fast_internal.h"
#include "core/fast/vector_lanes.h"

// The loops over a group's two vectors, unrolled, so that the vectors stay in registers.
#define RAYCAST_LANES_BOTH _Pragma("GCC unroll 2")

namespace fastcast {
namespace {

template <int Bytes>
struct VectorRays {
    using Vectors = lanes::Vectors<Bytes>;
    using F64 = typename Vectors::F64;
    using I64 = typename Vectors::I64;
    using I32 = typename Vectors::I32;
    using U32 = typename Vectors::U32;
    static constexpr int doubles = Vectors::doubles;
    // Two vectors of doubles per group: one vector of 32-bit lanes for the map's words.
    static constexpr int group = 2 * doubles;
    static_assert(frameColumns % group == 0, "a frame row of whole groups");

    static RAYCAST_LANES_INLINE F64 Splat(double value) { return F64{} + value; }

    static RAYCAST_LANES_INLINE F64 Select(I64 mask, F64 ifSet, F64 ifClear)
    {
        return lanes::SelectDoubles<Bytes>(mask, ifSet, ifClear);
    }

    // The cell of a line at `along`, where it lies in the map (any cell elsewhere).
    static RAYCAST_LANES_INLINE int LineCell(double along)
    {
        const double cell = along * 0.015625;
        return cell >= 0.0 && cell < 16.0 ? static_cast<int>(cell) : 0;
    }

    // Whether each lane's crossing lies outside the map or in a solid cell, as 32-bit
    // lanes: floor(v / 64) lies in 0..15 exactly when v / 64 >= 0 and its truncation lies
    // in 0..15 (the truncation of a value at 2^31 or beyond is not in 0..15, whatever the
    // conversion makes of it; a NaN fails the comparison). Where the conversion marks
    // NaNs and values out of its range as 0x80000000, the floor converted is enough.
    // The lines a family crosses are the same for all its rays of one direction: the map
    // word of that line (a row for the horizontal lines, a column for the vertical ones)
    // is looked up once for each direction, and each lane tests its bit of it.
    static RAYCAST_LANES_INLINE I32 Blocked(const F64 (&x)[2], const F64 (&y)[2], bool alongIsY, I32 forward,
                                            std::uint32_t forwardWord, std::uint32_t backwardWord)
    {
        F64 cellX[2];
        F64 cellY[2];
        RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
            cellX[k] = x[k] * 0.015625;
            cellY[k] = y[k] * 0.015625;
        }
        I32 inside;
        I32 column;
        I32 row;
        if constexpr (lanes::fastFloor<Bytes> && lanes::truncationFlagsInvalid<Bytes>) {
            column = lanes::TruncateToInt32<Bytes>(lanes::Floor<Bytes>(cellX[0]), lanes::Floor<Bytes>(cellX[1]));
            row = lanes::TruncateToInt32<Bytes>(lanes::Floor<Bytes>(cellY[0]), lanes::Floor<Bytes>(cellY[1]));
            inside = ((column | row) & ~15) == 0;
        } else {
            I64 nonNegative[2];
            RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
                nonNegative[k] = (cellX[k] >= 0.0) & (cellY[k] >= 0.0);
            }
            column = lanes::TruncateToInt32<Bytes>(cellX[0], cellX[1]);
            row = lanes::TruncateToInt32<Bytes>(cellY[0], cellY[1]);
            inside = lanes::NarrowMasks<Bytes>(nonNegative[0], nonNegative[1]) & (((column | row) & ~15) == 0);
        }
        const U32 words = reinterpret_cast<U32>(lanes::SelectByTop<Bytes>(
            forward, lanes::Splat<I32>(static_cast<std::int32_t>(forwardWord)),
            lanes::Splat<I32>(static_cast<std::int32_t>(backwardWord))));
        return ~inside | lanes::BitAt<Bytes>(words, (alongIsY ? column : row) & 15);
    }

    // The map words of the lines the walks cross, step by step: the same for every group.
    static constexpr int tabulatedSteps = 20;
    struct LineWords {
        std::uint32_t above[tabulatedSteps];
        std::uint32_t below[tabulatedSteps];
        std::uint32_t right[tabulatedSteps];
        std::uint32_t left[tabulatedSteps];
    };

    static void TabulateLineWords(const Rays& rays, LineWords& words)
    {
        double lineAbove = rays.lineAbove;
        double lineBelow = rays.lineBelow;
        double lineRight = rays.lineRight;
        double lineLeft = rays.lineLeft;
        for (int n = 0; n < tabulatedSteps; ++n) {
            words.above[n] = rays.map[LineCell(lineAbove)];
            words.below[n] = rays.map[LineCell(lineBelow)];
            words.right[n] = rays.mapColumns[LineCell(lineRight)];
            words.left[n] = rays.mapColumns[LineCell(lineLeft)];
            lineAbove = lineAbove + 64.0;
            lineBelow = lineBelow + -64.0;
            lineRight = lineRight + 64.0;
            lineLeft = lineLeft + -64.0;
        }
    }

    // The walks of columns i .. i + group - 1 (WalkRay in ray_walk.h), and each column's
    // side, perpendicular distance and hit point.
    static RAYCAST_LANES_INLINE void WalkGroup(const Rays& rays, const LineWords& words, int i, ColumnHits& hits)
    {
        const F64 one = Splat(1.0);
        F64 sec[2];
        F64 hx[2];
        F64 hy[2];
        F64 vx[2];
        F64 vy[2];
        F64 stepAlongH[2];
        F64 stepAcrossH[2];
        F64 stepAlongV[2];
        F64 stepAcrossV[2];
        I64 liveH[2];
        I64 liveV[2];
        I64 up[2];
        I64 right[2];
        RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
            const int at = i + k * doubles;
            const F64 a = lanes::Load<F64>(&rays.angle[at]);
            const F64 s = lanes::Load<F64>(&rays.sine[at]);
            const F64 c = lanes::Load<F64>(&rays.cosine[at]);
            sec[k] = one / c;
            const F64 t = sec[k] * s;

            // The horizontal lines: along y, x moving by 1 / t per unit of y.
            up[k] = s > 0.0;
            const F64 slopeH = one / t;
            hy[k] = Select(up[k], Splat(rays.lineAbove), Splat(rays.lineBelow));
            stepAlongH[k] = Select(up[k], Splat(64.0), Splat(-64.0));
            stepAcrossH[k] = Select(up[k], slopeH * 64.0, slopeH * -64.0);
            hx[k] = (hy[k] - rays.posY) * slopeH + rays.posX;
            liveH[k] = ~((a == 0.0) | (a == rays.halfTurn));

            // The vertical lines: along x, y moving by t per unit of x.
            right[k] = c > 0.0;
            vx[k] = Select(right[k], Splat(rays.lineRight), Splat(rays.lineLeft));
            stepAlongV[k] = Select(right[k], Splat(64.0), Splat(-64.0));
            stepAcrossV[k] = Select(right[k], t * 64.0, t * -64.0);
            vy[k] = (vx[k] - rays.posX) * t + rays.posY;
            liveV[k] = ~((a == rays.quarterTurn) | (a == rays.threeQuarterTurn));
        }

        // Every lane steps on, and keeps the first crossing in a solid cell: the crossings
        // are the walk's own (the same additions from the same start), and no lane waits
        // for another's test. Every walk ends: each step moves a line of 64 units further,
        // and everything past the map's 16 cells is solid. A lane whose family the ray
        // runs along starts at an infinite or undefined crossing, which counts as outside;
        // it is not walking anyway, and keeps the origin as the walk of one ray does.
        I32 walkingH = lanes::NarrowMasks<Bytes>(liveH[0], liveH[1]);
        I32 walkingV = lanes::NarrowMasks<Bytes>(liveV[0], liveV[1]);
        const I32 upLanes = lanes::NarrowMasks<Bytes>(up[0], up[1]);
        const I32 rightLanes = lanes::NarrowMasks<Bytes>(right[0], right[1]);
        // Each direction's line, by the same additions as in its lanes.
        double lineAbove = rays.lineAbove;
        double lineBelow = rays.lineBelow;
        double lineRight = rays.lineRight;
        double lineLeft = rays.lineLeft;
        F64 hitHX[2] = {};
        F64 hitHY[2] = {};
        F64 hitVX[2] = {};
        F64 hitVY[2] = {};
        for (int step = 0;; ++step) {
            // The lines leave the map within 17 steps; the table covers more.
            const bool tabulated = step < tabulatedSteps;
            const I32 stopH =
                walkingH & Blocked(hx, hy, true, upLanes, tabulated ? words.above[step] : rays.map[LineCell(lineAbove)],
                                   tabulated ? words.below[step] : rays.map[LineCell(lineBelow)]);
            const I32 stopV = walkingV & Blocked(vx, vy, false, rightLanes,
                                                 tabulated ? words.right[step] : rays.mapColumns[LineCell(lineRight)],
                                                 tabulated ? words.left[step] : rays.mapColumns[LineCell(lineLeft)]);
            walkingH &= ~stopH;
            walkingV &= ~stopV;
            const I64 stoppedH[2] = {lanes::WidenMask<Bytes, 0>(stopH), lanes::WidenMask<Bytes, 1>(stopH)};
            const I64 stoppedV[2] = {lanes::WidenMask<Bytes, 0>(stopV), lanes::WidenMask<Bytes, 1>(stopV)};
            RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
                hitHX[k] = Select(stoppedH[k], hx[k], hitHX[k]);
                hitHY[k] = Select(stoppedH[k], hy[k], hitHY[k]);
                hitVX[k] = Select(stoppedV[k], vx[k], hitVX[k]);
                hitVY[k] = Select(stoppedV[k], vy[k], hitVY[k]);
            }
            if (lanes::AllZero<Bytes>(reinterpret_cast<U32>(walkingH | walkingV))) {
                break;
            }
            lineAbove = lineAbove + 64.0;
            lineBelow = lineBelow + -64.0;
            lineRight = lineRight + 64.0;
            lineLeft = lineLeft + -64.0;
            RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
                hx[k] = hx[k] + stepAcrossH[k];
                hy[k] = hy[k] + stepAlongH[k];
                vx[k] = vx[k] + stepAlongV[k];
                vy[k] = vy[k] + stepAcrossV[k];
            }
        }

        const F64 far = Splat(rays.farDistance);
        RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
            const int at = i + k * doubles;
            // A family the ray runs along is never met: its distance is the far one.
            const F64 distH = Select(liveH[k], lanes::Abs<Bytes>((rays.posX - hitHX[k]) * sec[k]), far);
            const F64 distV = Select(liveV[k], lanes::Abs<Bytes>((rays.posX - hitVX[k]) * sec[k]), far);
            const I64 horizontal = distH < distV;
            const F64 dist = Select(horizontal, distH, distV);
            lanes::Store(&hits.side[at], Select(horizontal, F64{}, one));
            lanes::Store(&hits.perp[at], dist * lanes::Load<F64>(&rays.relativeCosine[at]));
            lanes::Store(&hits.hitX[at], Select(horizontal, hitHX[k], hitVX[k]));
            lanes::Store(&hits.hitY[at], Select(horizontal, hitHY[k], hitVY[k]));
        }
    }

    // The slices of columns i .. i + group - 1, from their hits, as caster_fast.cpp
    // describes one column.
    static RAYCAST_LANES_INLINE void DescribeGroup(const Rays& rays, int i, const ColumnHits& hits, Slices& slices,
                                                   std::uint32_t* leftOver)
    {
        I64 shown[2];
        I64 described[2];
        I64 texInRange[2];
        F64 top[2];
        F64 height[2];
        F64 rowStart[2];
        F64 rowLimit[2];
        F64 perp[2];
        F64 faceAlong[2];
        I64 flip[2];
        I64 patternOne[2];
        RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
            const int at = i + k * doubles;
            perp[k] = lanes::Load<F64>(&hits.perp[at]);
            const F64 side = lanes::Load<F64>(&hits.side[at]);
            F64 prevSide;
            F64 prevPerp;
            I64 notFirst = ~I64{};
            if (at == 0) {
                // Before column 0: no face, at distance 0; column 0 is never an edge.
                prevSide = Splat(-1.0);
                prevPerp = F64{};
                for (int lane = 1; lane < doubles; ++lane) {
                    prevSide[lane] = hits.side[lane - 1];
                    prevPerp[lane] = hits.perp[lane - 1];
                }
                notFirst[0] = 0;
            } else {
                prevSide = lanes::Load<F64>(&hits.side[at - 1]);
                prevPerp = lanes::Load<F64>(&hits.perp[at - 1]);
            }
            const I64 edge = notFirst & ((side != prevSide) | (lanes::Abs<Bytes>(prevPerp - perp[k]) >= 64.0));

            // SliceOf in ray_walk.h.
            height[k] = lanes::Floor<Bytes>(rays.projDist / perp[k] * 64.0);
            const F64 half = height[k] * 0.5;
            top[k] = lanes::Floor<Bytes>(rays.centreRow - half);
            const F64 bottom = lanes::Floor<Bytes>(rays.centreRow + half);
            rowStart[k] = Select(top[k] < 0.0, F64{}, top[k]);
            rowLimit[k] = Select(bottom >= rays.viewRows, Splat(rays.viewRows - 1.0), bottom);
            shown[k] = ~edge & (rowStart[k] < rowLimit[k]);
            described[k] = shown[k] & (height[k] >= 1.0) & (height[k] < 1073741824.0);

            // The face offset's source, and whether it flips (FaceOffset in ray_walk.h).
            const F64 hitX = lanes::Load<F64>(&hits.hitX[at]);
            const F64 hitY = lanes::Load<F64>(&hits.hitY[at]);
            const I64 horizontal = side == 0.0;
            faceAlong[k] = Select(horizontal, hitX, hitY);
            flip[k] = (horizontal & (lanes::Load<F64>(&rays.sine[at]) > 0.0)) |
                      (~horizontal & (lanes::Load<F64>(&rays.cosine[at]) < 0.0));
            texInRange[k] = (faceAlong[k] > -2147483648.0) & (faceAlong[k] < 2147483648.0);

            // Pattern 1 beside the map, in odd cell rows: fmod(floor(y / 64), 2) is nonzero
            // for an odd row and for a row with no finite value.
            const F64 cellX = hitX * 0.015625;
            const F64 cellY = lanes::Floor<Bytes>(hitY * 0.015625);
            const F64 halfRow = cellY * 0.5;
            const I64 odd = (lanes::Floor<Bytes>(halfRow) != halfRow) | (lanes::Abs<Bytes>(cellY) == __builtin_inf());
            patternOne[k] = ((cellX < 0.0) | (cellX >= 16.0)) & odd;
        }

        const I32 describedLanes = lanes::NarrowMasks<Bytes>(described[0], described[1]);
        const I32 leftLanes = lanes::NarrowMasks<Bytes>(shown[0] & ~(described[0] & texInRange[0]),
                                                        shown[1] & ~(described[1] & texInRange[1]));
        const std::uint32_t leftBits = lanes::TopBits<Bytes>(reinterpret_cast<U32>(leftLanes));
        leftOver[i / 32] |= leftBits << (i % 32);

        // trunc(h) % 64 with the sign of h, flipped to 64 - it; a quarter of it truncated,
        // taken to the 16 pattern columns.
        const I32 whole = lanes::TruncateToInt32<Bytes>(faceAlong[0], faceAlong[1]);
        const I32 quotient = (whole + ((whole >> 31) & 63)) >> 6;
        const I32 remainder = whole - quotient * 64;
        const I32 flipLanes = lanes::NarrowMasks<Bytes>(flip[0], flip[1]);
        const I32 tex = (flipLanes & (64 - remainder)) | (~flipLanes & remainder);
        const I32 texColumn = ((tex + ((tex >> 31) & 3)) >> 2) & 15;
        const I32 patternLanes = lanes::NarrowMasks<Bytes>(patternOne[0], patternOne[1]);

        const I32 first = lanes::TruncateToInt32<Bytes>(rowStart[0], rowStart[1]);
        const I32 limit = lanes::TruncateToInt32<Bytes>(rowLimit[0], rowLimit[1]);
        const I32 topRow = lanes::TruncateToInt32<Bytes>(top[0], top[1]);
        lanes::Store(&slices.first[i], first & describedLanes);
        lanes::Store(&slices.lastRow[i], ((limit & describedLanes) - 1) | ~describedLanes);
        lanes::Store(&slices.topRow[i], topRow & describedLanes);
        RAYCAST_LANES_BOTH for (int k = 0; k < 2; ++k) {
            const int at = i + k * doubles;
            lanes::Store(&slices.scaled[at], Select(described[k], (1.0 / height[k]) * 16.0, F64{}));
            lanes::Store(&slices.sliceRowAtZero[at], Select(described[k], -top[k], F64{}));
        }

        // The pattern's rows, and the stipple's by distance (StipplePeriod in
        // caster_steps.h: 2 from 384 on, 3 from 256, 4 from 192).
        lanes::Store(&slices.emptyPatternRows[i],
                     lanes::Lookup32<Bytes>(&rays.emptyPatternRows[0][0], (patternLanes & 16) | texColumn) &
                         reinterpret_cast<U32>(describedLanes));
        const I32 from384 = lanes::NarrowMasks<Bytes>(perp[0] >= 384.0, perp[1] >= 384.0);
        const I32 from256 = lanes::NarrowMasks<Bytes>(perp[0] >= 256.0, perp[1] >= 256.0);
        const I32 from192 = lanes::NarrowMasks<Bytes>(perp[0] >= 192.0, perp[1] >= 192.0);
        const U32 period2 = reinterpret_cast<U32>(from384 & describedLanes);
        const U32 period3 = reinterpret_cast<U32>(from256 & ~from384 & describedLanes);
        const U32 period4 = reinterpret_cast<U32>(from192 & ~from256 & describedLanes);
        RAYCAST_LANES_BOTH for (int half = 0; half < 2; ++half) {
            lanes::Store(&slices.stippleRows[half][i],
                         (lanes::Load<U32>(&rays.stippleByColumn[0][half][i]) & period4) |
                             (lanes::Load<U32>(&rays.stippleByColumn[1][half][i]) & period3) |
                             (lanes::Load<U32>(&rays.stippleByColumn[2][half][i]) & period2));
            lanes::Store(&slices.paintedRows[half][i], U32{});
        }
    }

    static void Cast(const Rays& rays, Slices& slices, ColumnHits& hits, std::uint32_t* leftOver)
    {
        LineWords words;
        TabulateLineWords(rays, words);
        for (int i = 0; i < frameColumns; i += group) {
            WalkGroup(rays, words, i, hits);
        }
        for (int w = 0; w < frameColumns / 32; ++w) {
            leftOver[w] = 0;
        }
        for (int i = 0; i < frameColumns; i += group) {
            DescribeGroup(rays, i, hits, slices, leftOver);
        }
    }
};

}  // namespace
}  // namespace fastcast
