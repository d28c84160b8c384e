#pragma once
// The poses the core's tests cast, and the seeded streams they are drawn from:
// - seeded::Stream, SplitMix64, which is defined bit for bit (unlike the standard
//   library's distributions), so a seed names the same poses and the same key streams on
//   every compiler;
// - poses::ComparisonViews, the views on which the fast paths are compared with the plain
//   ones, and the helpers that find headings and coordinates a hair from a boundary;
// - cross_system::PoseStream, the stream over which every build of the core must cast the
//   same frames as the Linux one.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/raycaster.h"

namespace seeded {

class Stream {
public:
    explicit Stream(std::uint64_t seed) : state(seed) {}

    // The stream of item `index` of a run seeded with `seed`: any item can be replayed
    // without the ones before it.
    static Stream ForItem(std::uint64_t seed, std::uint64_t index)
    {
        Stream mixer(seed ^ (index * 0xD1B54A32D192ED03ull));
        return Stream(mixer.Next());
    }

    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1), 53 bits.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    // Uniform in [low, high).
    double Between(double low, double high) { return low + (high - low) * Unit(); }

    // Uniform in 0..count-1 (count > 0; the bias is far below anything a test could see).
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(count)); }

    bool OneIn(int count) { return Below(count) == 0; }

private:
    std::uint64_t state;
};

// A seed from the environment variable `name` (decimal or 0x hex), or `fallback`.
inline std::uint64_t SeedFromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    return std::strtoull(text, nullptr, 0);
}

}  // namespace seeded

namespace poses {

// `steps` representable values above `value` (below it for a negative count).
inline double Beside(double value, int steps)
{
    const double towards = steps > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        value = std::nextafter(value, towards);
    }
    return value;
}

// The angle of column `column`'s ray at `heading`, accumulated as the caster accumulates it.
inline double ColumnAngle(const Raycaster& world, double heading, int column)
{
    double a = -world.halfFov + heading;
    for (int i = 0; i < column; ++i) {
        a = a + world.angleStep;
    }
    return a;
}

// The heading nearest to `start`, at most `steps` representable values either way (the
// one above first), for which column `column`'s ray has exactly the angle `target`; none
// when the rounding steps over it.
inline std::optional<double> HeadingForColumnAngle(const Raycaster& world, int column, double target, double start,
                                                   int steps)
{
    double up = start;
    double down = start;
    for (int step = 0; step < steps; ++step) {
        for (const double heading : {up, down}) {
            if (ColumnAngle(world, heading, column) == target) {
                return heading;
            }
        }
        up = Beside(up, 1);
        down = Beside(down, -1);
    }
    return std::nullopt;
}

struct View {
    std::string name;
    double posX;
    double posY;
    double heading;
};

// At least 200 views: the start view, headings that make some ray hit an angle the caster
// tests for equality, viewers pressed against wall faces and on grid lines, and seeded
// random poses inside and around the map.
inline std::vector<View> ComparisonViews(const Raycaster& world)
{
    std::vector<View> views;
    views.push_back({"start", 128.0, 128.0, 0.0});

    const double exactAngles[] = {0.0, world.quarterTurn, world.halfTurn, world.threeQuarterTurn};
    const int exactColumns[] = {0, 1, 64, 100, 127};
    for (double target : exactAngles) {
        for (int column : exactColumns) {
            double rel = -world.halfFov;
            for (int i = 0; i < column; ++i) {
                rel = rel + world.angleStep;
            }
            const std::optional<double> heading = HeadingForColumnAngle(world, column, target, target - rel, 400);
            if (heading) {
                views.push_back({"ray " + std::to_string(column) + " at exactly " + std::to_string(target),
                                 400.0 + column, 300.0 - column, *heading});
            }
        }
    }
    const double roundHeadings[] = {0.0, world.quarterTurn, world.halfTurn, world.threeQuarterTurn,
                                    -world.quarterTurn, world.halfFov, -world.halfFov, 7.0 * world.pi};
    for (double heading : roundHeadings) {
        views.push_back({"heading " + std::to_string(heading), 160.0, 224.0, heading});
    }

    // Against the faces of solid cells, from the free side: on the face line itself (a
    // distance of zero), a few millionths away, and a little further; looking at the face
    // and along it.
    const double gaps[] = {0.0, 1e-9, 1e-6, 1e-3, 0.5};
    int faces = 0;
    for (int row = 0; row < mapSize && faces < 12; ++row) {
        for (int column = 0; column < mapSize && faces < 12; ++column) {
            if ((world.map[row] & (1u << column)) == 0 || column + 1 >= mapSize ||
                (world.map[row] & (1u << (column + 1))) != 0) {
                continue;
            }
            ++faces;
            const double faceX = (column + 1) * cellSize;
            const double y = row * cellSize + 20.0 + faces;
            for (double gap : gaps) {
                views.push_back({"east face of " + std::to_string(column) + "," + std::to_string(row),
                                 faceX + gap, y, world.halfTurn + 0.01 * faces});
                views.push_back({"along the face", faceX + gap, y, world.quarterTurn});
            }
        }
    }
    // On grid lines and corners of free cells, and just outside the map.
    views.push_back({"corner", 64.0, 64.0, 0.7});
    views.push_back({"grid line", 192.0, 100.0, 2.0});
    views.push_back({"outside left", -10.0, 300.0, 0.1});
    views.push_back({"outside below", 500.0, 1100.0, -1.2});
    views.push_back({"map edge", 0.0, 0.0, 0.785});
    views.push_back({"far edge", 1024.0, 1024.0, 3.9});

    std::mt19937 generator(20240611u);
    std::uniform_real_distribution<double> coordinate(-96.0, 1120.0);
    std::uniform_real_distribution<double> headingRange(-40.0, 40.0);
    for (int n = 0; n < 200; ++n) {
        views.push_back({"random " + std::to_string(n), coordinate(generator), coordinate(generator),
                         headingRange(generator)});
    }
    return views;
}

// Poses at the edges of what a double can hold, a hair from faces and grid lines, and
// far outside the map: each must cast without undefined behaviour, every path alike.
struct ExtremePose {
    const char* what;
    double x;
    double y;
    double heading;
    bool tallerThan32Bits;  // some column's height no longer fits a 32-bit integer
};

inline std::vector<ExtremePose> ExtremePoses(const Raycaster& world)
{
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double pi = std::numbers::pi;
    const double halfFov = world.halfFov;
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

}  // namespace poses

// The seeded stream of poses over which every build of the core must cast the same frames
// as the Linux one: SplitMix64 and basic arithmetic only, so that the stream itself is the
// same on every system. Headings from the arrow keys' five-degree steps to huge values,
// places anywhere around the map, on grid lines and a hair from them. Pose 0 is one that
// the C runtimes' sin and cos once cast differently.
namespace cross_system {

struct Pose {
    double heading;
    double x;
    double y;
};

constexpr std::uint64_t defaultSeed = 0xC0FFEE14ull;
constexpr std::uint64_t defaultPoses = 200000;

class PoseStream {
public:
    explicit PoseStream(std::uint64_t streamSeed) : seed(streamSeed)
    {
        // Headings the arrow keys reach, made by the Raycaster itself.
        RandomGenerator random;
        Raycaster world(random);
        for (const int code : {Raycaster::turnLeft, Raycaster::turnRight}) {
            world.heading = 0.0;
            for (int press = 0; press < 3000; ++press) {
                world.Move(code);
                turned.push_back(world.heading);
            }
        }
        constants = {0.0, world.quarterTurn, world.halfTurn, world.threeQuarterTurn, -world.quarterTurn,
                     world.halfFov, -world.halfFov, world.pi * 2.0, world.degree * 5.0};
        pi = world.pi;
    }

    Pose At(std::uint64_t index) const
    {
        if (index == 0) {
            return {-7462.4356483023275, 328.3297058809849, 1023.999999999};
        }
        seeded::Stream random = seeded::Stream::ForItem(seed, index);
        Pose pose{};
        pose.heading = Heading(random);
        pose.x = Coordinate(random);
        pose.y = Coordinate(random);
        return pose;
    }

private:
    double Heading(seeded::Stream& random) const
    {
        switch (random.Below(8)) {
        case 0: return random.Between(-1e4, 1e4);
        case 1: return random.Between(-1e6, 1e6);
        case 2:
        case 3: return random.Between(-4.0 * pi, 4.0 * pi);
        case 4: return turned[random.Below(static_cast<int>(turned.size()))];
        case 5: {
            const double near = constants[random.Below(static_cast<int>(constants.size()))];
            return poses::Beside(near, random.Below(7) - 3);
        }
        case 6: {
            // One draw a statement: the order in which a compiler evaluates the operands of
            // one expression is its own, and the stream must be the same for every compiler.
            const double significand = random.Between(1.0, 2.0);
            const int exponent = 20 + random.Below(1000);
            const double sign = random.OneIn(2) ? -1.0 : 1.0;
            return std::ldexp(significand, exponent) * sign;
        }
        default: return random.Between(-100.0, 100.0);
        }
    }

    static double Coordinate(seeded::Stream& random)
    {
        const double line = 64.0 * random.Below(17);  // grid lines 0..1024
        switch (random.Below(6)) {
        case 0:
        case 1: return random.Between(0.0, 1024.0);
        case 2: return line + random.Between(-1e-9, 1e-9);
        case 3: {
            const int steps = 1 + random.Below(3);
            return poses::Beside(line, random.OneIn(2) ? steps : -steps);
        }
        case 4: return random.OneIn(2) ? 1024.0 - random.Between(0.0, 1e-6) : random.Between(0.0, 1e-6);
        default: return random.Between(-192.0, 1216.0);
        }
    }

    std::uint64_t seed;
    std::vector<double> turned;
    std::vector<double> constants;
    double pi = 0.0;
};

}  // namespace cross_system
