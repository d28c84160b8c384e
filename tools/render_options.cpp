/*
 * Turns raycast-render's command line into checked settings and builds the text that --help
 * prints, both from one table of options. The parser looks each word up in the table, lets the
 * entry store its value by a handler or a pointer to a member, then checks the combinations once
 * all words are read. The usage text joins the synopsis with the table's arguments and help lines,
 * so an entry added to the table reaches parsing and help together. Table and usage are built on
 * first use and kept, and pointers to entries stay good because the table never changes
 * afterwards. A separate helper makes arbitrary text printable on one line.
 */
#include "tools/render_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "app/colourings.h"

namespace {

// Both the range check of --frames and its messages read this bound, so they change together.
constexpr long maxFrames = 1000000;

// Succeeds when the whole text is one finite decimal number: "1.5" and "1e3" pass, "1.5x" and ""
// do not. `value` may already be overwritten when this returns false, as "1.5x" stores 1.5 before
// the leftover is noticed, so callers must drop it on failure.
bool ParseDouble(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars takes a leading minus but no plus, so "+2.5" would be refused without this
    // step.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (begin == end) {
        return false;
    }
    // from_chars ignores the locale, so the decimal point is a dot everywhere. It also reads "inf"
    // and "nan" as numbers, which is why the result must pass isfinite; next == end refuses
    // trailing characters.
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    return error == std::errc() && next == end && std::isfinite(value);
}

// Reads a whole decimal number with nothing around it: "12" passes, "12a", " 12", "+12" and a
// number too large for a long fail. Zero and negative numbers pass here, so each caller checks its
// own range.
bool ParseCount(const std::string& text, long& value)
{
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && next == end;
}

// Keeps empty fields, so a count of the parts shows a stray comma: "1,2,3," gives four parts and
// "1,,3" gives three with an empty one in the middle. Empty text gives one empty part.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // With no comma left, comma is npos and the length comes out huge; substr cuts it to the
        // end of the text, which yields the last part.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

// The names joined by '|', the form in which the table writes an argument that is a choice of
// fixed words.
std::string ColouringNames()
{
    std::string names;
    for (const colourings::Colouring& colouring : colourings::table) {
        names += (names.empty() ? "" : "|") + std::string(colouring.name);
    }
    return names;
}

// The order here is the order of --help and of the manual page. An entry that takes an argument
// has either `file`, where the parser stores the word itself, or `set`, which returns an empty
// string on success and the error message otherwise. An entry without an argument needs a `set`
// that cannot fail, because the parser drops what it returns. `heldByWalk` marks the settings that
// clash with --replay.
std::vector<RenderOption> MakeTable()
{
    return {
        {
            .name = "--size",
            .argument = "640x480|320x240",
            .choices = true,
            .heldByWalk = true,
            .set = [](const std::string& value, RenderOptions& options) -> std::string {
                // The sizes are compared as whole words, so "640X480" or "0640x480" is refused. A
                // new size needs a branch here as well as a place in the argument and in the
                // message.
                if (value == "640x480") {
                    options.width = 640;
                    options.height = 480;
                } else if (value == "320x240") {
                    options.width = 320;
                    options.height = 240;
                } else {
                    return "unsupported size '" + value + "': use 640x480 or 320x240";
                }
                return {};
            },
            .help = "screen size (default 640x480)",
            .manual = "The screen size (default 640x480).",
        },
        {
            .name = "--colours",
            .argument = ColouringNames(),
            .choices = true,
            .heldByWalk = true,
            .set = [](const std::string& value, RenderOptions& options) -> std::string {
                options.colourName = value;
                // The names are looked up in the colourings' own table, which also feeds the
                // argument and the error message, so a new colouring needs no change in this
                // entry.
                const colourings::Colouring* colouring = colourings::Named(value);
                if (colouring == nullptr) {
                    return "unknown colouring '" + value + "': use " + colourings::NamesInWords();
                }
                options.noiseColours = colouring->noise;
                options.solidColour = colouring->solidColour;
                return {};
            },
            .help = "wall colouring (default noise: a random colour per pixel)",
            .manual = R"roff(The wall colouring (default
.BR noise :
a random colour for every wall pixel).)roff",
        },
        {
            .name = "--pose",
            .argument = "X,Y,HEADING",
            .heldByWalk = true,
            .set = [](const std::string& value, RenderOptions& options) -> std::string {
                // "128,128,0" splits into three parts, each of which must parse. The checks stop
                // at the first bad part, so a refused pose can leave poseX changed; the error
                // returned makes the parser stop there.
                const std::vector<std::string> parts = SplitCommas(value);
                if (parts.size() != 3 || !ParseDouble(parts[0], options.poseX) ||
                    !ParseDouble(parts[1], options.poseY) || !ParseDouble(parts[2], options.poseHeading)) {
                    return "malformed pose '" + value + "': expected X,Y,HEADING as three finite decimal numbers";
                }
                // Records that a pose was given at all, which the coordinates cannot tell: the
                // parser needs it to refuse --pose beside --program.
                options.hasPose = true;
                return {};
            },
            .help = "sets the viewer's x, y and heading (radians) before the keys",
            .manual = R"roff(Sets the viewer's position in world units (each cell is 64 by 64) and its heading in
radians before the keys are applied.
Three finite decimal numbers; not with
.BR \-\-program .)roff",
        },
        {
            .name = "--keys",
            .argument = "SEQ",
            .heldByWalk = true,
            .set = [](const std::string& value, RenderOptions& options) -> std::string {
                // Finds the first letter outside the four, so "UUXL" is refused naming 'X'. Lower
                // case is refused too, and an empty sequence passes as no moves.
                const std::size_t bad = value.find_first_not_of("UDLR");
                if (bad != std::string::npos) {
                    return std::string("unknown key letter '") + value[bad] +
                           "' in --keys: use U (forward), D (backward), L (left), R (right)";
                }
                options.keys = value;
                return {};
            },
            .help = "moves applied in order: U forward, D backward, L turn left, R turn right",
            .manual = R"roff(Moves applied in order, one letter each:
.B U
forward 15 units,
.B D
backward 15 units,
.B L
turn left 5 degrees,
.B R
turn right 5 degrees.
A move into a wall is refused, as in the demo.)roff",
        },
        {
            .name = "--frames",
            .argument = "N",
            .heldByWalk = true,
            .set = [](const std::string& value, RenderOptions& options) -> std::string {
                // The number goes straight into options.frames, and the range is checked after
                // that; a value such as 0 is therefore stored but comes with an error.
                if (!ParseCount(value, options.frames) || options.frames < 1 || options.frames > maxFrames) {
                    return "malformed frame count '" + value + "': expected a whole number from 1 to " +
                           std::to_string(maxFrames);
                }
                return {};
            },
            .help = "frames cast and drawn in a row (default 1); the files hold the last",
            .manual = "Frames cast and drawn in a row, from 1 (the default) to " + std::to_string(maxFrames) +
                      "; the files hold the last.",
        },
        {
            .name = "--cells",
            .argument = "FILE",
            .file = &RenderOptions::cellsPath,
            .help = "writes the 128x72 cell frame as 72 lines of digits 0, 1, 2",
            .manual = R"roff(Writes the 128 by 72 cell frame as 72 lines of 128 digits:
.B 0
empty,
.B 1
wall,
.B 2
panel.
Rows 64 to 71 are the panel band.)roff",
        },
        {
            .name = "--out",
            .argument = "FILE",
            .file = &RenderOptions::outPath,
            .help = "writes the pixels: binary PPM for a name ending in .ppm, PNG otherwise",
            .manual = R"roff(Writes the pixels: binary PPM for a name ending in
.BR .ppm ,
PNG otherwise.)roff",
        },
        {
            .name = "--map",
            .argument = "FILE",
            .file = &RenderOptions::mapPath,
            .help = "writes the map from above as PNG (PPM for .ppm): solid cells, the viewer,\n"
                    "the field of view (dashed) and each column's ray to the point it hit,\n"
                    "blue for a line y = 64k, orange for x = 64k, magenta for an edge column",
            .manual = R"roff(Writes the map seen from above: PNG, or binary PPM for a name ending in
.BR .ppm .
It shows the solid cells, the viewer, the field of view (dashed) and the ray of every
column to the point it hit: blue where it hit a line y = 64k, orange for x = 64k, magenta
for a column that is an edge.)roff",
        },
        {
            .name = "--map-scale",
            .argument = "S",
            .set = [](const std::string& value, RenderOptions& options) -> std::string {
                // Parsed into a long first, so that the narrowing to int happens after the range
                // check, when the value is known to fit.
                long scale = 0;
                if (!ParseCount(value, scale) || scale < 1 || scale > 64) {
                    return "malformed map scale '" + value + "': expected a whole number from 1 to 64";
                }
                options.mapScale = static_cast<int>(scale);
                // Lets the parser notice --map-scale without --map even when the value given
                // equals the default.
                options.hasMapScale = true;
                return {};
            },
            .help = "pixels per map cell, 1 to 64 (default 32)",
            .manual = R"roff(Pixels per map cell, from 1 to 64 (default 32); only with
.BR \-\-map .)roff",
        },
        {
            .name = "--program",
            .set = [](const std::string&, RenderOptions& options) -> std::string {
                options.program = true;
                return {};
            },
            .help = "runs the whole program headless: the settings window is clicked, the\n"
                    "keys arrive as key presses, then the render window is closed",
            .manual = "Runs the whole demo headless, as described above.",
        },
        {
            .name = "--replay",
            .argument = "WALK",
            .file = &RenderOptions::replayPath,
            .help = "runs the whole program headless on a walk recorded by raycast --record\n"
                    "(docs/walks.md), frame for frame; the files hold its last frame",
            .manual = R"roff(Runs the whole demo headless on a walk recorded by
.B raycast \-\-record
(or saved in the browser), from the demo's start to the walk's last frame, and then closes
its windows; the files hold the last frame.
The walk is read whole and checked first (see
.BR raycast (1));
it holds the settings, keys and frames, so
.BR \-\-size ", " \-\-colours ", " \-\-pose ", " \-\-keys ", " \-\-frames
and
.B \-\-program
cannot come with it.)roff",
        },
        {
            .name = "--digests",
            .argument = "FILE",
            .file = &RenderOptions::digestsPath,
            .help = "with --replay: writes one line per presented frame, its number, size\n"
                    "and a 64-bit FNV-1a hash of its pixels",
            .manual = R"roff(With
.BR \-\-replay :
writes one line per presented frame: its number (1 for the first), its size, and the
64-bit FNV-1a hash of its pixels in 16 hexadecimal digits.)roff",
        },
        {
            .name = "--version",
            .endsArguments = true,
            .set = [](const std::string&, RenderOptions& options) -> std::string {
                options.version = true;
                return {};
            },
            .help = "prints the version",
            .manual = "Prints the version and exits.",
        },
        {
            .name = "--help",
            .alias = "-h",
            .endsArguments = true,
            .set = [](const std::string&, RenderOptions& options) -> std::string {
                options.help = true;
                return {};
            },
            .manual = "Prints the usage and exits.",
        },
    };
}

// Ends with a newline, so the first option of the list starts on a line of its own.
const char* const description =
    "Renders the demo's view without a window. The world starts as the program starts it:\n"
    "viewer at (128, 128), heading 0.\n";

const char* const afterOptions =
    "Each option may be given once.\n"
    "Files are written all or none: a run that fails, or is ended by a signal, leaves them\n"
    "as they were, with nothing of its own beside them. Runs writing the same files at the\n"
    "same time leave the files of one run: each renames its files into place holding a lock\n"
    "(flock) on their directories. A replaced file keeps its owner, group and permissions;\n"
    "where the system does not allow that, or the file may not be written, the run fails.\n"
    "A device or FIFO is written in place, and a FIFO that nothing reads fails the run at\n"
    "once. A link is followed.\n";

// Builds the usage in four parts: the synopsis with arguments filled in, the description, the
// aligned list of options and the closing notes. It reads the table through RenderOptionTable, so
// it must not be called while the table is being made.
std::string MakeUsage()
{
    std::string usage;
    const std::string_view lines = renderSynopsis;
    std::size_t at = 0;
    while (at < lines.size()) {
        // Characters outside an option's name are copied one at a time, which keeps the synopsis's
        // brackets, blanks and line breaks as they are written.
        if (lines.compare(at, 2, "--") != 0) {
            usage += lines[at++];
            continue;
        }
        // A name ends at a blank, a bracket, a bar or a line break. In "[--map [--map-scale]]" the
        // names are cut at the blank and at the first closing bracket, giving "[--map FILE
        // [--map-scale S]]".
        const std::size_t end = std::min(lines.find_first_of(" ]|\n", at), lines.size());
        const std::string name(lines.substr(at, end - at));
        usage += name;
        const RenderOption* option = FindRenderOption(name);
        // A name the table lacks is copied without an argument instead of failing here.
        if (option != nullptr && !option->argument.empty()) {
            usage += " " + option->argument;
        }
        at = end;
    }

    usage += "\n";
    usage += description;
    // The column where help text starts: the longest name and one blank. "--map-scale" has 11
    // characters, so the width is 12 and, with the two blanks of indent, the text starts after 14.
    std::size_t width = 0;
    for (const RenderOption& option : RenderOptionTable()) {
        width = std::max(width, option.name.size() + 1);
    }
    for (const RenderOption& option : RenderOptionTable()) {
        std::string_view help = option.help;
        std::string lead = option.name;
        // One pass for each line of the help text. An entry with empty help, such as --help
        // itself, makes no pass and so is not listed.
        while (!help.empty()) {
            const std::size_t end = std::min(help.find('\n'), help.size());
            // Pads the name to the column on the first line; on later lines lead has been cleared,
            // so the same call makes a blank margin of equal width.
            lead.resize(width, ' ');
            usage += "  " + lead + std::string(help.substr(0, end)) + "\n";
            // The last line has no line break after it, so end + 1 would pass the end of the view,
            // which remove_prefix does not allow; hence the min.
            help.remove_prefix(std::min(end + 1, help.size()));
            lead.clear();
        }
    }
    usage += afterOptions;
    return usage;
}

}  // namespace

// Options stand here without their arguments, since MakeUsage adds those from the table. The
// manual page's generator reads the same text, so keep to its tokens: brackets, bars, blanks, the
// program's name and names from the table.
const char* const renderSynopsis =
    "usage: raycast-render [--size] [--colours]\n"
    "                      [--pose] [--keys] [--frames]\n"
    "                      [--cells] [--out] [--map [--map-scale]] [--program]\n"
    "       raycast-render --replay [--digests] [--cells] [--out] [--map]\n"
    "       raycast-render --version | --help\n";

// Made on the first call, so that it does not depend on the order in which files initialise their
// globals. Callers may keep pointers and references to entries for the program's life.
const std::vector<RenderOption>& RenderOptionTable()
{
    static const std::vector<RenderOption> table = MakeTable();
    return table;
}

// Matches a whole name or alias, never a prefix: "-h" finds the --help entry, "--siz" finds
// nothing and gives null.
const RenderOption* FindRenderOption(std::string_view given)
{
    for (const RenderOption& option : RenderOptionTable()) {
        // Without the test for an empty alias, an empty word on the command line would match the
        // first entry that has none.
        if (given == option.name || (!option.alias.empty() && given == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

const std::string& RenderUsage()
{
    static const std::string usage = MakeUsage();
    return usage;
}

// Stops at the first error and returns it in result.error; the options may then be half filled and
// must not be used. An empty error means success. Rules about single words are checked in the
// loop, rules about combinations after it, so the order of the options on the command line does
// not matter to the latter.
ParseResult ParseRenderOptions(int argc, const char* const* argv)
{
    ParseResult result;
    RenderOptions& options = result.options;
    std::string settingGiven;  // the last option that sets what a walk holds

    // Each option once: a second value would silently win over the first, and a second
    // --out would leave the first name unwritten.
    std::set<std::string> given;
    // Starts at 1 because argv[0] is the program's name.
    for (int index = 1; index < argc; ++index) {
        const std::string name = argv[index];
        const RenderOption* option = FindRenderOption(name);
        if (option == nullptr) {
            result.error = "unknown option '" + name + "' (see --help)";
            return result;
        }
        // Returns at once, past the combination checks, so --help works without any file to write.
        // Words after it are not looked at, but an error in a word before it has already been
        // reported.
        if (option->endsArguments) {
            option->set({}, options);
            return result;
        }
        // The table's name goes into the set rather than the word typed, so an alias counts as the
        // same option.
        if (!given.insert(option->name).second) {
            result.error = "option " + name + " is given twice: give each option once";
            return result;
        }
        if (option->argument.empty()) {
            option->set({}, options);
            continue;
        }
        if (index + 1 >= argc) {
            result.error = "option " + name + " needs a value";
            return result;
        }
        // The next word is the value whatever it begins with, which lets a pose such as "-5,0,0"
        // through. The increment keeps the loop from reading it as an option.
        const std::string value = argv[++index];
        if (option->heldByWalk) {
            settingGiven = option->name;
        }
        if (option->file != nullptr) {
            // The checks after the loop take an empty path to mean that the option was not given,
            // so an empty name must not get that far.
            if (value.empty()) {
                result.error = "option " + name + " needs a file name, not an empty one";
                return result;
            }
            // The entry says which member of RenderOptions receives the path, so a new file option
            // needs no code here.
            options.*option->file = value;
        } else {
            result.error = option->set(value, options);
            if (!result.error.empty()) {
                return result;
            }
        }
    }

    // Checked after the loop so that the clash is found whichever option came first. For "--size
    // 320x240 --replay w --keys U" the message names --keys, the last such setting; --program is
    // named ahead of any of them.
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
    // Reached without --replay, as the branch above has already refused --program beside it.
    if (options.program && options.hasPose) {
        result.error = "--pose cannot be used with --program: the program has no way to set the viewer's pose";
        return result;
    }
    // A run must leave at least one file. Digests count as one, and by now they are known to come
    // with --replay, which is why the message offers them just in that case.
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

// Makes text fit for one line of a message. Line breaks, tabs, other control characters and bytes
// that are not valid UTF-8 become escapes; other characters pass unchanged. The text may hold zero
// bytes, which come out as \x00.
std::string ShownInOneLine(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    // Takes the byte unsigned, so the shift gives an index from 0 to 15: 0x1b is written \x1b.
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
            // A backslash is doubled so that the output stays unambiguous: a real line break shows
            // as \n, while a backslash followed by n in the text shows as \\n.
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
        // Keeps the payload bits of the lead byte; each continuation byte adds six more. For the
        // bytes c3 a9 that is 3 << 6 | 0x29 = 0xe9. With length 0 the value is meaningless, and
        // valid is already false.
        char32_t point = length == 4 ? byte & 0x07u : length == 3 ? byte & 0x0fu : byte & 0x1fu;
        // Checking the length first keeps the loop from reading past the end when the text stops
        // inside a character.
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t next = 1; valid && next < length; ++next) {
            const auto continuation = static_cast<unsigned char>(text[at + next]);
            valid = (continuation & 0xc0) == 0x80;
            point = point << 6 | (continuation & 0x3fu);
        }
        // The smallest code point that needs each length, indexed by length. It refuses overlong
        // forms: c0 af decodes to 0x2f, below 0x80, and so is shown as bytes. The other tests
        // refuse surrogates, values above 0x10ffff and the C1 controls.
        static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && point >= smallest[length] && point <= 0x10ffff && !(point >= 0xd800 && point <= 0xdfff) &&
                !(point >= 0x80 && point <= 0x9f);
        if (!valid) {
            // Escapes one byte and tries again at the next, so a broken sequence does not swallow
            // what follows: e2 41 becomes \xe2A. The control U+0085, bytes c2 85, takes two rounds
            // and becomes \xc2\x85.
            escapeByte(byte);
            ++at;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}
