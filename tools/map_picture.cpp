#include "tools/map_picture.h"

#include <algorithm>
#include <cmath>

#include "core/trig/correctly_rounded_trig.h"

// Hits and pose have to come from the same cast, since the rays are drawn from the recorded
// position to the recorded hit points. `view.hits` must have room for one hit per frame column.
void CastAndRecord(Raycaster& world, MapView& view)
{
    world.CastFramePlain(view.hits.data());
    view.map = world.map;
    view.posX = world.posX;
    view.posY = world.posY;
    view.heading = world.heading;
    view.halfFov = world.halfFov;
}

namespace {

bool IsSolid(const WorldMap& map, int column, int row)
{
    // Each row is a word with column 0 in its lowest bit: a row value of 5 has columns 0 and 2
    // solid. Neither index is checked.
    return (map[static_cast<std::size_t>(row)] >> column & 1u) != 0;
}

void DrawCells(Picture& picture, const WorldMap& map, int scale)
{
    for (int row = 0; row < mapSize; ++row) {
        for (int column = 0; column < mapSize; ++column) {
            // Free cells need no drawing, as the caller has filled the picture with their colour.
            if (IsSolid(map, column, row)) {
                picture.Fill(column * scale, row * scale, (column + 1) * scale, (row + 1) * scale, mapcolours::solidCell);
            }
        }
    }
    // At a few pixels per cell the lines would drown the cells.
    if (scale < 4) {
        return;
    }
    const int size = mapSize * scale;
    for (int k = 0; k < mapSize; ++k) {
        // Lines take the first pixel column and row of each cell, coloured by the cell they lie
        // in; at scale 16 the line for k = 3 is at pixel 48.
        for (int along = 0; along < size; ++along) {
            const int cell = along / scale;
            picture.Set(k * scale, along, IsSolid(map, k, cell) ? mapcolours::solidGrid : mapcolours::freeGrid);
            picture.Set(along, k * scale, IsSolid(map, cell, k) ? mapcolours::solidGrid : mapcolours::freeGrid);
        }
    }
    // The map's edge, in the colour of the solid region beyond it.
    for (int along = 0; along < size; ++along) {
        picture.Set(0, along, mapcolours::solidCell);
        picture.Set(size - 1, along, mapcolours::solidCell);
        picture.Set(along, 0, mapcolours::solidCell);
        picture.Set(along, size - 1, mapcolours::solidCell);
    }
}

}  // namespace

Picture DrawMapPicture(const MapView& view, int scale)
{
    const int size = mapSize * scale;
    Picture picture(size, size, mapcolours::freeCell);
    DrawCells(picture, view.map, scale);

    const double toPixels = scale / cellSize;
    const double viewerX = view.posX * toPixels;
    const double viewerY = view.posY * toPixels;

    // The limits of the field of view, drawn on past the walls. The core's sine and cosine,
    // not the runtime's, which rounds some results the other way: the browser build draws
    // this picture too, and must draw the same one.
    const double reach = 2.0 * size;
    for (const double side : {-view.halfFov, view.halfFov}) {
        const double angle = view.heading + side;
        picture.Line(viewerX, viewerY, viewerX + correctly_rounded::Cos(angle) * reach,
                     viewerY + correctly_rounded::Sin(angle) * reach, mapcolours::fieldOfView, std::max(2, scale / 8));
    }

    for (const ColumnHit& hit : view.hits) {
        if (!hit.edge) {
            picture.Line(viewerX, viewerY, hit.hitX * toPixels, hit.hitY * toPixels,
                         hit.side == 0 ? mapcolours::horizontalHit : mapcolours::verticalHit);
        }
    }
    // Edge columns on top, so that the few of them are not lost among their neighbours.
    const long long mark = std::max(1, scale / 16);
    for (const ColumnHit& hit : view.hits) {
        if (!hit.edge) {
            continue;
        }
        const double endX = hit.hitX * toPixels;
        const double endY = hit.hitY * toPixels;
        picture.Line(viewerX, viewerY, endX, endY, mapcolours::edgeColumn);
        if (std::fabs(endX) < 4.0 * size && std::fabs(endY) < 4.0 * size) {
            const auto x = static_cast<long long>(std::floor(endX));
            const auto y = static_cast<long long>(std::floor(endY));
            picture.Fill(x - mark, y - mark, x + mark + 1, y + mark + 1, mapcolours::edgeColumn);
        }
    }

    // The viewer: a dot, and a tick along the heading that stops short of the wall ahead.
    if (std::fabs(viewerX) < 4.0 * size && std::fabs(viewerY) < 4.0 * size) {
        const double radius = std::max(1, scale / 8);
        const auto centreX = static_cast<long long>(std::floor(viewerX));
        const auto centreY = static_cast<long long>(std::floor(viewerY));
        const auto extent = static_cast<long long>(radius);
        for (long long dy = -extent; dy <= extent; ++dy) {
            for (long long dx = -extent; dx <= extent; ++dx) {
                if (static_cast<double>(dx * dx + dy * dy) <= radius * radius + radius * 0.5) {
                    picture.Set(centreX + dx, centreY + dy, mapcolours::viewer);
                }
            }
        }
        const ColumnHit& ahead = view.hits[frameColumns / 2];
        const double tick = std::min(0.6 * scale, 0.8 * ahead.dist * toPixels);
        picture.Line(viewerX, viewerY, viewerX + correctly_rounded::Cos(view.heading) * tick,
                     viewerY + correctly_rounded::Sin(view.heading) * tick, mapcolours::headingTick);
    }
    return picture;
}
