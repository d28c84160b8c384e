/*
 * Queues a user's session for the headless driver and then starts the program. The Play functions
 * build on ChooseItem and ClickSettings and hand input to headless::Play, which is played back
 * once RunWinMain has entered WinMain. Callers therefore queue the settings choices, then the
 * keys, then the frames and the close, and call RunWinMain last.
 */
#include "tools/program_script.h"

#include <iterator>

#include "app/colourings.h"

namespace program_script {

// The enumerators name rows of the colour table (a colouring without one is still an item).
static_assert(std::string_view(colourings::table[colouringNoise].name) == "noise");
static_assert(std::string_view(colourings::table[colouringRed].name) == "red");
static_assert(std::string_view(colourings::table[colouringGreen].name) == "green");
static_assert(std::string_view(colourings::table[colouringBlue].name) == "blue");

std::optional<ColouringItem> ColouringNamed(std::string_view name)
{
    const colourings::Colouring* colouring = colourings::Named(name);
    if (colouring == nullptr) {
        return std::nullopt;
    }
    // The row's distance from the table's start is the item: "blue" in row 3 gives colouringBlue,
    // as the assertions above guarantee.
    return static_cast<ColouringItem>(colouring - colourings::table);
}

// The item must have a row in the table, since the index is not checked.
const char* ColouringName(ColouringItem colouring)
{
    return colourings::table[colouring].name;
}

void ClickSettings(const RECT& area)
{
    const POINT centre = portable::controls::Centre(area);
    headless::Play(headless::Click(settingsTitle, centre.x, centre.y));
}

void ChooseItem(const RECT& field, int item)
{
    ClickSettings(field);
    ClickSettings(portable::controls::ComboItemRect(field, item));
}

void PlaySettings(ResolutionItem resolution, ColouringItem colouring)
{
    ChooseItem(resolutionField, resolution);
    ChooseItem(colourField, colouring);
    ClickSettings(goButton);
}

UINT KeyFor(char letter)
{
    switch (letter) {
    case 'U': return VK_UP;
    case 'D': return VK_DOWN;
    case 'L': return VK_LEFT;
    default: return VK_RIGHT;
    }
}

void PlayKeysBetweenFrames(std::string_view keys)
{
    for (const char letter : keys) {
        // The wait comes before its key, so "UL" plays frame, U, frame, L.
        headless::Play(headless::AfterFrames(1));
        headless::Play(headless::KeyPress(KeyFor(letter)));
    }
}

void PlayFramesThenClose(long frames)
{
    headless::Play(headless::AfterFrames(frames));
    headless::Play(headless::Close(renderTitle));
}

int RunWinMain()
{
    // WinMain takes a non-const char pointer, so a string literal cannot be passed directly.
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

}  // namespace program_script
