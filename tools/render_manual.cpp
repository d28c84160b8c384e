// raycast-render-manual: writes raycast-render's manual page at build time, its list of
// options from the table the tool's parser and --help read. Used by the build only.
//
//   raycast-render-manual TEMPLATE PAGE
//
// PAGE is TEMPLATE with its one marker line replaced by an entry for every option of the
// table, in the table's order.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/render_options.h"

namespace {

const std::string marker =
    ".\\\" The options: written here from raycast-render's table of options (tools/render_options.cpp).";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "raycast-render-manual: %s\n", message.c_str());
    return 2;
}

// A word as roff prints it: a plain '-' may come out as a hyphen, which a reader copying
// an option could not type.
std::string Roff(const std::string& word)
{
    std::string escaped;
    for (const char c : word) {
        escaped += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    }
    return escaped;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// The line under .TP that names the option: the option and its literal words in bold,
// the parts of an argument a reader fills in in italics.
std::string Heading(const RenderOption& option, std::string& error)
{
    if (!option.alias.empty() && !option.argument.empty()) {
        error = option.name + " has both another spelling and an argument, which the page cannot show";
        return {};
    }
    if (!option.alias.empty()) {
        return ".BR " + Roff(option.name) + " \", \" " + Roff(option.alias);
    }
    if (option.argument.empty()) {
        return ".B " + Roff(option.name);
    }
    std::string heading;
    if (option.choices) {
        heading = ".BR " + Roff(option.name) + " \" \"";
        const char* between = " ";
        for (const std::string& choice : Split(option.argument, '|')) {
            heading += between + Roff(choice);
            between = " | ";
        }
        return heading;
    }
    const std::vector<std::string> parts = Split(option.argument, ',');
    heading = ".BI " + Roff(option.name) + " \" " + Roff(parts.front()) + "\"";
    for (std::size_t part = 1; part < parts.size(); ++part) {
        heading += " , " + Roff(parts[part]);
    }
    return heading;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return Fail("usage: raycast-render-manual TEMPLATE PAGE");
    }
    const std::string templatePath = argv[1];
    const std::filesystem::path pagePath = argv[2];

    std::ifstream in(templatePath, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    if (!in || !read) {
        return Fail("cannot read " + templatePath);
    }

    std::string options;
    for (const RenderOption& option : RenderOptionTable()) {
        std::string error;
        const std::string heading = Heading(option, error);
        if (!error.empty()) {
            return Fail(error);
        }
        if (option.manual.empty()) {
            return Fail(option.name + " has no paragraph for the manual page");
        }
        options += ".TP\n" + heading + "\n" + option.manual + "\n";
    }

    std::string page;
    int markers = 0;
    std::string line;
    std::istringstream lines(read.str());
    while (std::getline(lines, line)) {
        if (line == marker) {
            page += options;
            ++markers;
        } else {
            page += line + "\n";
        }
    }
    if (markers != 1) {
        return Fail(templatePath + " has " + std::to_string(markers) + " lines '" + marker + "', not one");
    }

    // Written beside and renamed, so that a failed run leaves no half page for the build
    // to take as done.
    std::filesystem::path staged = pagePath;
    staged += ".new";
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << page;
        out.close();
        if (!out) {
            return Fail("cannot write " + staged.string());
        }
    }
    std::error_code renamed;
    std::filesystem::rename(staged, pagePath, renamed);
    if (renamed) {
        return Fail("cannot rename " + staged.string() + " to " + pagePath.string() + ": " + renamed.message());
    }
    return 0;
}
