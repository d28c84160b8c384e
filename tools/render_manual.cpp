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

const RenderOption* Named(const std::string& name)
{
    for (const RenderOption& option : RenderOptionTable()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The usage's lines as the page's synopsis: a line for each form of the command, and for
// each option what may be left out in brackets, the option and its words in bold, what a
// reader fills in in italics.
std::string Synopsis(std::string& error)
{
    // The synopsis as tokens: "[", "]", "|", a form's start (the program's name) and the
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
        const RenderOption* option = token < tokens.size() ? Named(tokens[token]) : nullptr;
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
        const std::string name = Roff(option->name);
        const std::string then = closing.empty() ? "" : " " + closing;
        if (optional && option->argument.empty()) {
            roff += ".RB [ " + name + then + "\n";
        } else if (optional && option->choices) {
            roff += ".RB [ " + name + " \" \"";
            const char* between = " ";
            for (const std::string& choice : Split(option->argument, '|')) {
                roff += between + Roff(choice);
                between = " | ";
            }
            roff += then + "\n";
        } else if (optional) {
            roff += ".RB [ " + name + "\n.IR";
            const char* between = " ";
            for (const std::string& part : Split(option->argument, ',')) {
                roff += between + Roff(part);
                between = " , ";
            }
            roff += then + "\n";
        } else if (!closing.empty() || option->choices) {
            error = "the page's synopsis cannot show " + option->name + " as the usage's lines have it";
            return {};
        } else if (!option->argument.empty()) {
            const std::vector<std::string> parts = Split(option->argument, ',');
            roff += ".BI " + name + " \" " + Roff(parts.front()) + "\"";
            for (std::size_t part = 1; part < parts.size(); ++part) {
                roff += " , " + Roff(parts[part]);
            }
            roff += "\n";
        } else {
            // Options of which one is given: "--version | --help".
            std::string line = name;
            bool alternatives = false;
            while (token + 2 < tokens.size() && tokens[token + 1] == "|") {
                const RenderOption* other = Named(tokens[token + 2]);
                if (other == nullptr || !other->argument.empty()) {
                    error = "the page's synopsis cannot show '" + tokens[token + 2] + "' after '|'";
                    return {};
                }
                line += " \" | \" " + Roff(other->name);
                alternatives = true;
                token += 2;
            }
            roff += (alternatives ? ".BR " : ".B ") + line + "\n";
        }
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
