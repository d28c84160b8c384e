// raycast-render's options as its readers meet them: --help and the manual page name every
// option of the tool's table with the argument it takes, and nothing the parser refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/program_runner.h"
#include "tools/render_options.h"

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Words a reader sees, every run of blanks and line ends as one space.
std::string Collapsed(const std::string& text)
{
    std::string collapsed;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank) {
            collapsed += c;
        } else if (!collapsed.empty() && collapsed.back() != ' ') {
            collapsed += ' ';
        }
    }
    if (!collapsed.empty() && collapsed.back() == ' ') {
        collapsed.pop_back();
    }
    return collapsed;
}

// The text of roff lines as man prints it, fonts left out: the arguments of the font
// macros that alternate two fonts (.BR, .BI, ...) run together, those of .B and .I are
// spaced, and "\-" is a minus.
std::string RoffText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        std::string shown;
        if (line.empty() || line[0] != '.') {
            shown = line;
        } else {
            const std::size_t space = line.find(' ');
            const std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
            const bool alternating = macro.size() == 2 && macro.find_first_not_of("BIR") == std::string::npos;
            if (!alternating && macro != "B" && macro != "I") {
                text += ' ';  // .br, .PP and the like: no words of their own
                continue;
            }
            std::vector<std::string> arguments;
            bool quoted = false;
            bool inArgument = false;
            for (std::size_t at = space == std::string::npos ? line.size() : space; at < line.size(); ++at) {
                const char c = line[at];
                if (c == '"') {
                    quoted = !quoted;
                    if (!inArgument) {
                        arguments.emplace_back();
                        inArgument = true;
                    }
                } else if (c == ' ' && !quoted) {
                    inArgument = false;
                } else {
                    if (!inArgument) {
                        arguments.emplace_back();
                        inArgument = true;
                    }
                    arguments.back() += c;
                }
            }
            for (const std::string& argument : arguments) {
                shown += (alternating || shown.empty() ? "" : " ") + argument;
            }
        }
        for (std::size_t at = 0; at < shown.size(); ++at) {
            if (shown.compare(at, 2, "\\-") == 0) {
                text += '-';
                ++at;
            } else {
                text += shown[at];
            }
        }
        text += ' ';
    }
    return Collapsed(text);
}

// The lines of the manual page's section `name`, up to the next section.
std::vector<std::string> Section(const std::vector<std::string>& page, const std::string& name)
{
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : page) {
        if (line.rfind(".SH ", 0) == 0) {
            inside = line == ".SH " + name;
        } else if (inside) {
            section.push_back(line);
        }
    }
    return section;
}

// How an option and what follows it read in a synopsis and at the head of its entry.
std::string Shown(const RenderOption& option)
{
    return option.name + (option.argument.empty() ? "" : " " + option.argument);
}

std::string UsageLines(const std::string& help)
{
    const std::size_t end = help.find("\n\n");
    std::string usage = help.substr(0, end);
    EXPECT_EQ(usage.rfind("usage: ", 0), 0u) << help;
    return usage.substr(std::string("usage: ").size());
}

TEST(RenderOptions, HelpListsEveryOptionOfTheTable)
{
    const ProgramResult help = RunProgram(RAYCAST_RENDER_PATH, {"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const std::string usage = " " + Collapsed(UsageLines(help.out)) + " ";
    const std::vector<std::string> lines = Lines(help.out);

    for (const RenderOption& option : RenderOptionTable()) {
        SCOPED_TRACE(option.name);
        // Bracketed, or between blanks, so that --map does not pass for --map-scale.
        const std::string shown = Shown(option);
        EXPECT_TRUE(usage.find(" " + shown + " ") != std::string::npos ||
                    usage.find("[" + shown + "]") != std::string::npos ||
                    usage.find("[" + shown + " ") != std::string::npos)
            << shown << " in: " << usage;
        if (option.help.empty()) {
            continue;
        }
        // The option's line, then its help lines one under the other.
        const std::vector<std::string> helpLines = Lines(option.help);
        std::size_t row = 0;
        while (row < lines.size() && lines[row].rfind("  " + option.name + " ", 0) != 0) {
            ++row;
        }
        ASSERT_LT(row, lines.size()) << help.out;
        const std::size_t column = lines[row].find_first_not_of(' ', 2 + option.name.size());
        ASSERT_NE(column, std::string::npos) << lines[row];
        for (std::size_t next = 0; next < helpLines.size(); ++next) {
            ASSERT_LT(row + next, lines.size());
            const std::string& line = lines[row + next];
            if (next > 0) {
                EXPECT_EQ(line.find_first_not_of(' '), column) << line;
            }
            EXPECT_EQ(line.substr(std::min(column, line.size())), helpLines[next]);
        }
    }

    // Every option the help names at the head of a line is one the parser knows.
    for (const std::string& line : lines) {
        if (line.rfind("  --", 0) != 0) {
            continue;
        }
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        const ProgramResult run = RunProgram(RAYCAST_RENDER_PATH, {name});
        EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << name << ": " << run.err;
    }
}

TEST(RenderOptions, ManualPageListsEveryOptionOfTheTable)
{
    std::ifstream in(RAYCAST_RENDER_MANUAL_PAGE);
    ASSERT_TRUE(in) << RAYCAST_RENDER_MANUAL_PAGE;
    std::stringstream read;
    read << in.rdbuf();
    const std::vector<std::string> page = Lines(read.str());

    // OPTIONS: an entry for each option, in the table's order and nothing else.
    std::vector<std::string> entries;
    const std::vector<std::string> options = Section(page, "OPTIONS");
    for (std::size_t line = 0; line + 1 < options.size(); ++line) {
        if (options[line] == ".TP") {
            entries.push_back(RoffText({options[line + 1]}));
        }
    }
    std::vector<std::string> expected;
    for (const RenderOption& option : RenderOptionTable()) {
        expected.push_back(Shown(option) + (option.alias.empty() ? "" : ", " + option.alias));
    }
    EXPECT_EQ(entries, expected);

    // SYNOPSIS: it reads as the usage --help prints.
    const ProgramResult help = RunProgram(RAYCAST_RENDER_PATH, {"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(RoffText(Section(page, "SYNOPSIS")), Collapsed(UsageLines(help.out)));
}

}  // namespace
