#pragma once

#include <cstdint>

#include "core/pixel_surface.h"
#include "core/random_generator.h"
#include "core/world_types.h"

// What the caster found for one screen column; CastFrame paints the column from it.
struct ColumnHit {
    int side = 0;          // 0: a horizontal grid line (y = 64k), 1: a vertical one
    double dist = 0.0;     // distance along the ray
    double perp = 0.0;     // distance corrected for the fish-eye effect
    double hitX = 0.0;
    double hitY = 0.0;
    int tex = 0;           // offset of the hit along the face, before the quarter scale
    double height = 0.0;   // slice height H in rows (a whole number)
    double top = 0.0;      // first row of the unclipped slice
    double bottom = 0.0;   // row after the unclipped slice
    int pattern = 0;       // which wall pattern the slice uses
    bool edge = false;     // an edge column: nothing of it is painted
};

// The demo's world: viewing constants, the viewer, the map, the frames and the wall
// colouring. The program has exactly one, in static storage.
class Raycaster {
public:
    // Movement codes understood by Move.
    enum MoveCode { moveForward = 0, moveBackward = 1, turnLeft = 2, turnRight = 3 };

    static constexpr double moveStep = 15.0;
    static constexpr double turnDegrees = 5.0;

    double pi;
    double halfFov;
    double angleStep;
    double quarterTurn;
    double halfTurn;
    double threeQuarterTurn;
    double farDistance;
    double degree;
    double heading;
    double projDist;
    std::int32_t viewRows;
    std::int32_t columns;
    std::int32_t centreRow;
    double posX;
    double posY;
    CellFrame templateFrame;
    WorldMap map;
    CellFrame frame;
    std::uint8_t noiseColours;
    std::uint32_t solidColour;

    // The cosine of every column's relative angle, for the fast cast: the same in every
    // frame, worked out again only when the field of view changes. Each world keeps its
    // own, so worlds with different views never share one. (Public only so that the
    // world's fields keep one access level and their declared order.)
    struct RelativeCosineTable {
        double halfFov = 0.0;
        double angleStep = 0.0;
        bool valid = false;
        double cosine[frameColumns] = {};
    };
    RelativeCosineTable relativeCosineTable;

    // Builds the world from the process-wide sequence, as the program does.
    Raycaster();
    // Builds the world from the given sequence (for tests and tools that own one).
    explicit Raycaster(RandomGenerator& random);

    // Places the viewer at (128, 128) looking along +x, refreshes the working frame and
    // generates the map (76 draws with the program's sequence).
    void ResetWorld(RandomGenerator& random);

    // Nonzero when (x, y) lies in a solid cell or outside the 16 by 16 map.
    int IsBlocked(double x, double y) const;

    void Move(int code);
    void MoveForward();
    void MoveBackward();
    void TurnLeft();
    void TurnRight();

    // Rebuilds `frame` from the viewer's position and heading: one ray per column.
    void CastFrame();
    // The plain definition of CastFrame: the same frame, cast one column at a time with
    // the hit of each column recorded. `hits` may be null. Kept as the reference for the
    // fast path.
    void CastFramePlain(ColumnHit* hits);

    // Colour of pixel (x, y) on a W by H screen; draws three values from `random` for a
    // wall pixel in noise mode.
    std::uint32_t ColourAt(int x, int y, int width, int height,
                           RandomGenerator& random = processRandom);

    // Writes every pixel of the surface from `frame`: the same pixels, and the same
    // generator state afterwards, as calling ColourAt and PutPixel column by column.
    void DrawToBackBuffer(PixelSurface& surface, int width, int height,
                          RandomGenerator& random = processRandom);

    // The plain definition of DrawToBackBuffer: ColourAt and PutPixel for every pixel,
    // x in the outer loop, y in the inner. Kept as the reference for the fast path.
    void DrawToBackBufferPlain(PixelSurface& surface, int width, int height,
                               RandomGenerator& random = processRandom);

private:
    void TryMoveTo(double nx, double ny);
    // The plain order of DrawToBackBufferPlain on a locked surface.
    void PutEveryPixel(PixelSurface& surface, int width, int height, RandomGenerator& random);
    // The table for the current field of view, computed the plain way.
    const double* RelativeCosines();
};

// The two wall patterns, stored bottom row first.
extern const WallPattern wallPatterns[2];
