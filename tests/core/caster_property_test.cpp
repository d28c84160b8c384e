// The caster over a large seeded stream of poses: viewers inside and around the map, on
// grid lines and corners, a hair from wall faces, inside solid cells; headings from -1e6
// to 1e6, exactly on the angles the caster compares against and one value either side.
// Every frame must be well formed and the fast cast must give the reference's cells.
//
// RAYCAST_PROPERTY_SEED replays another stream; a failure names the seed and the pose's
// index, and the pose itself, so it can be replayed alone.

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/fast/fast_path.h"
#include "core/raycaster.h"
#include "tests/core/on_every_path.h"
#include "tests/core/poses.h"

#ifndef CASTER_PROPERTY_POSES
// The build may define this to run more or fewer poses. The total is split evenly over the slices
// and a remainder is dropped: 105 would give 10 poses in each of 10 slices, so 100 in all.
#define CASTER_PROPERTY_POSES 100000
#endif

namespace {

constexpr std::uint64_t defaultSeed = 0x5EEDCA57ull;
constexpr int slices = 10;
constexpr int posesPerSlice = CASTER_PROPERTY_POSES / slices;
// Both casts start from a frame filled with this value, so a cell that a cast fails to write shows
// up as a fault or a difference instead of passing on what the frame held before.
constexpr std::int32_t sentinel = 7;  // no value the caster writes

// Read once, before the tests run. Make builds every pose from it and Describe prints it, so a
// failure message carries the seed that was really in use.
const std::uint64_t seed = seeded::SeedFromEnvironment("RAYCAST_PROPERTY_SEED", defaultSeed);

using poses::ColumnAngle;

double Up(double value, int ulps = 1)
{
    return poses::Beside(value, ulps);
}

double Down(double value, int ulps = 1)
{
    return poses::Beside(value, -ulps);
}

// ExactHeadings stores at most one of these for a pair of constant and column, so several entries
// can share a target while differing in column and heading.
struct ExactHeading {
    double heading;
    double target;  // the constant some column's angle equals
    int column;
};

// Headings that put one column's accumulated angle exactly on a constant the caster tests
// for equality: found by walking the heading one value at a time from the estimate (the
// accumulated angle never decreases as the heading grows). Some pairs have no such
// heading, when the rounding steps over the constant.
std::vector<ExactHeading> ExactHeadings(const Raycaster& world)
{
    const double targets[] = {0.0, world.quarterTurn, world.halfTurn, world.threeQuarterTurn};
    std::vector<ExactHeading> found;
    for (const double target : targets) {
        for (int column = 0; column < world.columns; ++column) {
            // The estimate undoes the column's angle, -halfFov + heading + column * angleStep, in
            // one go. The caster adds its steps up one at a time, so rounding can leave the
            // estimate a few values off, and the walk below closes that gap.
            double heading = target + world.halfFov - column * world.angleStep;
            for (int step = 0; step < 256; ++step) {
                const double a = ColumnAngle(world, heading, column);
                // The comparison has to be exact, because the caster's own tests are equalities
                // and a near miss would take its ordinary path.
                if (a == target) {
                    found.push_back({heading, target, column});
                    break;
                }
                // If rounding steps over the target, the walk swings between the two headings
                // around it until its 256 steps run out, and the pair is left out of the list.
                heading = a < target ? Up(heading) : Down(heading);
            }
        }
    }
    return found;
}

// The text pointers refer to string literals that say how each part was drawn. They serve only the
// failure message and have no effect on the cast.
struct Pose {
    double x = 0.0;
    double y = 0.0;
    double heading = 0.0;
    const char* place = "";
    const char* placeY = "";  // when the coordinates were drawn one by one
    const char* direction = "";
    const char* mapKind = "start map";
    WorldMap map{};
};

std::string Describe(const Pose& pose, std::uint64_t index)
{
    char text[512];
    // Each number is printed twice: %.17g has enough digits to read back as the same double, and
    // %a shows its exact value in hexadecimal. Poses one value apart would look alike with fewer
    // digits.
    std::snprintf(text, sizeof text,
                  "seed 0x%" PRIx64 ", pose %" PRIu64 " (%s%s%s, %s, %s): posX %.17g (%a), posY %.17g (%a), "
                  "heading %.17g (%a)",
                  seed, index, pose.place, *pose.placeY != '\0' ? " / " : "", pose.placeY, pose.direction, pose.mapKind, pose.x, pose.x, pose.y, pose.y,
                  pose.heading, pose.heading);
    std::string description = text;
    // The rows are listed only for maps that differ from the start map, one hexadecimal word per
    // row with bit c standing for column c. The text buffer is reused for each row, which is why
    // the first part is copied out beforehand.
    if (std::string(pose.mapKind) != "start map") {
        description += ", map rows";
        for (const std::uint32_t row : pose.map) {
            std::snprintf(text, sizeof text, " 0x%04x", static_cast<unsigned>(row));
            description += text;
        }
    }
    return description;
}

// Turns an index into a pose. It keeps a reference to the world for its angle constants, so the
// world must outlive it, but it copies the start map because the property test overwrites the
// world's map for each pose.
class PoseMaker {
public:
    explicit PoseMaker(const Raycaster& startWorld)
        : world(startWorld), startMap(startWorld.map), exactHeadings(ExactHeadings(startWorld))
    {
    }

    Pose Make(std::uint64_t index) const
    {
        // The stream is made for this index alone, so a pose depends on the seed and its index,
        // not on which slice runs or which poses came before.
        seeded::Stream random = seeded::Stream::ForItem(seed, index);
        Pose pose;
        PickMap(random, pose);
        // The map must be picked first, since PickPlace looks for solid cells in pose.map. Adding,
        // removing or reordering draws in these three steps changes the poses that a given seed
        // and index stand for.
        PickPlace(random, pose);
        PickHeading(random, pose);
        return pose;
    }

    const std::vector<ExactHeading>& Exact() const { return exactHeadings; }

private:
    void PickMap(seeded::Stream& random, Pose& pose) const
    {
        pose.map = startMap;
        // Of the 50 outcomes, four give a random map, one an empty map and one a full map. The
        // other 44 keep the start map.
        const int kind = random.Below(50);
        if (kind < 4) {
            pose.mapKind = "random map";
            const int density = 1 + random.Below(7);  // one cell in `density` solid
            for (std::uint32_t& row : pose.map) {
                row = 0;
                for (int c = 0; c < mapSize; ++c) {
                    row |= random.OneIn(density) ? 1u << c : 0u;
                }
            }
        } else if (kind == 4) {
            pose.mapKind = "empty map";
            pose.map.fill(0);
        } else if (kind == 5) {
            pose.mapKind = "full map";
            // The low 16 bits are the 16 columns of a row, so this makes every cell solid.
            pose.map.fill(0xFFFF);
        }
    }

    // One coordinate of a place inside or around the map.
    static double Coordinate(seeded::Stream& random, const char*& what)
    {
        // Drawn before the switch, so every case uses up this draw, even those that ignore the
        // line.
        const double line = 64.0 * (random.Below(21) - 2);  // grid lines -128..1152
        switch (random.Below(8)) {
        case 0:
        case 1: what = "anywhere near the map"; return random.Between(-192.0, 1216.0);
        case 2: what = "on a grid line"; return line;
        case 3: what = "within 1e-9 of a grid line"; return line + random.Between(-1e-9, 1e-9);
        case 4: what = "one to three values from a grid line"; {
            const int ulps = 1 + random.Below(3);
            return random.OneIn(2) ? Up(line, ulps) : Down(line, ulps);
        }
        // Aims at points 0.0001 below a grid line, give or take 1e-12. For the line at 576 that is
        // about 575.9999.
        case 5: what = "on the caster's 0.0001 offset"; return line - 0.0001 + random.Between(-1e-12, 1e-12);
        case 6: what = "inside the map"; return random.Between(0.0, 1024.0);
        default: what = "far outside"; {
            // The exponent is drawn evenly, so each power of ten is equally likely, from about
            // 1259, just past the map's edge at 1024, up to 1e8.
            const double magnitude = std::pow(10.0, random.Between(3.1, 8.0));
            return random.OneIn(2) ? magnitude : -magnitude;
        }
        }
    }

    void PickPlace(seeded::Stream& random, Pose& pose) const
    {
        // Solid cells are gathered as {column, row}, while the map is indexed by row first. The
        // unpacking further down relies on that order.
        std::vector<std::array<int, 2>> solid;
        for (int r = 0; r < mapSize; ++r) {
            for (int c = 0; c < mapSize; ++c) {
                if ((pose.map[r] & (1u << c)) != 0) {
                    solid.push_back({c, r});
                }
            }
        }
        const int kind = random.Below(10);
        // Four kinds in ten draw x and y independently. An empty map must also leave here, as
        // there is no solid cell to choose from below.
        if (kind < 4 || solid.empty()) {
            pose.x = Coordinate(random, pose.place);
            pose.y = Coordinate(random, pose.placeY);
            return;
        }
        const auto [c, r] = solid[random.Below(static_cast<int>(solid.size()))];
        const double left = 64.0 * c;
        const double top = 64.0 * r;
        if (kind < 6) {
            pose.place = "inside a solid cell";
            pose.x = left + random.Between(0.0, 64.0);
            pose.y = top + random.Between(0.0, 64.0);
            return;
        }
        if (kind == 6) {
            pose.place = "on a corner of a solid cell";
            pose.x = left + 64.0 * random.Below(2);
            pose.y = top + 64.0 * random.Below(2);
            return;
        }
        // A hair in front of or behind one of the four faces, anywhere along it (its ends
        // included).
        pose.place = "within 1e-9 of a wall face";
        // Faces 0 and 1 are the left and right sides, 2 and 3 the top and bottom. The neighbouring
        // cell is not looked at, so the face may lie between two solid cells.
        const int face = random.Below(4);
        // One time in four the place is exactly at an end of the face, so the viewer is by a
        // corner and almost on two grid lines at once.
        const double along = random.OneIn(4) ? 64.0 * random.Below(2) : random.Between(0.0, 64.0);
        double across = random.Between(-1e-9, 1e-9);
        if (random.OneIn(3)) {
            pose.place = "one value from a wall face";
            across = 0.0;
        }
        // For cell (9, 1), face 1 gives the plane x = 576 + 64 = 640 and face 3 gives y = 64 + 64
        // = 128.
        const double plane = face < 2 ? left + 64.0 * face : top + 64.0 * (face - 2);
        double offset = plane + across;
        // Zero marks the one-value case: the plane is moved to the next double up or down, which
        // is closer than a random offset would usually land.
        if (across == 0.0) {
            offset = random.OneIn(2) ? Up(plane) : Down(plane);
        }
        if (face < 2) {
            pose.x = offset;
            pose.y = top + along;
        } else {
            pose.x = left + along;
            pose.y = offset;
        }
    }

    void PickHeading(seeded::Stream& random, Pose& pose) const
    {
        // halfFov is here because it makes column 0 cast at exactly 0.0, the sum -halfFov +
        // halfFov. The negative quarter turn, the full turn and +-1e6 are ordinary headings to the
        // equality tests but lie at or beyond the ends of one turn.
        const double constants[] = {0.0,
                                    world.quarterTurn,
                                    world.halfTurn,
                                    world.threeQuarterTurn,
                                    -world.quarterTurn,
                                    world.halfFov,
                                    world.pi * 2.0,
                                    1e6,
                                    -1e6};
        switch (random.Below(8)) {
        case 0:
        case 1: pose.direction = "any heading in +-1e6"; pose.heading = random.Between(-1e6, 1e6); break;
        case 2: pose.direction = "a heading within two turns"; pose.heading = random.Between(-4.0 * world.pi, 4.0 * world.pi); break;
        case 3: pose.direction = "a compared constant"; pose.heading = constants[random.Below(std::size(constants))]; break;
        case 4:
        case 5: {
            pose.direction = "some column's angle exactly on a compared constant";
            // Needs a list that is not empty. Each entry is equally likely, so a constant that
            // many columns can hit comes up more often than 0.0, which few can.
            pose.heading = exactHeadings[random.Below(static_cast<int>(exactHeadings.size()))].heading;
            break;
        }
        case 6: {
            pose.direction = "a heading reached by turning";
            const int turns = random.Below(4001) - 2000;
            pose.heading = 0.0;
            // The steps are added one by one, up to 2000 either way, so the heading carries the
            // rounding error of repeated turning. A single multiplication would usually give a
            // slightly different double.
            for (int k = 0; k < std::abs(turns); ++k) {
                pose.heading = turns < 0 ? pose.heading - world.degree * 5 : pose.heading + world.degree * 5;
            }
            break;
        }
        default: {
            pose.direction = "one value beside an exact heading";
            const double exact = random.OneIn(2) ? constants[random.Below(std::size(constants))]
                                                 : exactHeadings[random.Below(static_cast<int>(exactHeadings.size()))].heading;
            pose.heading = random.OneIn(2) ? Up(exact) : Down(exact);
            break;
        }
        }
    }

    const Raycaster& world;
    WorldMap startMap;
    std::vector<ExactHeading> exactHeadings;
};

// The first fault of a frame, or an empty string.
std::string FrameFault(const CellFrame& frame)
{
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            const std::int32_t cell = frame[row * frameColumns + column];
            // Rows 0 to 62 hold the view and may be empty or wall, row 63 must be empty, and the
            // rows below it must be panel. The sentinel is none of these, so an unwritten cell
            // fails here.
            const bool fine = row < 63 ? (cell == cellEmpty || cell == cellWall) : row == 63 ? cell == cellEmpty : cell == cellPanel;
            if (!fine) {
                return "cell (column " + std::to_string(column) + ", row " + std::to_string(row) + ") is " +
                       std::to_string(cell);
            }
        }
    }
    return {};
}

std::string Difference(const CellFrame& fast, const CellFrame& reference)
{
    int differing = 0;
    int first = -1;
    for (int cell = 0; cell < frameCells; ++cell) {
        if (fast[cell] != reference[cell]) {
            first = first < 0 ? cell : first;
            ++differing;
        }
    }
    // Leaving here also keeps first from being used while it is still -1.
    if (differing == 0) {
        return {};
    }
    return std::to_string(differing) + " cells differ from the reference, the first at column " +
           std::to_string(first % frameColumns) + ", row " + std::to_string(first / frameColumns) + ": fast " +
           std::to_string(fast[first]) + ", reference " + std::to_string(reference[first]);
}

// Finding the exact headings takes a long search, so the world and the pose maker are built once
// and shared by all the tests here.
struct Fixture {
    Fixture()
    {
        RandomGenerator random;
        world = std::make_unique<Raycaster>(random);
        maker = std::make_unique<PoseMaker>(*world);
        std::printf("caster poses: seed 0x%" PRIx64 " (set RAYCAST_PROPERTY_SEED to replay another), %d poses\n", seed,
                    slices * posesPerSlice);
    }
    // The world must be declared before the maker, which refers to it: members are destroyed in
    // reverse order, so the maker goes first.
    std::unique_ptr<Raycaster> world;
    std::unique_ptr<PoseMaker> maker;
};

Fixture& Shared()
{
    // Built on the first call and kept until the program ends. Every test gets the same world, so
    // a test that changes the map has to put it back.
    static Fixture fixture;
    return fixture;
}

// The parameter is the slice number, which makes each slice a test that can be run by itself.
class CasterProperty : public ::testing::TestWithParam<int> {};

TEST(CasterPropertySetUp, EveryComparedConstantIsHitExactlyBySomeColumn)
{
    Raycaster& world = *Shared().world;
    const std::vector<ExactHeading>& exact = Shared().maker->Exact();
    const double targets[] = {0.0, world.quarterTurn, world.halfTurn, world.threeQuarterTurn};
    for (const double target : targets) {
        int hits = 0;
        for (const ExactHeading& e : exact) {
            hits += e.target == target ? 1 : 0;
        }
        // Near 0.0 the accumulated angles are too coarse to land on it, except for column 0
        // itself (heading = halfFov, where the first sum cancels exactly).
        EXPECT_GT(hits, target == 0.0 ? 0 : 64) << "exact headings for " << target;
        std::printf("exact headings for %.17g: %d\n", target, hits);
    }
    // The caster sees them: on 0 and half a turn only the vertical lines count, on a
    // quarter and three quarters only the horizontal ones.
    const double savedX = world.posX;
    const double savedY = world.posY;
    for (const ExactHeading& e : exact) {
        world.posX = 300.0;
        world.posY = 300.0;
        world.heading = e.heading;
        std::array<ColumnHit, frameColumns> hits{};
        world.CastFramePlain(hits.data());
        // Side 1 is a hit on a vertical grid line and side 0 on a horizontal one. A wrong side
        // here would mean that the caster's angle was not exactly equal to its constant.
        const bool horizontalSkipped = e.target == 0.0 || e.target == world.halfTurn;
        EXPECT_EQ(hits[e.column].side, horizontalSkipped ? 1 : 0)
            << "column " << e.column << " at heading " << e.heading << " on " << e.target;
    }
    world.posX = savedX;
    world.posY = savedY;
    world.heading = 0.0;
}

// Casts poses [first, first + count) of the stream with the fast path in use and with the
// plain one, each over a frame of sentinels so that a cell neither writes shows, and
// reports the first five poses where `fault` finds one: it is given the pose, the fast
// frame and the plain one (the world's own, the pose still set).
template <typename Fault>
void CastPosesBothWays(Raycaster& world, const PoseMaker& maker, std::uint64_t first, std::uint64_t count,
                       const Fault& fault)
{
    const WorldMap startMap = world.map;
    CellFrame fast;
    int failures = 0;
    for (std::uint64_t index = first; index < first + count && failures < 5; ++index) {
        const Pose pose = maker.Make(index);
        world.map = pose.map;
        world.posX = pose.x;
        world.posY = pose.y;
        world.heading = pose.heading;

        world.frame.fill(sentinel);
        world.CastFrame();
        fast = world.frame;
        world.frame.fill(sentinel);
        world.CastFramePlain(nullptr);

        const std::string found = fault(pose, fast, world.frame);
        if (!found.empty()) {
            ADD_FAILURE() << Describe(pose, index) << ": " << found;
            ++failures;
        }
    }
    world.map = startMap;
}

TEST_P(CasterProperty, FramesAreWellFormedAndTheFastCastMatchesTheReference)
{
    Raycaster& world = *Shared().world;
    const CellFrame templateFrame = world.templateFrame;
    const std::uint64_t first = static_cast<std::uint64_t>(GetParam()) * posesPerSlice;
    CastPosesBothWays(world, *Shared().maker, first, posesPerSlice,
                      [&world](const Pose& pose, const CellFrame& fast, const CellFrame& plain) {
                          std::string fault = FrameFault(plain);
                          if (fault.empty()) {
                              fault = Difference(fast, plain);
                          }
                          if (fault.empty() && (world.posX != pose.x || world.posY != pose.y ||
                                                world.heading != pose.heading || world.map != pose.map)) {
                              fault = "casting changed the pose or the map";
                          }
                          return fault;
                      });
    EXPECT_TRUE(world.templateFrame == templateFrame) << "casting changed the template";
}

// Range leaves out its end, giving slices 0 to 9, which together cover every index once with no
// gaps.
INSTANTIATE_TEST_SUITE_P(Slices, CasterProperty, ::testing::Range(0, slices));

// The stream above casts with the path the processor chooses; every other path (each
// vector width walks its rays in lanes of its own) casts the first slice of it as well.
class CasterPropertyOnEveryPath : public OnEveryPath {};

TEST_P(CasterPropertyOnEveryPath, TheFastCastMatchesTheReferenceOnTheFirstSlice)
{
    CastPosesBothWays(*Shared().world, *Shared().maker, 0, posesPerSlice,
                      [](const Pose&, const CellFrame& fast, const CellFrame& plain) { return Difference(fast, plain); });
}

INSTANTIATE_TEST_SUITE_P(Path, CasterPropertyOnEveryPath, ::testing::ValuesIn(allFastPaths), PathParamName);

}  // namespace
