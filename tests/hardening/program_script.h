#pragma once
// Starting the whole program under the headless driver: the settings window's choices as a
// user clicks them, and WinMain itself.

#include "platform/portable/include/controls.h"
#include "platform/portable/drivers/headless/headless.h"
#include "platform/services.h"

namespace hardening {

inline constexpr const char* settingsTitle = "Raycast Demo";
inline constexpr const char* renderTitle = "Zorble_Ray";

// Items of the settings window's lists.
enum ResolutionItem { resolution320x240 = 0, resolution640x480 = 1 };
enum ColouringItem { colouringNoise = 0, colouringRed = 1, colouringGreen = 2, colouringBlue = 3 };

inline void ClickSettings(const RECT& area)
{
    const POINT centre = portable::controls::Centre(area);
    headless::Play(headless::Click(settingsTitle, centre.x, centre.y));
}

// Opens each list, picks the item and presses Go!.
inline void PlaySettings(ResolutionItem resolution, ColouringItem colouring)
{
    constexpr RECT resolutionField = portable::controls::ComboFieldRect(10, 10, 200);
    constexpr RECT colourField = portable::controls::ComboFieldRect(10, 40, 200);
    constexpr RECT goButton{100, 80, 200, 105};
    ClickSettings(resolutionField);
    ClickSettings(portable::controls::ComboItemRect(resolutionField, resolution));
    ClickSettings(colourField);
    ClickSettings(portable::controls::ComboItemRect(colourField, colouring));
    ClickSettings(goButton);
}

inline int RunWinMain()
{
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

}  // namespace hardening
