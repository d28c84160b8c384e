#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/world_types.h"
#include "tools/map_picture.h"
#include "tools/render_options.h"

// The last frame the whole program presented.
struct ProgramFrame {
    CellFrame cells{};
    std::vector<std::uint32_t> pixels;
    int pitchWords = 0;
    // What the map needs, when one was asked for.
    std::unique_ptr<MapView> map;
};

// Runs the whole program headless for raycast-render --program; returns an empty string
// on success or what went wrong.
std::string RunProgramHeadless(const RenderOptions& options, ProgramFrame& frame);
