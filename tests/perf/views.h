#pragma once

// The set of viewer poses on which the fast paths are compared with the plain ones.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/raycaster.h"

struct View {
    std::string name;
    double posX;
    double posY;
    double heading;
};

// The heading nearest to `wanted` (within a few hundred ulps) for which the ray of column
// `column`, accumulated the way the caster does it, has exactly the angle `target`.
// Returns false when no such heading is that close.
inline bool HeadingForExactRay(const Raycaster& world, int column, double target, double& heading)
{
    const auto rayAngle = [&](double h) {
        double rel = -world.halfFov;
        double a = rel + h;
        for (int i = 0; i < column; ++i) {
            a = a + world.angleStep;
            rel = rel + world.angleStep;
        }
        return a;
    };
    double rel = -world.halfFov;
    for (int i = 0; i < column; ++i) {
        rel = rel + world.angleStep;
    }
    const double start = target - rel;
    double up = start;
    double down = start;
    for (int tries = 0; tries < 400; ++tries) {
        if (rayAngle(up) == target) {
            heading = up;
            return true;
        }
        if (rayAngle(down) == target) {
            heading = down;
            return true;
        }
        up = std::nextafter(up, 1e300);
        down = std::nextafter(down, -1e300);
    }
    return false;
}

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
            double heading = 0.0;
            if (HeadingForExactRay(world, column, target, heading)) {
                views.push_back({"ray " + std::to_string(column) + " at exactly " + std::to_string(target),
                                 400.0 + column, 300.0 - column, heading});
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
