#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/frame_helpers.h"
#include "tests/core/poses.h"

// Any finite pose must cast without undefined behaviour (the sanitizer build stops at the
// first float-to-int overflow, shift or out-of-bounds read) and leave a well-formed frame.

namespace {

using poses::ExtremePose;
using poses::ExtremePoses;

TEST(CasterRobustness, ExtremePosesLeaveAWellFormedFrame)
{
    auto world = MakeWorld();
    for (const ExtremePose& pose : ExtremePoses(*world)) {
        SCOPED_TRACE(pose.what);
        SetPose(*world, pose.x, pose.y, pose.heading);
        const ColumnHits hits = CastWithHits(*world);
        EXPECT_EQ(FrameShapeProblem(world->frame), "");

        bool tall = false;
        for (int column = 0; column < frameColumns; ++column) {
            const ColumnHit& hit = hits[column];
            EXPECT_TRUE(hit.side == 0 || hit.side == 1) << "column " << column;
            EXPECT_TRUE(hit.pattern == 0 || hit.pattern == 1) << "column " << column;
            if (hit.height >= 4294967296.0) {
                tall = true;
            }
        }
        // The check runs one way. A flagged pose must reach 2^32 in at least one column, so a
        // change of geometry cannot quietly turn it into an ordinary case; an unflagged pose is
        // free to be tall or not.
        if (pose.tallerThan32Bits) {
            EXPECT_TRUE(tall) << "the pose does not reach the case it is meant for";
        }

        // The plain cast agrees with the recorded one.
        const CellFrame recorded = world->frame;
        // The pose is still the one set above. The recorded frame had to be copied first because
        // this cast writes to world->frame again.
        world->CastFrame();
        EXPECT_EQ(world->frame, recorded);
    }
}

TEST(CasterRobustness, SliceJustUnder32BitsIsExact)
{
    // Two millionths in front of the face x = 576 the slice is about 3.5e9 rows high: its
    // top and bottom still fit 32 bits, so every cell is fully determined. The view rows
    // lie a hair either side of the slice's middle: rows 0..31 read stored pattern row 8
    // (solid, so empty), rows 32..62 stored row 7, which keeps face columns 8 and 9.
    auto world = MakeWorld();
    SetPose(*world, 576.0 - 2e-6, 100.0, 0.0);
    const ColumnHits hits = CastWithHits(*world);
    const std::string expected = std::string(32, '0') + std::string(31, '1');
    for (int column = 0; column < frameColumns; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        const ColumnHit& hit = hits[column];
        // Fatal checks, because the height and rows below hold only for a hit on this face away
        // from an edge.
        ASSERT_EQ(hit.hitX, 576.0);
        ASSERT_FALSE(hit.edge);
        EXPECT_GT(hit.height, 2147483648.0);
        EXPECT_LT(hit.height, 4294967296.0);
        // Each end fits a signed 32-bit integer although their difference, 3520000008, does not.
        // The midpoint is (1760000036 - 1759999972) / 2 = 32, the row where the expected text
        // turns from 0 to 1. All columns share these values, so the height must not vary with the
        // angle of the ray.
        EXPECT_EQ(hit.top, -1759999972.0);
        EXPECT_EQ(hit.bottom, 1760000036.0);
        EXPECT_EQ(ColumnText(world->frame, column), expected);
    }
    EXPECT_EQ(FrameShapeProblem(world->frame), "");
}

// The first and last casts use the same world and pose, so a difference between their frames can
// only come from state left behind by the casts in between.
TEST(CasterRobustness, NormalViewsAreUnaffectedAfterwards)
{
    auto world = MakeWorld();
    SetPose(*world, 128.0, 128.0, 0.0);
    world->CastFrame();
    const CellFrame start = world->frame;
    for (const ExtremePose& pose : ExtremePoses(*world)) {
        SetPose(*world, pose.x, pose.y, pose.heading);
        world->CastFrame();
    }
    SetPose(*world, 128.0, 128.0, 0.0);
    world->CastFrame();
    EXPECT_EQ(world->frame, start);
}

}  // namespace
