#pragma once

// The render window's class name, which is its title as well.
inline constexpr const char* renderWindowName = "Zorble_Ray";

// Opens the render window and the device with the chosen settings and runs the frame
// loop; throws Error when either cannot be set up.
int RunDemo();
