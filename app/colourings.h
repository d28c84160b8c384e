#pragma once
// The wall colourings, in the order of the settings window's colour list: what the list
// shows, the name the command lines use (raycast-render --colours, the scripted user), and
// what the walls are painted with. The settings window, the tools and the tests all read
// them here; a new colouring is one more row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace colourings {

struct Colouring {
    const char* shown;          // the list's item
    const char* name;           // on a command line
    bool noise;                 // a random colour per pixel
    std::uint32_t solidColour;  // the walls' one colour where not noise, 0 otherwise
};

inline constexpr Colouring table[] = {
    {"Zorble Colors", "noise", true, 0},
    {"Red", "red", false, 0xFFFF0000u},
    {"Green", "green", false, 0xFF00FF00u},
    {"Blue", "blue", false, 0xFF0000FFu},
};
inline constexpr std::size_t count = std::size(table);

// The row of a command-line name, or nullptr (names are matched exactly, case and all).
constexpr const Colouring* Named(std::string_view name)
{
    for (const Colouring& colouring : table) {
        if (name == colouring.name) {
            return &colouring;
        }
    }
    return nullptr;
}

// The command-line names as a sentence ends them: "noise, red, green or blue".
inline std::string NamesInWords()
{
    std::string words;
    for (std::size_t row = 0; row < count; ++row) {
        if (row > 0) {
            words += row + 1 == count ? " or " : ", ";
        }
        words += table[row].name;
    }
    return words;
}

}  // namespace colourings
