#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One option of raycast-render. The parser, --help and the manual page's list of options
// are all written from the table of these, so none of them can know an option, or an
// option's argument, that the others do not.
struct RenderOption {
    std::string name{};   // "--size"
    std::string alias{};  // another spelling of it ("-h"), or empty
    // What follows the option ("FILE", "X,Y,HEADING"), or empty for an option on its own.
    // With `choices`, the words that may follow it, split by '|'.
    std::string argument{};
    bool choices = false;
    bool heldByWalk = false;     // a recorded walk holds what it sets, so --replay refuses it
    bool endsArguments = false;  // what follows it is not read (--help, --version)
    // What it sets: a file name (never an empty one), or whatever `set` does with the
    // argument, which returns what is wrong with it or an empty string.
    std::string RenderOptions::*file = nullptr;
    std::string (*set)(const std::string& argument, RenderOptions& options) = nullptr;
    std::string help{};    // its lines in --help, '\n' between them; empty: --help leaves it out
    std::string manual{};  // its paragraph in the manual page, in roff
};

// The options in the order --help and the manual page list them.
const std::vector<RenderOption>& RenderOptionTable();

// The option of that name or other spelling, or nullptr.
const RenderOption* FindRenderOption(std::string_view given);

ParseResult ParseRenderOptions(int argc, const char* const* argv);

// The usage's lines, each option by its name alone: --help and the manual page's synopsis
// add the argument the table gives it, so neither can show an option taking what it does
// not. Brackets around what may be left out, '|' between options of which one is given.
extern const char* const renderSynopsis;

// What --help prints.
const std::string& RenderUsage();

// `text` as one line a terminal only shows: control characters, bytes that are not UTF-8
// and backslashes are written as C escapes (\n, \t, \x1b, \\).
std::string ShownInOneLine(std::string_view text);
