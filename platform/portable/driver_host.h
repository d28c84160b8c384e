#pragma once
// The layer's side of its one display driver: the driver itself, and the DriverHost through
// which the driver reports native events and reads what it draws. The host hands every
// keyboard and mouse event to DirectInput as well as to user32, so that each keeps its own
// state, as on the platform.

#include "platform/portable/drivers/display_driver.h"

namespace portable {

// The linked driver, attached to Host() on first use.
DisplayDriver& Driver();

DriverHost& Host();

// The linked driver's observer, or one that watches nothing and fails nothing.
LayerObserver& Observer();

}  // namespace portable
