#pragma once

// Opens the render window and the device with the chosen settings and runs the frame
// loop; throws Error when either cannot be set up.
int RunDemo();
