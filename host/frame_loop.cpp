/*
 * Runs the main loop, where waiting messages go before rendering, and supplies the frame that
 * casts the world and draws it.
 */
#include "host/render_host.h"
#include "host/host_and_world.h"

int RenderHost::RunFrameLoop(FrameFunction frame)
{
    running = 1;
    SetFocus(window);

    MSG message;
    // PeekMessageA fills message only when it finds one, so the exit code needs a value before the
    // first pass.
    message.wParam = 0;
    while (running == 1) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (active != 0) {
            input.PollKeyboard();
            input.PollMouse();
            if (graphics.device != nullptr) {
                graphics.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            }
            frame();
            if (graphics.device != nullptr) {
                graphics.device->Present(nullptr, nullptr, nullptr, nullptr);
            }
        } else {
            // Inactive: sleep until something happens instead of spinning.
            WaitMessage();
        }
    }

    // Only the input devices go here; the Direct3D objects last until the host's destructor.
    input.ReleaseInput();
    return static_cast<int>(message.wParam);
}

void FrameCallback()
{
    raycaster.CastFrame();
    raycaster.DrawToBackBuffer(renderHost.writer, renderHost.width, renderHost.height);
}
