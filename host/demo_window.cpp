/*
 * Turns window messages into changes of the global host and raycaster: activation sets the flag
 * the frame loop tests, and arrow keys move the viewer as soon as the message is dispatched.
 */
#include "host/demo_window.h"

#include "host/host_and_world.h"

LRESULT CALLBACK DemoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // Queues WM_QUIT with code 0, which ends RunFrameLoop and becomes its return value.
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATEAPP:
        renderHost.active = static_cast<std::int32_t>(wParam);
        return 0;
    case WM_KEYDOWN:
        // Every press and every auto-repeat moves once; other keys are swallowed too.
        switch (wParam) {
        case VK_LEFT: raycaster.Move(Raycaster::turnLeft); break;
        case VK_UP: raycaster.Move(Raycaster::moveForward); break;
        case VK_RIGHT: raycaster.Move(Raycaster::turnRight); break;
        case VK_DOWN: raycaster.Move(Raycaster::moveBackward); break;
        default: break;
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
