/*
 * Turns the command line into an EntryParse and builds the texts for help and version. The parser
 * and the usage text both walk one table, so a row's name and value decide what is accepted as
 * well as what is printed. Parsing stops at the first mistake and reports it in the error string;
 * nothing is printed or opened here.
 */
#include "platform/portable/drivers/entry_options.h"

#include <iterator>
#include <string_view>

#include "raycast_version.h"

namespace portable {

namespace {

// The parser tells options apart by name, and its last branch takes whatever is left as --replay,
// so a new row also needs a branch there. Continuation lines in a help text carry their own
// indent, matching the column EntryUsage pads to.
constexpr EntryOption entryOptions[] = {
    {"--record", "FILE",
     "records everything the desktop hands the demo (keys, mouse, the settings\n"
     "                   window's clicks, activation, closing) into FILE, a walk"},
    {"--replay", "FILE",
     "plays the walk in FILE back in the windows, frame for frame; then the\n"
     "                   keys are yours again. Closing a window stops it"},
    {"--version", nullptr, "prints the version and exits"},
    {"--help", nullptr, "prints this help and exits"},
};

// Matches the whole word only, so "--record=walk" is not found and ends up refused as an unknown
// option.
const EntryOption* Find(std::string_view name)
{
    for (const EntryOption& option : entryOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

EntryParse ParseEntryOptions(int argc, const char* const* argv)
{
    EntryParse result;
    EntryOptions& options = result.options;
    // Returns a copy of result, which still holds the options read before the mistake; callers
    // must look at error first.
    const auto refuse = [&result](const std::string& why) {
        result.error = why;
        return result;
    };
    bool seen[std::size(entryOptions)] = {};
    for (int index = 1; index < argc; ++index) {
        const std::string_view word = argv[index];
        const EntryOption* option = Find(word);
        if (option == nullptr) {
            if (word == "-h") {
                option = Find("--help");
            } else if (!word.empty() && word[0] == '-') {
                return refuse("unknown option '" + std::string(word) + "' (see --help)");
            } else {
                return refuse("unexpected argument '" + std::string(word) +
                              "': the demo takes options only (see --help)");
            }
        }
        // The option's offset in the table is its slot in seen. Since -h was mapped to the --help
        // row, "-h --help" counts as given twice.
        bool& given = seen[option - entryOptions];
        if (given) {
            return refuse(std::string("option ") + option->name + " given twice");
        }
        given = true;
        std::string value;
        if (option->value != nullptr) {
            if (index + 1 >= argc) {
                return refuse(std::string("option ") + option->name + " needs a file name");
            }
            // Takes the next word whatever it looks like: "--record --replay a" records to
            // "--replay", then refuses "a" as unexpected.
            value = argv[++index];
            if (value.empty()) {
                return refuse(std::string("option ") + option->name + " needs a file name, not an empty one");
            }
        }
        const std::string_view name = option->name;
        if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--record") {
            options.recordPath = value;
        } else {
            options.replayPath = value;
        }
    }
    // An empty path means the option was absent, because empty file names were refused above.
    if (!options.recordPath.empty() && !options.replayPath.empty()) {
        return refuse("--record and --replay cannot be used together");
    }
    return result;
}

std::string EntryUsage()
{
    std::string usage = "usage: raycast [--record FILE | --replay FILE] [--version] [--help]\n"
                        "\n"
                        "A small first-person ray-casting demo. The settings window picks the size and the\n"
                        "wall colouring; in the render window the arrow keys turn and move the viewer.\n"
                        "Closing the render window ends the demo.\n";
    for (const EntryOption& option : entryOptions) {
        std::string left =
            std::string("  ") + option.name + (option.value != nullptr ? std::string(" ") + option.value : "");
        // Pads to the help column: "  --record FILE" is 15 characters and gets 4 spaces. A longer
        // left part would be cut at 19.
        left.resize(19, ' ');
        usage += left + option.help + "\n";
    }
    usage += "A walk is a small text file (walks.md beside the README, man raycast); a walk that\n"
             "cannot be read is refused with one line, before anything runs.\n";
    return usage;
}

std::string EntryVersion()
{
    return std::string("raycast ") + RAYCAST_VERSION + "\n";
}

}  // namespace portable
