#pragma once
// The whole program under the headless driver, driven as a user drives it: the settings
// window's choices clicked where the window puts its controls, keys between frames, the
// render window's close box, and WinMain itself. Shared by raycast-render --program, the
// benchmarks and the program's tests.

#include <optional>
#include <string_view>

#include "app/program_entry.h"
#include "app/settings_layout.h"
#include "platform/portable/include/controls.h"
#include "platform/portable/drivers/headless/headless.h"
#include "platform/services.h"

namespace program_script {

inline constexpr const char* settingsTitle = settings_layout::title;
inline constexpr const char* renderTitle = renderWindowName;

// The settings window's controls as a user finds them: a list by its closed box.
constexpr RECT FieldOf(const settings_layout::Place& list)
{
    return portable::controls::ComboFieldRect(list.x, list.y, list.width);
}

inline constexpr RECT resolutionField = FieldOf(settings_layout::resolutionList);
inline constexpr RECT colourField = FieldOf(settings_layout::colourList);
inline constexpr RECT goButton = settings_layout::goButton.Area();
inline constexpr RECT cancelButton = settings_layout::cancelButton.Area();

// Items of the settings window's lists.
enum ResolutionItem { resolution320x240 = 0, resolution640x480 = 1 };
enum ColouringItem : int { colouringNoise = 0, colouringRed = 1, colouringGreen = 2, colouringBlue = 3 };

// The colourings by the names the command lines use: noise, red, green, blue.
std::optional<ColouringItem> ColouringNamed(std::string_view name);
const char* ColouringName(ColouringItem colouring);

// A click at the centre of an area of the settings window.
void ClickSettings(const RECT& area);
// Opens a list with a click and clicks one of its items.
void ChooseItem(const RECT& field, int item);
// Picks an item in each list and presses Go!.
void PlaySettings(ResolutionItem resolution, ColouringItem colouring);

// The arrow key of a letter of a key sequence: U, D, L, and anything else R.
UINT KeyFor(char letter);
// Each key arrives after one more frame.
void PlayKeysBetweenFrames(std::string_view keys);
// Frames, then the render window's close box.
void PlayFramesThenClose(long frames);

int RunWinMain();

}  // namespace program_script
