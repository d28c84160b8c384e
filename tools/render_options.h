#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What raycast-render was asked to do.
struct RenderOptions {
    int width = 640;
    int height = 480;
    bool noiseColours = true;
    std::uint32_t solidColour = 0;
    std::string colourName = "noise";
    bool hasPose = false;
    double poseX = 0.0;
    double poseY = 0.0;
    double poseHeading = 0.0;
    std::string keys;
    long frames = 1;
    std::string cellsPath;
    std::string outPath;
    std::string mapPath;
    int mapScale = 32;  // pixels per map cell
    bool hasMapScale = false;
    bool program = false;
    std::string replayPath;   // a walk to replay in the whole program
    std::string digestsPath;  // one digest line per presented frame of the replay
    bool help = false;
    bool version = false;
};

struct ParseResult {
    RenderOptions options;
    std::string error;  // empty when the arguments were understood
};

ParseResult ParseRenderOptions(int argc, const char* const* argv);

extern const char* const renderUsage;

// `text` as one line a terminal only shows: control characters, bytes that are not UTF-8
// and backslashes are written as C escapes (\n, \t, \x1b, \\).
std::string ShownInOneLine(std::string_view text);
