// raycast-render-manual: writes raycast-render's manual page at build time, its list of
// options from the table the tool's parser and --help read. Used by the build only.
//
//   raycast-render-manual TEMPLATE PAGE
//
// PAGE is TEMPLATE with its two marker lines replaced: one by the synopsis, from the usage
// --help prints, the other by an entry for every option of the table, in the table's order.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/render_options.h"

namespace {

const std::string synopsisMarker =
    ".\\\" The synopsis: written here from raycast-render's usage (tools/render_options.cpp).";
const std::string optionsMarker =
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

// The parts of an argument as the arguments of a font macro that alternates two fonts:
// the parts in one, the separators between them in the other. `lead` goes inside the
// first part's quotes, before it.
std::string Alternated(const RenderOption& option, const std::string& lead)
{
    const char separator = option.choices ? '|' : ',';
    std::string alternated;
    for (const std::string& part : Split(option.argument, separator)) {
        if (alternated.empty()) {
            alternated = lead.empty() ? Roff(part) : "\"" + lead + Roff(part) + "\"";
        } else {
            alternated += std::string(" ") + separator + " " + Roff(part);
        }
    }
    return alternated;
}

// An option and what follows it as a line of their own: the option and the words it takes
// in bold, what a reader fills in in italics.
std::string Shown(const RenderOption& option)
{
    const std::string name = Roff(option.name);
    if (option.argument.empty()) {
        return ".B " + name;
    }
    if (option.choices) {
        return ".BR " + name + " \" \" " + Alternated(option, "");
    }
    // .BI runs its arguments together: the blank goes inside the argument's quotes.
    return ".BI " + name + " " + Alternated(option, " ");
}

// The line under .TP that names the option.
std::string Heading(const RenderOption& option, std::string& error)
{
    if (option.alias.empty()) {
        return Shown(option);
    }
    if (!option.argument.empty()) {
        error = option.name + " has both another spelling and an argument, which the page cannot show";
        return {};
    }
    return ".BR " + Roff(option.name) + " \", \" " + Roff(option.alias);
}

// The usage's lines as the page's synopsis: a line for each form of the command, what may
// be left out in brackets.
std::string Synopsis(std::string& error)
{
    // The lines as tokens: "[", "]", "|", the program's name where a form starts, and the
    // options.
    std::vector<std::string> tokens;
    const std::string lines = renderSynopsis;
    std::size_t at = 0;
    while (at < lines.size()) {
        const char c = lines[at];
        if (c == ' ' || c == '\n') {
            ++at;
        } else if (c == '[' || c == ']' || c == '|') {
            tokens.emplace_back(1, c);
            ++at;
        } else {
            const std::size_t end = std::min(lines.find_first_of(" []|\n", at), lines.size());
            const std::string word = lines.substr(at, end - at);
            if (word != "usage:") {
                tokens.push_back(word);
            }
            at = end;
        }
    }

    std::string roff;
    for (std::size_t token = 0; token < tokens.size(); ++token) {
        if (tokens[token] == "raycast-render") {
            roff += (roff.empty() ? "" : ".br\n") + std::string(".B raycast-render\n");
            continue;
        }
        const bool optional = tokens[token] == "[";
        if (optional) {
            ++token;
        }
        const RenderOption* option = token < tokens.size() ? FindRenderOption(tokens[token]) : nullptr;
        if (option == nullptr) {
            error = "the usage's lines name '" + (token < tokens.size() ? tokens[token] : std::string()) +
                    "' where an option of the table belongs";
            return {};
        }
        std::string closing;
        while (token + 1 < tokens.size() && tokens[token + 1] == "]") {
            closing += "]";
            ++token;
        }

        if (optional) {
            // The bracket's font is roman, the option's bold, and the argument's as its
            // heading has it.
            roff += ".RB [ " + Roff(option->name);
            if (option->choices) {
                roff += " \" \" " + Alternated(*option, "");
            } else if (!option->argument.empty()) {
                roff += "\n.IR " + Alternated(*option, "");
            }
            roff += (closing.empty() ? "" : " " + closing) + "\n";
            continue;
        }
        if (!closing.empty()) {
            error = "the usage's lines close a bracket they did not open after " + option->name;
            return {};
        }
        // Options of which one is given: "--version | --help".
        std::vector<const RenderOption*> alternatives = {option};
        while (token + 2 < tokens.size() && tokens[token + 1] == "|") {
            alternatives.push_back(FindRenderOption(tokens[token + 2]));
            token += 2;
        }
        if (alternatives.size() == 1) {
            roff += Shown(*option) + "\n";
            continue;
        }
        std::string line = ".BR";
        for (const RenderOption* alternative : alternatives) {
            if (alternative == nullptr || !alternative->argument.empty()) {
                error = "the page's synopsis can show options of which one is given only as options on their own";
                return {};
            }
            line += (line == ".BR" ? " " : " \" | \" ") + Roff(alternative->name);
        }
        roff += line + "\n";
    }
    return roff;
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

    std::string error;
    const std::string synopsis = Synopsis(error);
    if (!error.empty()) {
        return Fail(error);
    }

    struct Marker {
        const std::string& line;
        const std::string& text;
        int count;
    };
    Marker markers[] = {{synopsisMarker, synopsis, 0}, {optionsMarker, options, 0}};
    std::string page;
    std::string line;
    std::istringstream lines(read.str());
    while (std::getline(lines, line)) {
        bool replaced = false;
        for (Marker& marker : markers) {
            if (line == marker.line) {
                page += marker.text;
                ++marker.count;
                replaced = true;
            }
        }
        if (!replaced) {
            page += line + "\n";
        }
    }
    for (const Marker& marker : markers) {
        if (marker.count != 1) {
            return Fail(templatePath + " has " + std::to_string(marker.count) + " lines '" + marker.line +
                        "', not one");
        }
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
