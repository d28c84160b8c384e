#pragma once
// The live map beside the render window: after every frame the program presents there, the
// map from above with the rays of that frame, the picture raycast-render --map draws for the
// same pose and scale, so that one sees each column's ray while walking.

namespace live_map {

// From now on, every frame of the render window gets its map.
void Start();

}  // namespace live_map
