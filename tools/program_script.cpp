/*
 * Scripts a user's session as headless driver events: clicks on the settings window, arrow keys
 * spaced by frames, then closing the render window. RunProgramHeadless plays these in that order
 * before calling RunWinMain, which enters the program itself.
 */
#include "tools/program_script.h"

#include <iterator>

namespace program_script {

namespace {

// In the order of the colour list's items.
constexpr const char* colouringNames[] = {"noise", "red", "green", "blue"};
// Compares only the counts; the order must also match ColouringItem, whose values index this table
// (colouringGreen is 2, "green").
static_assert(std::size(colouringNames) == std::size(settings_layout::colourItems));

}  // namespace

std::optional<ColouringItem> ColouringNamed(std::string_view name)
{
    for (std::size_t item = 0; item < std::size(colouringNames); ++item) {
        if (name == colouringNames[item]) {
            return static_cast<ColouringItem>(item);
        }
    }
    return std::nullopt;
}

const char* ColouringName(ColouringItem colouring)
{
    // No range check: the value must be 0 to 3.
    return colouringNames[colouring];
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
    // "UL" plays wait, up, wait, left; an empty sequence plays nothing.
    for (const char letter : keys) {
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
    // WinMain takes a non-const char pointer, so this is a writable array, not a literal.
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

}  // namespace program_script
