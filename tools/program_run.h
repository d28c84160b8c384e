#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/world_types.h"
#include "tools/render_options.h"

// The last frame the whole program presented.
struct ProgramFrame {
    CellFrame cells{};
    std::vector<std::uint32_t> pixels;
    int pitchWords = 0;
};

// Runs the whole program headless for raycast-render --program; returns an empty string
// on success or what went wrong.
std::string RunProgramHeadless(const RenderOptions& options, ProgramFrame& frame);
