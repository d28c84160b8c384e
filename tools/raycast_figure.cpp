// raycast-figure: the explainer's pictures that raycast-render does not draw itself.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/raycaster.h"
#include "tools/figures.h"
#include "tools/image_files.h"
#include "tools/output_files.h"

namespace {

// The ranges and defaults are repeated in Parse and in Arguments, so they change together; the 127
// for a column is frameColumns - 1 there.
const char* const usage =
    "usage: raycast-figure cells CELLS OUT [--scale N]\n"
    "       raycast-figure slice OUT --column I [--pose X,Y,HEADING] [--keys SEQ]\n"
    "       raycast-figure strip OUT IN... [--gap N]\n"
    "\n"
    "  cells   the cell frame of CELLS (as raycast-render --cells writes it) enlarged,\n"
    "          N pixels per cell (3 to 32, default 8) with a grid between the cells\n"
    "  slice   how column I (0 to 127) of the view is painted from its wall pattern, for\n"
    "          the start view, or the pose and keys given as for raycast-render\n"
    "  strip   the PNG pictures IN side by side, N pixels apart (0 to 64, default 8)\n"
    "OUT is written as PNG, or binary PPM for a name ending in .ppm.\n";

// Every failure exits with this code, a file that cannot be read or written as well as bad usage.
constexpr int exitBadUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "raycast-figure: %s\n", message.c_str());
    return exitBadUsage;
}

// Accepts a whole number only if it takes up all of `text`: "8px" fails because next stops before
// end. `value` may already hold a number out of range when this returns false, so callers must
// give up then, as Parse does.
bool ParseWhole(const std::string& text, long low, long high, long& value)
{
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && next == end && value >= low && value <= high;
}

bool ParseDouble(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so a leading plus is skipped here. A lone "+"
    // leaves nothing to read and is refused below.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which the last test turns away.
    return begin != end && error == std::errc() && next == end && std::isfinite(value);
}

// Splits at the commas and parses each piece; on failure the earlier elements of `pose` may
// already have been overwritten.
bool ParsePose(const std::string& text, double pose[3])
{
    std::size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t comma = text.find(',', start);
        // The first two parts must be followed by a comma and the third must not: "1,2" fails at
        // part 1 and "1,2,3,4" at part 2.
        if ((part < 2) != (comma != std::string::npos)) {
            return false;
        }
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ParseDouble(piece, pose[part])) {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

// The command line as Parse leaves it. The file names stay in the order given, and their meaning
// depends on the command: for cells the input comes first, for strip the output does.
struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    long scale = 8;
    long gap = 8;
    // -1 means no column was given; ParseWhole accepts none below 0, so the two cannot be
    // confused.
    long column = -1;
    bool hasPose = false;
    double pose[3] = {0.0, 0.0, 0.0};
    std::string keys;
};

// Fills `arguments` and returns an empty string, or a message for the first problem found. Options
// and file names may be mixed in any order after the command, and a repeated option takes its last
// value.
std::string Parse(int argc, char** argv, Arguments& arguments)
{
    if (argc < 2) {
        return "no command (see --help)";
    }
    arguments.command = argv[1];
    if (arguments.command != "cells" && arguments.command != "slice" && arguments.command != "strip") {
        return "unknown command '" + arguments.command + "': use cells, slice or strip";
    }
    for (int index = 2; index < argc; ++index) {
        const std::string argument = argv[index];
        // Only a leading "--" marks an option, so a name such as "-x" counts as a file.
        if (argument.rfind("--", 0) != 0) {
            arguments.positional.push_back(argument);
            continue;
        }
        // An option belongs to one command; "--gap" after cells is refused even though strip knows
        // it.
        const bool known = (arguments.command == "cells" && argument == "--scale") ||
                           (arguments.command == "strip" && argument == "--gap") ||
                           (arguments.command == "slice" &&
                            (argument == "--column" || argument == "--pose" || argument == "--keys"));
        if (!known) {
            return "unknown option '" + argument + "' for " + arguments.command + " (see --help)";
        }
        if (index + 1 >= argc) {
            return "option " + argument + " needs a value";
        }
        // The next argument is taken as the value whatever it starts with, so a pose may begin
        // with a minus sign.
        const std::string value = argv[++index];
        if (argument == "--scale" && !ParseWhole(value, 3, 32, arguments.scale)) {
            return "malformed scale '" + value + "': expected a whole number from 3 to 32";
        }
        if (argument == "--gap" && !ParseWhole(value, 0, 64, arguments.gap)) {
            return "malformed gap '" + value + "': expected a whole number from 0 to 64";
        }
        if (argument == "--column" && !ParseWhole(value, 0, frameColumns - 1, arguments.column)) {
            return "malformed column '" + value + "': expected a whole number from 0 to 127";
        }
        if (argument == "--pose") {
            if (!ParsePose(value, arguments.pose)) {
                return "malformed pose '" + value + "': expected X,Y,HEADING as three finite decimal numbers";
            }
            arguments.hasPose = true;
        }
        if (argument == "--keys") {
            // Checking the letters here lets Run treat whatever is not U, D or L as R.
            const std::size_t bad = value.find_first_not_of("UDLR");
            if (bad != std::string::npos) {
                return std::string("unknown key letter '") + value[bad] + "' in --keys: use U, D, L or R";
            }
            arguments.keys = value;
        }
    }
    const std::size_t wanted = arguments.command == "cells" ? 2 : 1;
    // strip needs its output and one or more inputs, so at least two names; the others need
    // exactly `wanted`.
    if (arguments.command == "strip" ? arguments.positional.size() < 2 : arguments.positional.size() != wanted) {
        return arguments.command == "cells" ? "cells needs a cells file and an output file"
               : arguments.command == "slice" ? "slice needs one output file"
                                              : "strip needs an output file and at least one picture";
    }
    if (arguments.command == "slice" && arguments.column < 0) {
        return "slice needs --column I";
    }
    return {};
}

// Appends the file's bytes to `text` and returns an empty string or an error that names the path.
std::string ReadWhole(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot read " + path;
    }
    char buffer[65536];
    std::size_t got = 0;
    // A cell frame is 9288 bytes; anything much larger is not one.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 20)) {
        text.append(buffer, got);
    }
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot read " + path : std::string();
}

// Encodes first and touches the output only afterwards, so a picture that cannot be encoded leaves
// an existing file alone. The width is passed again as the pitch because a Picture's rows follow
// each other without gaps.
std::string Write(const std::string& path, const Picture& picture)
{
    FileBytes bytes;
    std::string error = EncodeImage(path, picture.pixels.data(), picture.width, picture.height, picture.width, bytes);
    if (!error.empty()) {
        return error;
    }
    OutputFiles output;
    error = output.Add(path);
    if (!error.empty()) {
        return error;
    }
    return output.Write({bytes});
}

// Carries out a command that Parse has accepted, relying on its checks for the number of names and
// the ranges. Returns an empty string or the error.
std::string Run(const Arguments& arguments)
{
    // An empty placeholder that the chosen command replaces with its drawing.
    Picture picture(0, 0, 0);
    if (arguments.command == "cells") {
        std::string text;
        std::string error = ReadWhole(arguments.positional[0], text);
        auto cells = std::make_unique<CellFrame>();
        if (error.empty()) {
            error = ParseCellsText(text, *cells);
            if (!error.empty()) {
                // A parse error does not come with the path, so it is added here; ReadWhole's
                // errors already have it.
                error = arguments.positional[0] + ": " + error;
            }
        }
        if (!error.empty()) {
            return error;
        }
        picture = DrawCellsPicture(*cells, static_cast<int>(arguments.scale));
        return Write(arguments.positional[1], picture);
    }
    if (arguments.command == "slice") {
        RandomGenerator random;
        auto world = std::make_unique<Raycaster>(random);
        // The pose is set before the keys are played, so the moves start from it; without one they
        // start from the world's own start view.
        if (arguments.hasPose) {
            world->posX = arguments.pose[0];
            world->posY = arguments.pose[1];
            world->heading = arguments.pose[2];
        }
        for (const char key : arguments.keys) {
            world->Move(key == 'U'   ? Raycaster::moveForward
                        : key == 'D' ? Raycaster::moveBackward
                        : key == 'L' ? Raycaster::turnLeft
                                     : Raycaster::turnRight);
        }
        const std::string error = DrawSlicePicture(*world, static_cast<int>(arguments.column), picture);
        return error.empty() ? Write(arguments.positional[0], picture) : error;
    }
    std::vector<Picture> pictures;
    // Name 0 is the output, so the inputs start at 1.
    for (std::size_t i = 1; i < arguments.positional.size(); ++i) {
        pictures.emplace_back(0, 0, 0);
        const std::string error = ReadPng(arguments.positional[i], pictures.back());
        if (!error.empty()) {
            return error;
        }
    }
    // Every input has been read by now and the output is written last, so OUT may also be one of
    // the pictures IN.
    const std::string error = DrawStrip(pictures, static_cast<int>(arguments.gap), picture);
    return error.empty() ? Write(arguments.positional[0], picture) : error;
}

}  // namespace

int main(int argc, char** argv)
{
    // This has to come before anything is staged, which happens inside Write.
    OutputFiles::RemoveTemporariesOnSignals();
    // Help is looked for in all arguments before Parse runs, so it is shown even when the rest of
    // the command line is malformed.
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    Arguments arguments;
    std::string error = Parse(argc, argv, arguments);
    if (error.empty()) {
        error = Run(arguments);
    }
    return error.empty() ? 0 : Fail(error);
}
