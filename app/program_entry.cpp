/*
 * Runs the settings window, then the render loop at the chosen size, and catches whatever either
 * throws.
 */
#include "app/program_entry.h"

#include "app/settings_window.h"
#include "errors/error_reporting.h"
#include "host/demo_window.h"
#include "host/host_and_world.h"

int RunDemo()
{
    const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    if (renderHost.CreateRenderWindow(renderWindowName, false, 0, 0, screenWidth, screenHeight, DemoWindowProc, icon) &&
        renderHost.InitDevice(false, 32)) {
        return renderHost.RunFrameLoop(FrameCallback);
    }
    throw Error("Error initalizing Direct3D!");
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try {
        ShowSettings();
        // runDemo starts at 1 and Cancel! zeroes it, so the settings window's close box still
        // starts the demo.
        if (runDemo == 1) {
            RunDemo();
        }
    } catch (const Error& error) {
        ShowErrorException(error);
    } catch (...) {
        ShowUnknownException();
    }
    // The exit code is 0 even after a caught error.
    return 0;
}
