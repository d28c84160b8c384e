/*
 * Checks the raycaster's world: how its 16 x 16 map comes out of a random sequence, what a newly
 * built Raycaster holds, which points are blocked, and how the viewer moves and turns. A world
 * built by FreshWorld from a new generator has the same map every time, so the tests can name
 * cells by (column, row); the text picture in the first test is the key to them. A cell is 64
 * units wide, so the map spans 0 to 1024 on both axes. The movement tests set posX, posY and
 * heading directly, call Move or the operations behind its codes, and compare the resulting pose.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/raycaster.h"

namespace {

// Draws the map as text, one string per row, so that a mismatch can be read as a picture. Bits at
// or above mapSize are not shown and need a check of their own.
std::vector<std::string> MapRows(const WorldMap& map)
{
    std::vector<std::string> rows;
    for (int row = 0; row < mapSize; ++row) {
        std::string text;
        for (int column = 0; column < mapSize; ++column) {
            // Bit 0 is the leftmost column, so the text runs opposite to the usual way of writing
            // a binary number: a row holding only 0x200 has its '#' at index 9.
            text += ((map[row] >> column) & 1u) != 0 ? '#' : '.';
        }
        rows.push_back(text);
    }
    return rows;
}

// The generator is taken by reference and moves on by the draws that building the map uses, so a
// second world from the same generator would start further along the sequence. Pass a new one to
// get the map pictured below.
std::unique_ptr<Raycaster> FreshWorld(RandomGenerator& random)
{
    return std::make_unique<Raycaster>(random);
}

TEST(WorldMap, StartUpMapRowByRow)
{
    const std::vector<std::string> expected = {
        "................",  //  0
        ".........#......",  //  1
        "...#..........#.",  //  2
        ".........#.....#",  //  3
        ".............##.",  //  4
        "......#.........",  //  5
        "..##.......#....",  //  6
        "......#.........",  //  7
        ".........#...#..",  //  8
        "..#...........#.",  //  9
        ".........#......",  // 10
        ".#.#.#...#..#...",  // 11
        ".#.....#...#.#..",  // 12
        "...#..#...#.....",  // 13
        "....#.##........",  // 14
        ".....#..........",  // 15
    };
    RandomGenerator random;
    const auto world = FreshWorld(random);
    EXPECT_EQ(MapRows(world->map), expected);

    // 34 placements, one of them on a cell that was already solid; nothing above bit 15.
    int solid = 0;
    // Counts set bits over whole words, where MapRows sees only the map's columns. The 33 is one
    // less than the placements because setting a bit twice leaves one solid cell.
    for (const std::uint32_t row : world->map) {
        EXPECT_EQ(row & ~0xFFFFu, 0u);
        solid += std::popcount(row);
    }
    EXPECT_EQ(solid, 33);
}

TEST(WorldMap, GenerationUsesExactly76Draws)
{
    RandomGenerator random;
    const auto world = FreshWorld(random);
    // States are compared instead of counting calls: a second generator from the same seed, drawn
    // 76 times, matches only if generation consumed the same number of steps, within one period.
    RandomGenerator replay;
    for (int draw = 0; draw < 76; ++draw) {
        replay.Next();
    }
    EXPECT_EQ(random.state, replay.state);
}

TEST(WorldMap, DefaultConstructionDrawsFromTheProcessSequence)
{
    // Whatever the process sequence has done so far, the default world is the one a copy of
    // it would build, and the sequence moves on by exactly the draws that took.
    RandomGenerator copy = processRandom;
    // Building from the copy advances the copy, which is why its state afterwards is the one
    // processRandom must reach. The copy has to be made before the default world is built.
    const auto expected = std::make_unique<Raycaster>(copy);
    const auto world = std::make_unique<Raycaster>();
    EXPECT_EQ(processRandom.state, copy.state);
    EXPECT_EQ(world->map, expected->map);
}

TEST(WorldMap, GenerationFollowsTheGivenSequence)
{
    // A sequence one draw further on pairs up columns and rows differently.
    RandomGenerator fresh;
    RandomGenerator shifted;
    shifted.Next();
    const auto a = FreshWorld(fresh);
    const auto b = FreshWorld(shifted);
    EXPECT_NE(MapRows(a->map), MapRows(b->map));
}

TEST(Raycaster, FreshObjectHoldsEveryValueOfTheTable)
{
    RandomGenerator random;
    const auto world = FreshWorld(random);
    const Raycaster& r = *world;

    // The derived constants come from the eight-decimal pi, in this order of operations.
    const double pi = 3.14159265;
    const double degree = pi * 0.005555555555555556;
    const double halfFov = degree * 30.0;
    // 0.015625 is 1/64, so 64 steps make up half the field of view and the 128 columns cover all
    // 60 degrees.
    const double angleStep = halfFov * 0.015625;

    EXPECT_EQ(r.pi, pi);
    EXPECT_EQ(r.degree, degree);
    EXPECT_EQ(r.halfFov, halfFov);
    EXPECT_EQ(r.angleStep, angleStep);
    EXPECT_EQ(r.quarterTurn, pi * 0.5);
    EXPECT_EQ(r.halfTurn, pi);
    EXPECT_EQ(r.threeQuarterTurn, pi * 1.5);
    EXPECT_EQ(r.farDistance, 1e31);
    EXPECT_EQ(r.heading, 0.0);
    EXPECT_EQ(r.projDist, 110.0);
    // 64 / tan(30 degrees) is about 110.85, which is rounded down to 110. The 64 is half of the
    // 128 columns.
    EXPECT_EQ(r.projDist, std::floor(64.0 / std::tan(halfFov)));
    EXPECT_EQ(r.viewRows, 64);
    EXPECT_EQ(r.columns, 128);
    EXPECT_EQ(r.centreRow, 32);
    EXPECT_EQ(r.posX, 128.0);
    EXPECT_EQ(r.posY, 128.0);
    EXPECT_EQ(r.noiseColours, 1);
    EXPECT_EQ(r.solidColour, 0u);

    for (int cell = 0; cell < frameCells; ++cell) {
        // ASSERT stops at the first wrong cell, which keeps a wholly wrong template from printing
        // a message for each cell.
        ASSERT_EQ(r.templateFrame[cell], cell < 8192 ? 0 : 2) << "template cell " << cell;
    }
    // The working frame already equals the template in a new object, before anything has been
    // drawn.
    EXPECT_EQ(r.frame, r.templateFrame);
}

TEST(Raycaster, FieldsAreDeclaredInTableOrder)
{
    // The standard guarantees offsetof only for standard-layout types, so a virtual function or a
    // mix of access levels among the fields would stop the build here.
    static_assert(std::is_standard_layout_v<Raycaster>);
    const std::size_t offsets[] = {
        offsetof(Raycaster, pi),          offsetof(Raycaster, halfFov),
        offsetof(Raycaster, angleStep),   offsetof(Raycaster, quarterTurn),
        offsetof(Raycaster, halfTurn),    offsetof(Raycaster, threeQuarterTurn),
        offsetof(Raycaster, farDistance), offsetof(Raycaster, degree),
        offsetof(Raycaster, heading),     offsetof(Raycaster, projDist),
        offsetof(Raycaster, viewRows),    offsetof(Raycaster, columns),
        offsetof(Raycaster, centreRow),   offsetof(Raycaster, posX),
        offsetof(Raycaster, posY),        offsetof(Raycaster, templateFrame),
        offsetof(Raycaster, map),         offsetof(Raycaster, frame),
        offsetof(Raycaster, noiseColours), offsetof(Raycaster, solidColour),
    };
    // Only the order is checked, not exact offsets, so padding between fields is allowed. The
    // index in the message is that of the later field of the pair, counting from 0.
    for (std::size_t index = 1; index < std::size(offsets); ++index) {
        EXPECT_LT(offsets[index - 1], offsets[index]) << "field " << index;
    }
}

TEST(Raycaster, IsBlockedAtTheEdges)
{
    struct Case {
        double x;
        double y;
        bool blocked;
        const char* what;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A point belongs to cell (floor(x / 64), floor(y / 64)), and a cell owns its left and top
    // edges. So x = 576 is column 9 while 575.999 is still column 8. Values just below zero matter
    // because truncating -0.5 / 64 to an integer would give column 0 and make the point look
    // inside.
    const Case cases[] = {
        {-0.5, 100.0, true, "left of the map"},
        {1024.0, 100.0, true, "right of the map"},
        {1023.9, 100.0, false, "cell (15, 1), free"},
        {100.0, -0.0001, true, "above the map"},
        {100.0, 1024.0, true, "below the map"},
        {1023.999, 1023.999, false, "cell (15, 15), free"},
        {0.0, 0.0, false, "cell (0, 0), free"},
        {-0.0, -0.0, false, "negative zero is cell (0, 0)"},
        {128.0, 128.0, false, "start point: the corner belongs to cell (2, 2)"},
        {576.0, 64.0, true, "corner of cell (9, 1), solid"},
        {575.999, 64.0, false, "cell (8, 1), free"},
        {576.0, 63.999, false, "cell (9, 0), free"},
        {639.999, 127.999, true, "far corner of cell (9, 1)"},
        {1000.0, 200.0, true, "cell (15, 3), solid: bit 15"},
        {100.0, 720.0, true, "cell (1, 11), solid"},
        {1e300, 100.0, true, "far right"},
        {100.0, -1e300, true, "far above"},
        {-std::numeric_limits<double>::max(), 100.0, true, "most negative x"},
        {inf, 100.0, true, "infinite x"},
        {100.0, -inf, true, "infinite y"},
        {nan, 100.0, true, "NaN x"},
        {100.0, nan, true, "NaN y"},
    };
    RandomGenerator random;
    const auto world = FreshWorld(random);
    for (const Case& c : cases) {
        const int result = world->IsBlocked(c.x, c.y);
        // A solid cell only has to give a nonzero answer, not a particular one, so callers may
        // test the result for zero but not compare it with 1.
        if (c.blocked) {
            EXPECT_NE(result, 0) << c.what << " (" << c.x << ", " << c.y << ")";
        } else {
            EXPECT_EQ(result, 0) << c.what << " (" << c.x << ", " << c.y << ")";
        }
        // Outside the map the answer is exactly 1.
        if (!(c.x >= 0.0 && c.x < 1024.0 && c.y >= 0.0 && c.y < 1024.0)) {
            // The condition is written as a negated "inside" test so that NaN lands here too, as
            // every comparison with it is false. Negative zero counts as inside, since -0.0 >= 0.0
            // holds.
            EXPECT_EQ(result, 1) << c.what;
        }
    }
}

// Position in world units and heading in radians. Heading 0 points towards growing x, and a
// positive heading turns towards growing y, which is down the map.
struct Pose {
    double x;
    double y;
    double heading;
};

TEST(Raycaster, MovesAndRefusedMoves)
{
    struct Case {
        Pose from;
        int code;
        Pose to;
        const char* what;
    };
    // A step is 15 units. From x = 560 it ends at 575, still column 8; from 561 it ends at 576,
    // the first x of solid column 9, and is refused. A refused move leaves both coordinates as
    // they were, even when only one of them leads into the wall. At heading 0 the cosine is 1 and
    // the sine 0, so exact comparison works.
    const Case cases[] = {
        {{128.0, 128.0, 0.0}, Raycaster::moveForward, {143.0, 128.0, 0.0}, "forward from the start"},
        {{128.0, 128.0, 0.0}, Raycaster::moveBackward, {113.0, 128.0, 0.0}, "backward from the start"},
        {{570.0, 100.0, 0.0}, Raycaster::moveForward, {570.0, 100.0, 0.0}, "into cell (9, 1)"},
        {{570.0, 100.0, 0.3}, Raycaster::moveForward, {570.0, 100.0, 0.3},
         "diagonally into cell (9, 1): no sliding along the face"},
        {{5.0, 100.0, 0.0}, Raycaster::moveBackward, {5.0, 100.0, 0.0}, "backward out of the map"},
        {{100.0, 10.0, -1.0}, Raycaster::moveForward, {100.0, 10.0, -1.0}, "forward out of the top"},
        {{560.0, 100.0, 0.0}, Raycaster::moveForward, {575.0, 100.0, 0.0}, "up to just short of the face"},
        {{561.0, 100.0, 0.0}, Raycaster::moveForward, {561.0, 100.0, 0.0}, "destination exactly on the face"},
    };
    RandomGenerator random;
    const auto world = FreshWorld(random);
    // One world serves all cases, which is possible because each case sets the whole pose before
    // it moves.
    for (const Case& c : cases) {
        world->posX = c.from.x;
        world->posY = c.from.y;
        world->heading = c.from.heading;
        world->Move(c.code);
        EXPECT_EQ(world->posX, c.to.x) << c.what;
        EXPECT_EQ(world->posY, c.to.y) << c.what;
        EXPECT_EQ(world->heading, c.to.heading) << c.what;
    }
}

TEST(Raycaster, DiagonalMoveStepsFifteenUnitsAlongTheHeading)
{
    RandomGenerator random;
    const auto world = FreshWorld(random);
    const double heading = 0.7;
    for (const int code : {Raycaster::moveForward, Raycaster::moveBackward}) {
        // The pose is reset for each direction. Forward ends near (139.5, 137.7) and backward near
        // (116.5, 118.3), both in free cells, so neither step is refused.
        world->posX = 128.0;
        world->posY = 128.0;
        world->heading = heading;
        world->Move(code);
        const double sign = code == Raycaster::moveForward ? 1.0 : -1.0;
        // The comparison allows a few units in the last place, because multiplying sign, 15 and
        // cosine in another order may round differently.
        EXPECT_DOUBLE_EQ(world->posX, 128.0 + sign * 15.0 * std::cos(heading)) << "code " << code;
        EXPECT_DOUBLE_EQ(world->posY, 128.0 + sign * 15.0 * std::sin(heading)) << "code " << code;
        EXPECT_NEAR(std::hypot(world->posX - 128.0, world->posY - 128.0), 15.0, 1e-12);
    }
}

TEST(Raycaster, MoveCodesCallTheNamedOperations)
{
    RandomGenerator randomA;
    RandomGenerator randomB;
    const auto viaCode = FreshWorld(randomA);
    const auto direct = FreshWorld(randomB);
    for (Raycaster* world : {viaCode.get(), direct.get()}) {
        world->posX = 300.0;
        world->posY = 300.0;
        world->heading = 0.4;
    }
    // Turns are mixed in between steps so that a wrong turn also shows in the positions that
    // follow. The plain numbers, here and in the switch, pin the values of the codes themselves,
    // not just their names.
    const int codes[] = {0, 0, 2, 1, 3, 3, 0, 2};
    for (const int code : codes) {
        viaCode->Move(code);
        switch (code) {
        case 0: direct->MoveForward(); break;
        case 1: direct->MoveBackward(); break;
        case 2: direct->TurnLeft(); break;
        default: direct->TurnRight(); break;
        }
        EXPECT_EQ(viaCode->posX, direct->posX) << "code " << code;
        EXPECT_EQ(viaCode->posY, direct->posY) << "code " << code;
        EXPECT_EQ(viaCode->heading, direct->heading) << "code " << code;
    }
    // Two worlds that both refused every step would agree as well. Three steps forward and one
    // back should leave x near 326.6.
    EXPECT_NE(viaCode->posX, 300.0);
}

TEST(Raycaster, UnknownMoveCodesDoNothing)
{
    RandomGenerator random;
    const auto world = FreshWorld(random);
    // A heading other than zero makes an accidental reset show up.
    world->heading = 0.25;
    const WorldMap map = world->map;
    const CellFrame frame = world->frame;
    // -1 and 4 lie right beside the valid codes 0 to 3; the extremes catch code that does
    // arithmetic on the value before checking it.
    for (const int code : {-1, 4, 5, 100, INT_MIN, INT_MAX}) {
        world->Move(code);
        EXPECT_EQ(world->posX, 128.0) << "code " << code;
        EXPECT_EQ(world->posY, 128.0) << "code " << code;
        EXPECT_EQ(world->heading, 0.25) << "code " << code;
    }
    EXPECT_EQ(world->map, map);
    EXPECT_EQ(world->frame, frame);
}

TEST(Raycaster, TurnsAreFiveDegreesAndNeverWrap)
{
    RandomGenerator random;
    const auto world = FreshWorld(random);
    const double fiveDegrees = world->degree * 5.0;

    world->TurnLeft();
    // Left is the negative direction, matching a y axis that grows downwards. A single turn away
    // from 0 and back is exact, so no tolerance is needed yet.
    EXPECT_EQ(world->heading, -fiveDegrees);
    world->TurnRight();
    EXPECT_EQ(world->heading, 0.0);
    world->TurnRight();
    EXPECT_EQ(world->heading, fiveDegrees);
    world->TurnLeft();
    EXPECT_EQ(world->heading, 0.0);

    // 72 turns of 5 degrees make 360. Each addition may round, hence the small tolerance from here
    // on. The next 72 go on to -720 degrees, and 144 turns to the right undo them all.
    for (int turn = 0; turn < 72; ++turn) {
        world->Move(Raycaster::turnLeft);
    }
    // A full turn of the eight-decimal pi, accumulated, not wrapped back to 0.
    EXPECT_NEAR(world->heading, -2.0 * 3.14159265, 1e-12);
    for (int turn = 0; turn < 72; ++turn) {
        world->Move(Raycaster::turnLeft);
    }
    EXPECT_NEAR(world->heading, -4.0 * 3.14159265, 1e-12);
    for (int turn = 0; turn < 144; ++turn) {
        world->Move(Raycaster::turnRight);
    }
    EXPECT_NEAR(world->heading, 0.0, 1e-12);
    // Turning never moves the viewer.
    EXPECT_EQ(world->posX, 128.0);
    EXPECT_EQ(world->posY, 128.0);
}

}  // namespace
