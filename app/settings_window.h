#pragma once

#include <cstdint>

#include "platform/services.h"

// The choices of the settings window for this run.
extern std::uint8_t runDemo;
extern std::int32_t screenWidth;
extern std::int32_t screenHeight;

// Control ids of the settings window's buttons.
constexpr int goButtonId = 1;
constexpr int cancelButtonId = 2;

// Shows the "Raycast Demo" window and runs its message loop until it is gone.
// Throws Error when the window cannot be built.
int ShowSettings();

LRESULT CALLBACK SettingsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
