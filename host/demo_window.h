#pragma once

#include "platform/services.h"

// The render window's procedure: arrow keys move the viewer, activation switches
// rendering on and off, and destroying the window ends the frame loop.
LRESULT CALLBACK DemoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
