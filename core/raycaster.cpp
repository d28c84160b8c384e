// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include "core/raycaster.h"

#include <cmath>

#include "core/correctly_rounded_trig.h"

Raycaster::Raycaster() : Raycaster(processRandom) {}

Raycaster::Raycaster(RandomGenerator& random)
    : pi(3.14159265),
      halfFov(0.0),
      angleStep(0.0),
      quarterTurn(pi * 0.5),
      halfTurn(pi),
      threeQuarterTurn(pi * 1.5),
      farDistance(1e31),
      degree(pi * 0.005555555555555556),
      heading(0.0),
      projDist(0.0),
      viewRows(64),
      columns(frameColumns),
      centreRow(32),
      posX(0.0),
      posY(0.0),
      templateFrame{},
      map{},
      frame{},
      noiseColours(1),
      solidColour(0)
{
    // The half view is 30 degrees and angleStep a 64th of it. 64 / tan(30 degrees) is about
    // 110.85, so projDist becomes 110.
    halfFov = degree * 30.0;
    angleStep = halfFov * 0.015625;
    projDist = std::floor(64.0 / correctly_rounded::Tan(halfFov));
    // The panel cells must be in the template before ResetWorld copies it into frame.
    for (int cell = panelFirstRow * frameColumns; cell < frameCells; ++cell) {
        templateFrame[cell] = cellPanel;
    }
    ResetWorld(random);
}

void Raycaster::ResetWorld(RandomGenerator& random)
{
    posY = 128.0;
    posX = 128.0;
    heading = 0.0;
    frame = templateFrame;

    // The product test keeps row 0, column 0 and the few cells around the start free.
    constexpr int placements = 34;
    // Only accepted cells count, and a cell drawn twice counts twice, so fewer than 34 distinct
    // walls may result. The viewer starts in cell (2, 2), whose product 4 is rejected; (1, 5)
    // gives 5 and is accepted.
    for (int placed = 0; placed < placements;) {
        const int column = random.Next() % mapSize;
        const int row = random.Next() % mapSize;
        if (column * row > 4) {
            map[row] |= 1u << column;
            ++placed;
        }
    }
}

int Raycaster::IsBlocked(double x, double y) const
{
    // Cells are 64 units wide, so 128 falls in cell 2. Floor sends -0.5 to -1, outside the map,
    // where truncation would give cell 0.
    const double cx = std::floor(x * 0.015625);
    const double cy = std::floor(y * 0.015625);
    // Written so that a NaN coordinate counts as outside the map.
    if (!(cx >= 0.0 && cy >= 0.0 && cx <= 15.0 && cy <= 15.0)) {
        return 1;
    }
    // Returns the masked bit, not 1: a wall in column 5 gives 32, so callers compare with zero.
    // The range test above keeps the casts and the shift valid.
    return static_cast<int>(map[static_cast<int>(cy)] & (1u << static_cast<int>(cx)));
}

void Raycaster::TryMoveTo(double nx, double ny)
{
    // Only the destination is tested, and both coordinates change together or not at all, so a
    // blocked step does not slide along the wall.
    if (IsBlocked(nx, ny) == 0) {
        posX = nx;
        posY = ny;
    }
}

void Raycaster::MoveForward()
{
    TryMoveTo(posX + correctly_rounded::Cos(heading) * moveStep, posY + correctly_rounded::Sin(heading) * moveStep);
}

void Raycaster::MoveBackward()
{
    TryMoveTo(posX - correctly_rounded::Cos(heading) * moveStep, posY - correctly_rounded::Sin(heading) * moveStep);
}

void Raycaster::TurnLeft()
{
    // The heading is not wrapped to one turn; it may go negative or past a full turn.
    heading = heading - degree * turnDegrees;
}

void Raycaster::TurnRight()
{
    heading = heading + degree * turnDegrees;
}

void Raycaster::Move(int code)
{
    switch (code) {
    case moveForward: MoveForward(); break;
    case moveBackward: MoveBackward(); break;
    case turnLeft: TurnLeft(); break;
    case turnRight: TurnRight(); break;
    // Unknown codes leave the viewer unchanged.
    default: break;
    }
}
