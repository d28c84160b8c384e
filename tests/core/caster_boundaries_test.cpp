#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/trig/correctly_rounded_trig.h"
#include "tests/core/frame_helpers.h"
#include "tests/core/poses.h"

namespace {

// ---------------------------------------------------------------------------------------
// Distance stipple. With the heading equal to halfFov, column 0 casts at exactly 0.0: the
// ray runs along +x, sec is 1, and its perpendicular distance to the face x = 576 of cell
// (9, 1) is |posX - 576| * cos(-halfFov). Walking posX one representable value at a time
// finds a pose at exactly the band boundary and the nearest one below it. At y = 65.5 the
// face offset is 1, so only the four solid pattern rows blank cells by themselves.

struct BoundaryPoses {
    std::optional<double> exact;
    std::optional<double> below;
};

BoundaryPoses FindColumnZeroPerp(const Raycaster& world, double target)
{
    const double cosRel = correctly_rounded::Cos(-world.halfFov);
    const double start = 576.0 - target / cosRel;
    BoundaryPoses found;
    double bestBelow = 0.0;
    double up = start;
    double down = start;
    for (int step = 0; step < 256; ++step) {
        for (const double x : {up, down}) {
            const double perp = std::fabs(x - 576.0) * cosRel;
            if (perp == target && !found.exact) {
                found.exact = x;
            }
            if (perp < target && perp > bestBelow) {
                bestBelow = perp;
                found.below = x;
            }
        }
        up = std::nextafter(up, 1e9);
        down = std::nextafter(down, -1e9);
    }
    return found;
}

TEST(CasterStipple, BandsStartExactlyAtTheirBoundaries)
{
    struct Case {
        double boundary;
        int periodAt;     // stipple period at the boundary
        int periodBelow;  // just below it (0: none)
        int height;
        const char* cellsAt;
        const char* cellsBelow;
    };
    const Case cases[] = {
        {192.0, 4, 0, 36,
         "000000000000001101110001011101000111011001110111000000000000000",
         "000000000000001111111001111111001111111001111111000000000000000"},
        {256.0, 3, 4, 27,
         "000000000000000000011011011011001011000011010000000000000000000",
         "000000000000000000110111011101000111000101110000000000000000000"},
        {384.0, 2, 3, 18,
         "000000000000000000000001010001000101010100000000000000000000000",
         "000000000000000000000001011011001011011000000000000000000000000"},
    };
    auto world = MakeWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE("boundary " + std::to_string(c.boundary));
        const BoundaryPoses poses = FindColumnZeroPerp(*world, c.boundary);
        ASSERT_TRUE(poses.exact.has_value()) << "no pose puts column 0 at exactly the boundary";
        ASSERT_TRUE(poses.below.has_value());

        struct Variant {
            double x;
            int period;
            const char* cells;
            bool atBoundary;
        };
        const Variant variants[] = {
            {*poses.exact, c.periodAt, c.cellsAt, true},
            {*poses.below, c.periodBelow, c.cellsBelow, false},
        };
        for (const Variant& v : variants) {
            SCOPED_TRACE(v.atBoundary ? "at the boundary" : "just below");
            SetPose(*world, v.x, 65.5, world->halfFov);
            const ColumnHits hits = CastWithHits(*world);
            const ColumnHit& hit = hits[0];
            if (v.atBoundary) {
                ASSERT_EQ(hit.perp, c.boundary);
            } else {
                ASSERT_LT(hit.perp, c.boundary);
                ASSERT_GT(hit.perp, c.boundary - 1e-12);
            }
            ASSERT_EQ(hit.side, 1);
            ASSERT_EQ(hit.tex, 1);
            ASSERT_EQ(hit.height, c.height);
            EXPECT_FALSE(hit.edge);

            const std::string cells = ColumnText(world->frame, 0);
            EXPECT_EQ(cells, v.cells);
            // Column 0: the stipple takes the rows with j % period = 0.
            bool paintedOnStippleRow = false;
            for (int row = 0; row < 63; ++row) {
                if (v.period != 0 && row % v.period == 0) {
                    EXPECT_EQ(cells[row], '0') << "row " << row;
                }
                if (row % c.periodAt == 0 && cells[row] == '1') {
                    paintedOnStippleRow = true;
                }
            }
            // Just below the boundary its stipple rows are still painted somewhere.
            EXPECT_EQ(paintedOnStippleRow, !v.atBoundary);
        }
    }
}

TEST(CasterStipple, PhaseFollowsTheColumn)
{
    // On the flat face of the start view (columns 48..63, perp 448) the checkerboard leaves
    // the cells with j % 2 = i % 2 empty.
    auto world = MakeWorld();
    world->CastFrame();
    for (int column = 48; column <= 63; ++column) {
        for (int row = 24; row < 39; ++row) {
            if (row % 2 == column % 2) {
                EXPECT_EQ(world->frame[row * frameColumns + column], 0) << column << ", " << row;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Edge columns.

// Looking along +x from just above the bottom of row 2, the columns pass from the face
// x = 896 of cell (14, 2) to the face x = 960 of cell (15, 3), one cell deeper.
struct DepthStep {
    int column = -1;
    double delta = 0.0;
};

DepthStep FindDepthStep(const ColumnHits& hits)
{
    for (int column = 1; column < frameColumns; ++column) {
        const ColumnHit& before = hits[column - 1];
        const ColumnHit& after = hits[column];
        if (before.side == 1 && after.side == 1 && before.hitX == 896.0 && after.hitX == 960.0) {
            return {column, std::fabs(before.perp - after.perp)};
        }
    }
    return {};
}

TEST(CasterEdges, DepthStepOfExactly64IsAnEdge)
{
    auto world = MakeWorld();
    std::optional<double> exactX;
    std::optional<double> belowX;
    double x = 700.0;
    for (int step = 0; step < 2048 && !(exactX && belowX); ++step, x = std::nextafter(x, 1e9)) {
        SetPose(*world, x, 190.0, 0.0);
        const DepthStep found = FindDepthStep(CastWithHits(*world));
        ASSERT_GE(found.column, 1) << "the two faces are not side by side at x = " << x;
        if (found.delta == 64.0 && !exactX) {
            exactX = x;
        }
        if (found.delta < 64.0 && found.delta > 63.9 && !belowX) {
            belowX = x;
        }
    }
    ASSERT_TRUE(exactX.has_value()) << "no pose gives a depth step of exactly 64";
    ASSERT_TRUE(belowX.has_value()) << "no pose gives a depth step just under 64";

    SetPose(*world, *exactX, 190.0, 0.0);
    ColumnHits hits = CastWithHits(*world);
    DepthStep step = FindDepthStep(hits);
    EXPECT_TRUE(hits[step.column].edge);
    EXPECT_EQ(ColumnText(world->frame, step.column), std::string(63, '0'));

    SetPose(*world, *belowX, 190.0, 0.0);
    hits = CastWithHits(*world);
    step = FindDepthStep(hits);
    EXPECT_FALSE(hits[step.column].edge);
    EXPECT_NE(ColumnText(world->frame, step.column).find('1'), std::string::npos)
        << "a column just under the depth threshold is painted";
}

TEST(CasterEdges, FaceChangeWithinOneCellIsAnEdge)
{
    // From up and left of cell (9, 1) the view turns from its top face to its left face.
    auto world = MakeWorld();
    SetPose(*world, 500.0, 20.0, 0.525);
    const ColumnHits hits = CastWithHits(*world);
    int changes = 0;
    for (int column = 1; column < frameColumns; ++column) {
        const ColumnHit& before = hits[column - 1];
        const ColumnHit& after = hits[column];
        const auto inCell91 = [](const ColumnHit& hit) {
            return std::floor(hit.hitX / 64.0) == 9.0 && std::floor(hit.hitY / 64.0) == 1.0;
        };
        if (before.side == after.side || !inCell91(before) || !inCell91(after)) {
            continue;
        }
        ++changes;
        EXPECT_LT(std::fabs(before.perp - after.perp), 64.0);
        EXPECT_TRUE(after.edge) << "column " << column;
        EXPECT_EQ(ColumnText(world->frame, column), std::string(63, '0')) << "column " << column;
        if (column + 1 < frameColumns) {
            EXPECT_NE(ColumnText(world->frame, column + 1).find('1'), std::string::npos);
        }
    }
    EXPECT_EQ(changes, 1);
}

TEST(CasterEdges, ColumnZeroIsNeverAnEdge)
{
    // Before column 0 the previous side is -1 and the previous distance 0: both would make
    // an edge of any other column.
    auto world = MakeWorld();
    for (const double heading : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        SetPose(*world, 128.0, 128.0, heading);
        const ColumnHits hits = CastWithHits(*world);
        EXPECT_FALSE(hits[0].edge) << "heading " << heading;
        EXPECT_NE(ColumnText(world->frame, 0).find('1'), std::string::npos) << "heading " << heading;
    }
}

// ---------------------------------------------------------------------------------------
// Ties and the angles tested for equality.

TEST(CasterChoice, TieGoesToTheVerticalFace)
{
    // The ray at 45 degrees from (565.5, 53.5) meets the corner (576, 64) of cell (9, 1) on
    // both first grid lines: the two distances are equal.
    auto world = MakeWorld();
    const double heading = std::numbers::pi / 4.0 + world->halfFov;
    const double posX = 565.5;
    const double posY = 53.5;

    const double a = -world->halfFov + heading;
    const double c = correctly_rounded::Cos(a);
    const double s = correctly_rounded::Sin(a);
    const double sec = 1.0 / c;
    const double t = sec * s;
    const double hx = (64.0 - posY) * (1.0 / t) + posX;
    const double vy = (576.0 - posX) * t + posY;
    ASSERT_EQ(hx, 576.0);
    ASSERT_EQ(vy, 64.0);
    const double distH = std::fabs((posX - hx) * sec);
    const double distV = std::fabs((posX - 576.0) * sec);
    ASSERT_EQ(distH, distV);

    SetPose(*world, posX, posY, heading);
    const ColumnHits hits = CastWithHits(*world);
    EXPECT_EQ(hits[0].side, 1);
    EXPECT_EQ(hits[0].dist, distV);
    EXPECT_EQ(hits[0].hitX, 576.0);
    EXPECT_EQ(hits[0].hitY, 64.0);
    EXPECT_EQ(hits[0].tex, 0);
}

// A heading that makes column `column` cast at exactly `angle` (the angles accumulate).
std::optional<double> HeadingForColumnAngle(const Raycaster& world, int column, double angle)
{
    return poses::HeadingForColumnAngle(world, column, angle, angle + world.halfFov - column * world.angleStep, 64);
}

TEST(CasterChoice, AngleExactlyZeroUsesOnlyTheVerticalFamily)
{
    // heading = halfFov gives column 0 the angle -halfFov + halfFov = 0.0 exactly.
    auto world = MakeWorld();
    SetPose(*world, 100.0, 65.5, world->halfFov);
    const ColumnHits hits = CastWithHits(*world);
    EXPECT_EQ(hits[0].side, 1);
    EXPECT_EQ(hits[0].hitX, 576.0);
    EXPECT_EQ(hits[0].hitY, 65.5);
    EXPECT_EQ(hits[0].dist, 476.0);
    EXPECT_EQ(hits[0].tex, 1);
}

TEST(CasterChoice, AnglesOfExactEqualitySkipOneFamily)
{
    // The eight-decimal pi makes sin(halfTurn) and cos(quarterTurn) tiny but not zero. A
    // viewer a millionth of a millionth from a grid line next to a solid cell would hit it
    // almost at once in the skipped family; one representable heading further, it does.
    // At the three-quarter turn the skipped family's first crossing lies at least 0.0001
    // across, which is tens of thousands of units along the ray: no pose tells, but the
    // horizontal hit must still be the one taken.
    struct Case {
        const char* what;
        double Raycaster::*angle;
        int column;
        double x;
        double y;
        int sideAtAngle;
        int sideBeside;
    };
    const Case cases[] = {
        {"half turn", &Raycaster::halfTurn, 0, 600.0, 64.0 - 1e-12, 1, 0},
        {"quarter turn", &Raycaster::quarterTurn, 1, 576.0 - 1e-12, 80.0, 0, 1},
        {"three-quarter turn", &Raycaster::threeQuarterTurn, 0, 600.0, 100.0, 0, 0},
    };
    auto world = MakeWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> heading = HeadingForColumnAngle(*world, c.column, (*world).*c.angle);
        ASSERT_TRUE(heading.has_value());

        SetPose(*world, c.x, c.y, *heading);
        ColumnHits hits = CastWithHits(*world);
        EXPECT_EQ(hits[c.column].side, c.sideAtAngle);
        EXPECT_GT(hits[c.column].dist, 1.0);

        for (const double beside : {std::nextafter(*heading, 100.0), std::nextafter(*heading, -100.0)}) {
            SetPose(*world, c.x, c.y, beside);
            hits = CastWithHits(*world);
            EXPECT_EQ(hits[c.column].side, c.sideBeside) << "heading " << beside;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Patterns and face offsets, at column 64 of a few views.

TEST(CasterHits, PatternAndOffsetByWhereTheRayEnds)
{
    struct Case {
        const char* what;
        double x;
        double y;
        double heading;
        int side;
        int cellX;
        int cellY;
        int pattern;
        int tex;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"left of the map, odd row", 30.0, 100.0, pi, 1, -1, 1, 1, 29},
        {"left of the map, even row", 30.0, 160.0, pi, 1, -1, 2, 0, 33},
        {"right of the map, odd row", 1000.0, 100.0, 0.0, 1, 16, 1, 1, 36},
        {"right of the map, even row", 1000.0, 160.0, 0.0, 1, 16, 2, 0, 32},
        {"above the map (row -1 is odd)", 100.0, 30.0, -pi / 2, 0, 1, -1, 0, 35},
        {"below the map", 100.0, 1000.0, pi / 2, 0, 1, 16, 0, 28},
        {"map cell in an odd row", 128.0, 128.0 - 64.0, 0.0, 1, 9, 1, 0, 0},
        {"outside, corner region, row -1", -100.0, -100.0, pi / 4, 0, -2, -1, 1, 64},
        {"outside, corner region, row -2", -100.0, -150.0, pi / 4, 0, -2, -2, 0, 78},
        {"outside, negative offset", -300.0, -10.0, -pi / 2 + 0.3, 0, -5, -2, 0, -27},
        {"right of the map, looking back", 1100.0, 50.0, 2.5, 1, 16, 0, 0, 6},
    };
    auto world = MakeWorld();
    for (const Case& c : cases) {
        SetPose(*world, c.x, c.y, c.heading);
        const ColumnHit hit = CastWithHits(*world)[64];
        EXPECT_EQ(hit.side, c.side) << c.what;
        EXPECT_EQ(std::floor(hit.hitX / 64.0), c.cellX) << c.what;
        EXPECT_EQ(std::floor(hit.hitY / 64.0), c.cellY) << c.what;
        EXPECT_EQ(hit.pattern, c.pattern) << c.what;
        EXPECT_EQ(hit.tex, c.tex) << c.what;
    }
}

TEST(CasterHits, PatternOneIsDrawn)
{
    // The left wall of the map seen from (30, 100) is 234 rows high, so rows 0..62 read
    // stored rows 5..10, at face column 7. Pattern 1 keeps every one of those cells; pattern
    // 0 would blank the rows that read its solid stored row 8.
    auto world = MakeWorld();
    SetPose(*world, 30.0, 100.0, std::numbers::pi);
    const ColumnHits hits = CastWithHits(*world);
    ASSERT_EQ(hits[64].pattern, 1);
    ASSERT_EQ(hits[64].height, 234.0);
    ASSERT_EQ(hits[64].tex, 29);
    EXPECT_EQ(ColumnText(world->frame, 64), std::string(63, '1'));
}

// ---------------------------------------------------------------------------------------
// Whole frames.

TEST(CasterFrames, ViewsAsWorkedOutIndependently)
{
    struct Case {
        double x;
        double y;
        double heading;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {300.5, 700.25, 2.0, 0xee2888a3ffe3ea53ull},
        {900.0, 900.0, -2.5, 0x5987c33cd9a52a56ull},
        {64.0, 64.0, 0.7853981633974483, 0x2cfbe9ca1ab779c3ull},
        {-50.0, 500.0, 0.0, 0x321624a594f37252ull},
        {520.0, 330.0, 10.0, 0x0db859df242b0419ull},
        {700.0, 190.0, 0.0, 0x6c12f63837be61e5ull},
        {40.0, 980.0, -1.3, 0xa4cec62cc37f8cd6ull},
        {1000.0, 40.0, 3.5, 0x016feab4514c8e26ull},
    };
    auto world = MakeWorld();
    for (const Case& c : cases) {
        SetPose(*world, c.x, c.y, c.heading);
        world->CastFrame();
        std::string picture;
        for (const std::string& row : FrameRows(world->frame)) {
            picture += row + "\n";
        }
        EXPECT_EQ(FrameDigest(world->frame), c.digest)
            << "view (" << c.x << ", " << c.y << ", " << c.heading << "):\n" << picture;
    }
}

TEST(CasterFrames, CastingRewritesTheWholeFrame)
{
    auto world = MakeWorld();
    world->CastFrame();
    const CellFrame clean = world->frame;
    world->frame.fill(7);
    world->CastFrame();
    EXPECT_EQ(world->frame, clean);
    // The template is the background, not the last frame.
    SetPose(*world, 700.0, 190.0, 1.0);
    world->CastFrame();
    SetPose(*world, 128.0, 128.0, 0.0);
    world->CastFrame();
    EXPECT_EQ(world->frame, clean);
}

TEST(CasterFrames, CastingLeavesTheWorldAlone)
{
    auto world = MakeWorld();
    SetPose(*world, 333.0, 444.0, 1.25);
    const WorldMap map = world->map;
    const CellFrame templateFrame = world->templateFrame;
    world->CastFrame();
    EXPECT_EQ(world->posX, 333.0);
    EXPECT_EQ(world->posY, 444.0);
    EXPECT_EQ(world->heading, 1.25);
    EXPECT_EQ(world->map, map);
    EXPECT_EQ(world->templateFrame, templateFrame);
}

TEST(CasterFrames, RecordedAndPlainCastsAgreeOverManyViews)
{
    auto plain = MakeWorld();
    auto recorded = MakeWorld();
    int views = 0;
    for (double x = 10.0; x < 1024.0; x += 61.3) {
        for (double y = 7.0; y < 1024.0; y += 83.7) {
            for (const double heading : {-7.0, -0.4, 0.0, 0.9, 2.6, 4.2, 13.0}) {
                SetPose(*plain, x, y, heading);
                SetPose(*recorded, x, y, heading);
                plain->CastFrame();
                const ColumnHits hits = CastWithHits(*recorded);
                ASSERT_EQ(plain->frame, recorded->frame) << "view (" << x << ", " << y << ", " << heading << ")";
                recorded->CastFramePlain(nullptr);
                ASSERT_EQ(plain->frame, recorded->frame);
                ASSERT_EQ(FrameShapeProblem(plain->frame), "") << "view (" << x << ", " << y << ", " << heading << ")";
                for (int column = 0; column < frameColumns; ++column) {
                    if (hits[column].edge) {
                        ASSERT_EQ(ColumnText(plain->frame, column), std::string(63, '0'));
                    }
                }
                ++views;
            }
        }
    }
    EXPECT_GT(views, 1000);
}

}  // namespace
