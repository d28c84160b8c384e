#pragma once
// The demo's own command line, where a desktop starts it with one (the drivers' process
// entries read it; the program itself, WinMain, reads none). One table makes the parser
// and --help; the manual page says the same in its own words.

#include <string>

namespace portable {

struct EntryOption {
    const char* name;
    const char* value;  // the value's name in the usage, or null for an option without one
    const char* help;
};

struct EntryOptions {
    bool help = false;
    bool version = false;
    std::string recordPath;
    std::string replayPath;
};

struct EntryParse {
    EntryOptions options;
    std::string error;  // one line; empty when the command line was understood
};

EntryParse ParseEntryOptions(int argc, const char* const* argv);

// What --help prints: the usage line and one line per option of the table.
std::string EntryUsage();
std::string EntryVersion();

inline constexpr int entryBadUsage = 2;

}  // namespace portable
