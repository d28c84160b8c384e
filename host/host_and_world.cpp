#include "host/host_and_world.h"

// Both live here so that their order is fixed: the render host is cleared (and its
// exit-time release, its destructor, registered) before the world is built and draws the
// map from the process-wide sequence.
RenderHost renderHost;
Raycaster raycaster;
