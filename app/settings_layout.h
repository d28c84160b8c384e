#pragma once
// The settings window as a user sees it: its title, its size, where its controls are and
// what its lists hold. The window is built from these, and whatever clicks it or checks a
// picture of it (the tests, the headless tools, the benchmarks) reads them here.

#include <array>
#include <cstddef>

#include "app/colourings.h"
#include "platform/services.h"

namespace settings_layout {

// A control where CreateWindowExA puts it, in the client coordinates of the window.
struct Place {
    int x;
    int y;
    int width;
    int height;

    // The rectangle it is created with; a list's includes its drop-down part.
    constexpr RECT Area() const { return RECT{x, y, x + width, y + height}; }
};

inline constexpr const char* title = "Raycast Demo";
inline constexpr int windowWidth = 350;
inline constexpr int windowHeight = 150;

inline constexpr Place resolutionList{10, 10, 200, 200};
inline constexpr Place colourList{10, 40, 200, 200};
inline constexpr Place goButton{100, 80, 100, 25};
inline constexpr Place cancelButton{205, 80, 100, 25};

// The items in list order: an item's index is what CB_GETCURSEL gives for it.
inline constexpr const char* resolutionItems[] = {"320x240", "640x480"};
inline constexpr std::array<const char*, colourings::count> colourItems = [] {
    std::array<const char*, colourings::count> shown{};
    for (std::size_t item = 0; item < colourings::count; ++item) {
        shown[item] = colourings::table[item].shown;
    }
    return shown;
}();

}  // namespace settings_layout
