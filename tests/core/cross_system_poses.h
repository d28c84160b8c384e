#pragma once
// The seeded stream of poses over which every build of the core must cast the same frames
// as the Linux one: SplitMix64 (pose_stream.h) and basic arithmetic only, so that the
// stream itself is the same on every system. Headings from the arrow keys' five-degree
// steps to huge values, places anywhere around the map, on grid lines and a hair from
// them. Pose 0 is one that the C runtimes' sin and cos once cast differently.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/raycaster.h"
#include "tests/hardening/pose_stream.h"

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
        hardening::Stream random = hardening::Stream::ForItem(seed, index);
        Pose pose{};
        pose.heading = Heading(random);
        pose.x = Coordinate(random);
        pose.y = Coordinate(random);
        return pose;
    }

private:
    // `steps` representable values above `value` (below it for a negative count).
    static double Beside(double value, int steps)
    {
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
            value = std::nextafter(value, steps > 0 ? 1e308 : -1e308);
        }
        return value;
    }

    double Heading(hardening::Stream& random) const
    {
        switch (random.Below(8)) {
        case 0: return random.Between(-1e4, 1e4);
        case 1: return random.Between(-1e6, 1e6);
        case 2:
        case 3: return random.Between(-4.0 * pi, 4.0 * pi);
        case 4: return turned[random.Below(static_cast<int>(turned.size()))];
        case 5: {
            const double near = constants[random.Below(static_cast<int>(constants.size()))];
            return Beside(near, random.Below(7) - 3);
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

    static double Coordinate(hardening::Stream& random)
    {
        const double line = 64.0 * random.Below(17);  // grid lines 0..1024
        switch (random.Below(6)) {
        case 0:
        case 1: return random.Between(0.0, 1024.0);
        case 2: return line + random.Between(-1e-9, 1e-9);
        case 3: {
            const int steps = 1 + random.Below(3);
            return Beside(line, random.OneIn(2) ? steps : -steps);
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
