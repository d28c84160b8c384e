#pragma once

#include "core/raycaster.h"
#include "host/render_host.h"

// The world of the demo, built during static initialisation after the render host.
extern Raycaster raycaster;
