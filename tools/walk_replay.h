#pragma once
// A walk replayed into the whole program under the headless driver: raycast-render
// --replay, and the same in WebAssembly under node for the tests.

#include <string>
#include <vector>

#include "platform/portable/drivers/walk/walk_file.h"
#include "tools/program_run.h"

struct WalkReplay {
    // One line per presented frame (walk::FrameDigestLine), when asked for.
    bool wantDigests = false;
    std::vector<std::string> digests;
    // The last frame, its cells, and what the map needs, when asked for.
    bool wantFrame = false;
    bool wantMap = false;
    ProgramFrame frame;
    int width = 0, height = 0;
};

// Plays the walk from the program's start to its end, then closes the program's windows.
// Returns an empty string, or why the walk did not play to its end (one line).
std::string ReplayWalkHeadless(walk::Walk walk, WalkReplay& replay);
