#pragma once
// The process entry of a desktop program on the portable layer: reads the demo's command
// line (entry_options.h), sets up a walk to record or replay, and calls WinMain as
// Windows does, with a command line WinMain ignores.

namespace portable {

// startDisplay opens the driver's display, or says why not in one line on stderr and
// returns false; it runs after the command line and any walk file were found good.
int NativeEntry(int argc, char** argv, bool (*startDisplay)());

}  // namespace portable
