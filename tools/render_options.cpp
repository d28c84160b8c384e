#include "tools/render_options.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "app/colourings.h"

const char* const renderUsage =
    "usage: raycast-render [--size 640x480|320x240] [--colours noise|red|green|blue]\n"
    "                      [--pose X,Y,HEADING] [--keys SEQ] [--frames N]\n"
    "                      [--cells FILE] [--out FILE] [--map FILE [--map-scale S]] [--program]\n"
    "       raycast-render --replay WALK [--digests FILE] [--cells FILE] [--out FILE] [--map FILE]\n"
    "       raycast-render --version | --help\n"
    "\n"
    "Renders the demo's view without a window. The world starts as the program starts it:\n"
    "viewer at (128, 128), heading 0.\n"
    "  --size      screen size (default 640x480)\n"
    "  --colours   wall colouring (default noise: a random colour per pixel)\n"
    "  --pose      sets the viewer's x, y and heading (radians) before the keys\n"
    "  --keys      moves applied in order: U forward, D backward, L turn left, R turn right\n"
    "  --frames    frames cast and drawn in a row (default 1); the files hold the last\n"
    "  --cells     writes the 128x72 cell frame as 72 lines of digits 0, 1, 2\n"
    "  --out       writes the pixels: binary PPM for a name ending in .ppm, PNG otherwise\n"
    "  --map       writes the map from above as PNG (PPM for .ppm): solid cells, the viewer,\n"
    "              the field of view (dashed) and each column's ray to the point it hit,\n"
    "              blue for a line y = 64k, orange for x = 64k, magenta for an edge column\n"
    "  --map-scale pixels per map cell, 1 to 64 (default 32)\n"
    "  --program   runs the whole program headless: the settings window is clicked, the\n"
    "              keys arrive as key presses, then the render window is closed\n"
    "  --replay    runs the whole program headless on a walk recorded by raycast --record\n"
    "              (docs/walks.md), frame for frame; the files hold its last frame\n"
    "  --digests   with --replay: writes one line per presented frame, its number, size\n"
    "              and a 64-bit FNV-1a hash of its pixels\n"
    "  --version   prints the version\n"
    "Each option may be given once.\n"
    "Files are written all or none: a run that fails, or is ended by a signal, leaves them\n"
    "as they were, with nothing of its own beside them. Runs writing the same files at the\n"
    "same time leave the files of one run: each renames its files into place holding a lock\n"
    "(flock) on their directories. A replaced file keeps its owner, group and permissions;\n"
    "where the system does not allow that, or the file may not be written, the run fails.\n"
    "A device or FIFO is written in place, and a FIFO that nothing reads fails the run at\n"
    "once. A link is followed.\n";

namespace {

bool ParseDouble(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    return error == std::errc() && next == end && std::isfinite(value);
}

bool ParseCount(const std::string& text, long& value)
{
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && next == end;
}

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

}  // namespace

ParseResult ParseRenderOptions(int argc, const char* const* argv)
{
    ParseResult result;
    RenderOptions& options = result.options;
    constexpr long maxFrames = 1000000;
    std::string settingGiven;  // the last option that sets what a walk holds

    // Each option once: a second value would silently win over the first, and a second
    // --out would leave the first name unwritten.
    std::set<std::string> given;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return result;
        }
        if (option == "--version") {
            options.version = true;
            return result;
        }
        const bool takesValue = option == "--size" || option == "--colours" || option == "--pose" ||
                                option == "--keys" || option == "--frames" || option == "--cells" ||
                                option == "--out" || option == "--map" || option == "--map-scale" ||
                                option == "--replay" || option == "--digests";
        if (!takesValue && option != "--program") {
            result.error = "unknown option '" + option + "' (see --help)";
            return result;
        }
        if (!given.insert(option).second) {
            result.error = "option " + option + " is given twice: give each option once";
            return result;
        }
        if (option == "--program") {
            options.program = true;
            continue;
        }
        if (index + 1 >= argc) {
            result.error = "option " + option + " needs a value";
            return result;
        }
        const std::string value = argv[++index];
        if (option == "--size" || option == "--colours" || option == "--pose" || option == "--keys" ||
            option == "--frames") {
            settingGiven = option;
        }

        if (option == "--size") {
            if (value == "640x480") {
                options.width = 640;
                options.height = 480;
            } else if (value == "320x240") {
                options.width = 320;
                options.height = 240;
            } else {
                result.error = "unsupported size '" + value + "': use 640x480 or 320x240";
                return result;
            }
        } else if (option == "--colours") {
            options.colourName = value;
            const colourings::Colouring* colouring = colourings::Named(value);
            if (colouring == nullptr) {
                result.error = "unknown colouring '" + value + "': use " + colourings::NamesInWords();
                return result;
            }
            options.noiseColours = colouring->noise;
            options.solidColour = colouring->solidColour;
        } else if (option == "--pose") {
            const std::vector<std::string> parts = SplitCommas(value);
            if (parts.size() != 3 || !ParseDouble(parts[0], options.poseX) ||
                !ParseDouble(parts[1], options.poseY) || !ParseDouble(parts[2], options.poseHeading)) {
                result.error = "malformed pose '" + value + "': expected X,Y,HEADING as three finite decimal numbers";
                return result;
            }
            options.hasPose = true;
        } else if (option == "--keys") {
            const std::size_t bad = value.find_first_not_of("UDLR");
            if (bad != std::string::npos) {
                result.error = std::string("unknown key letter '") + value[bad] +
                               "' in --keys: use U (forward), D (backward), L (left), R (right)";
                return result;
            }
            options.keys = value;
        } else if (option == "--frames") {
            if (!ParseCount(value, options.frames) || options.frames < 1 || options.frames > maxFrames) {
                result.error = "malformed frame count '" + value + "': expected a whole number from 1 to " +
                               std::to_string(maxFrames);
                return result;
            }
        } else if (option == "--map-scale") {
            long scale = 0;
            if (!ParseCount(value, scale) || scale < 1 || scale > 64) {
                result.error = "malformed map scale '" + value + "': expected a whole number from 1 to 64";
                return result;
            }
            options.mapScale = static_cast<int>(scale);
            options.hasMapScale = true;
        } else {
            if (value.empty()) {
                result.error = "option " + option + " needs a file name, not an empty one";
                return result;
            }
            (option == "--cells"     ? options.cellsPath
             : option == "--map"     ? options.mapPath
             : option == "--replay"  ? options.replayPath
             : option == "--digests" ? options.digestsPath
                                     : options.outPath) = value;
        }
    }

    if (!options.replayPath.empty()) {
        // The walk holds the settings and the keys, and its own number of frames.
        const std::string clash = options.program ? std::string("--program") : settingGiven;
        if (!clash.empty()) {
            result.error = clash + " cannot be used with --replay: the walk holds its settings, keys and frames";
            return result;
        }
    } else if (!options.digestsPath.empty()) {
        result.error = "--digests needs --replay WALK";
        return result;
    }
    if (options.program && options.hasPose) {
        result.error = "--pose cannot be used with --program: the program has no way to set the viewer's pose";
        return result;
    }
    if (options.cellsPath.empty() && options.outPath.empty() && options.mapPath.empty() &&
        options.digestsPath.empty()) {
        result.error = options.replayPath.empty()
                           ? "nothing to write: give --out FILE, --cells FILE and/or --map FILE"
                           : "nothing to write: give --digests FILE, --out FILE, --cells FILE and/or --map FILE";
        return result;
    }
    if (options.hasMapScale && options.mapPath.empty()) {
        result.error = "--map-scale needs --map FILE";
        return result;
    }
    return result;
}

std::string ShownInOneLine(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    const auto escapeByte = [&shown](unsigned char byte) {
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            switch (byte) {
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            case '\t': shown += "\\t"; break;
            case '\\': shown += "\\\\"; break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    escapeByte(byte);
                } else {
                    shown += static_cast<char>(byte);
                }
                break;
            }
            ++at;
            continue;
        }
        // UTF-8 passes as it is, so that names in any script read as they are; what is not
        // UTF-8, and the C1 controls a terminal would act on, are shown as bytes.
        const std::size_t length = byte >= 0xf8 ? 0 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 0;
        char32_t point = length == 4 ? byte & 0x07u : length == 3 ? byte & 0x0fu : byte & 0x1fu;
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t next = 1; valid && next < length; ++next) {
            const auto continuation = static_cast<unsigned char>(text[at + next]);
            valid = (continuation & 0xc0) == 0x80;
            point = point << 6 | (continuation & 0x3fu);
        }
        static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && point >= smallest[length] && point <= 0x10ffff && !(point >= 0xd800 && point <= 0xdfff) &&
                !(point >= 0x80 && point <= 0x9f);
        if (!valid) {
            escapeByte(byte);
            ++at;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}
