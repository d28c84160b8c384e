#pragma once

#include <array>
#include <cstdint>

#include "core/raycaster.h"
#include "tools/picture.h"

// The map from above, with the rays of one frame: what raycast-render --map draws.

// Everything the picture shows: the map, the viewer, and what each column's ray hit in the
// cast that made the frame.
struct MapView {
    WorldMap map{};
    double posX = 0.0;
    double posY = 0.0;
    double heading = 0.0;
    double halfFov = 0.0;
    std::array<ColumnHit, frameColumns> hits{};
};

// Casts the world's frame with the caster's plain definition, which records each column's
// hit as it goes (the cells are the ones CastFrame gives), and keeps what the map needs.
void CastAndRecord(Raycaster& world, MapView& view);

// The picture's colours, 0xAARRGGBB.
namespace mapcolours {
constexpr std::uint32_t freeCell = 0xFFF4F3EEu;
constexpr std::uint32_t freeGrid = 0xFFDAD8D0u;
constexpr std::uint32_t solidCell = 0xFF4D4D4Du;
constexpr std::uint32_t solidGrid = 0xFF5F5F5Fu;
constexpr std::uint32_t fieldOfView = 0xFFC89B00u;
constexpr std::uint32_t horizontalHit = 0xFF1E64C8u;  // the ray ended on a line y = 64k
constexpr std::uint32_t verticalHit = 0xFFE0701Cu;    // the ray ended on a line x = 64k
constexpr std::uint32_t edgeColumn = 0xFFC8148Cu;
constexpr std::uint32_t viewer = 0xFFD42020u;
constexpr std::uint32_t headingTick = 0xFF111111u;
}  // namespace mapcolours

// The 16 by 16 map, `scale` pixels per cell (1 to 64), row 0 at the top:
// solid cells filled, faint grid lines, the field of view as two dashed lines, each
// column's ray from the viewer to its recorded hit in the colour of the family hit, edge
// columns' rays in their own colour with a mark at the hit, and the viewer as a dot with a
// tick along its heading. A viewer outside the map is off the picture; its rays show where
// they cross the map.
Picture DrawMapPicture(const MapView& view, int scale);
