/*
 * Casts views from extreme positions and headings and checks that the frame and the recorded hits
 * stay well formed. A table built from the world supplies the poses; SetPose places the viewer,
 * CastWithHits casts while recording a hit for each column, and the results are then examined. One
 * test pins exact numbers for a slice just short of 32 bits, and another checks that extreme casts
 * leave nothing in the world that alters an ordinary view. Each test makes one world and reuses
 * it, so a pose has to be set before it is cast.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/frame_helpers.h"

// Any finite pose must cast without undefined behaviour (the sanitizer build stops at the
// first float-to-int overflow, shift or out-of-bounds read) and leave a well-formed frame.

namespace {

struct ExtremePose {
    const char* what;
    double x;
    double y;
    double heading;
    bool tallerThan32Bits;  // some column's height no longer fits a 32-bit integer
};

// Takes the world because several headings are offset by its halfFov. Column 0 looks along heading
// minus halfFov, so a heading of halfFov makes that ray horizontal, and pi / 2 + halfFov points it
// nearly straight down, since y grows downwards.
std::vector<ExtremePose> ExtremePoses(const Raycaster& world)
{
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double pi = std::numbers::pi;
    const double halfFov = world.halfFov;
    // Slice height grows as the inverse of the distance to the face: 2e-6 away gives about 3.52e9
    // rows, so 1e-6 away gives about 7.04e9, which is past 2^32 = 4294967296.
    return {
        {"a millionth from the face x = 576", 576.0 - 1e-6, 100.0, 0.0, true},
        {"a billionth from the face x = 576", 576.0 - 1e-9, 100.0, 0.0, true},
        {"one representable value short of x = 576", std::nextafter(576.0, 0.0), 100.0, 0.0, true},
        {"on the face x = 576, inside the solid cell", 576.0, 100.0, 0.0, false},
        {"a millionth above the face y = 64, looking down", 600.0, 64.0 - 1e-6, pi / 2, true},
        {"a millionth of a millionth above y = 64, looking down", 600.0, 64.0 - 1e-12, pi / 2, true},
        {"one value short of y = 64, looking down", 600.0, std::nextafter(64.0, 0.0), pi / 2, false},
        {"just above y = 64, looking down at a slant", 600.0, 64.0 - 1e-7, 1.4, true},
        {"a millionth from x = 576, the face at column 0", 576.0 - 1e-6, 100.0, halfFov, true},
        {"far right and below", 1e300, 1e300, 0.3, false},
        {"far left and above", -1e300, -1e300, 2.0, false},
        {"far right", 1e300, 100.0, 1.0, false},
        {"far above", 100.0, -1e300, -0.5, false},
        {"largest x, most negative y", max, -max, 0.1, false},
        {"most negative x, largest y", -max, max, 4.0, false},
        {"beyond exact integers", 1e17, 100.0, 1.2, false},
        {"beyond 32 bits below the map", 100.0, 1e12, 0.0, false},
        {"subnormal position", tiny, tiny, 1.0, false},
        {"heading 1e15", 128.0, 128.0, 1e15, false},
        {"heading -1e15", 128.0, 128.0, -1e15, false},
        {"heading 1e300", 128.0, 128.0, 1e300, false},
        {"largest heading", 128.0, 128.0, max, false},
        {"most negative heading", 128.0, 128.0, -max, false},
        {"subnormal heading", 128.0, 128.0, tiny, false},
        {"column 0 a hair above horizontal", 300.0, 100.0, std::nextafter(halfFov, 10.0), false},
        {"column 0 a hair below horizontal", 300.0, 100.0, std::nextafter(halfFov, -10.0), false},
        {"column 0 nearly straight down", 300.0, 100.0, pi / 2 + halfFov, false},
        {"column 0 nearly straight up", 300.0, 100.0, -pi / 2 + halfFov, false},
        {"column 0 nearly straight left", 300.0, 100.0, pi + halfFov, false},
        {"column 0 horizontal from a grid corner", 128.0, 128.0, halfFov, false},
        {"diagonal from a grid corner", 64.0, 64.0, pi / 4, false},
        {"nearly horizontal, far outside", -1e9, 100.0, std::nextafter(halfFov, 10.0), false},
        {"nearly vertical, far outside", 100.0, 5e9, pi / 2 + halfFov, false},
    };
}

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
