#pragma once
// Shared by the portable layer's tests: message sequences compared with tables (each
// entry names the window by title, or by class when it has none), and a few windows.

#include <span>
#include <string>
#include <vector>

#include "platform/portable/drivers/headless/headless.h"
#include "platform/services.h"

namespace platform_test {

enum Check { kMessageOnly = 0, kWParam = 1, kLParam = 2, kBoth = 3 };

struct Expected {
    const char* window;
    UINT message;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int check = kMessageOnly;
};

// Compares the recorded messages with the table, printing both side by side on a mismatch.
void ExpectSequence(std::span<const Expected> expected, const char* context);
std::string MessageName(UINT message);

// Handles every waiting message and scripted event that can be taken now; returns the
// quit code if WM_QUIT came (then -1 if it did not).
int Pump();

// A top-level window of class "PlatformTest" (whose procedure is DefWindowProcA unless
// given), created hidden.
HWND MakeWindow(const char* title, int width = 300, int height = 200, WNDPROC procedure = nullptr);
HWND MakeChild(const char* windowClass, const char* text, HWND parent, int id, int x, int y, int width, int height,
               DWORD style = 0);

// Destroys the test windows, empties the queue and forgets the driver's records.
void CleanSlate();

}  // namespace platform_test
