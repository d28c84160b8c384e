#pragma once
// The layer's side of its one display driver: the driver itself, and the DriverHost through
// which the driver reports native events and reads what it draws. user32 is where the
// native events arrive, as on the platform; the host hands every keyboard and mouse event
// to the state DirectInput reads as well, so that each keeps its own.

#include "platform/portable/drivers/display_driver.h"

namespace portable {

// The linked driver, attached to Host() on first use.
DisplayDriver& Driver();

DriverHost& Host();

}  // namespace portable
