#pragma once
// Shared by the portable layer's tests: a few windows, a pump and a clean slate. Message
// sequences are compared by tests/support/sequence_check.h.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/portable/drivers/headless/headless.h"
#include "platform/services.h"

namespace platform_test {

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

// A fixture over a clean slate with a shown 64 by 48 window "Render", the device windows'
// size. A fixture of its own calls these first in its SetUp and last in its TearDown.
class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanSlate();
        window = MakeWindow("Render", 64, 48);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override { CleanSlate(); }

    HWND window = nullptr;
};

}  // namespace platform_test
