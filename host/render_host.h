#pragma once

#include <cstdint>

#include "host/back_buffer_writer.h"
#include "host/graphics.h"
#include "host/overlay_font.h"
#include "input/input_devices.h"
#include "platform/services.h"

using FrameFunction = void (*)();

// Everything the demo needs from the platform: the render window, the Direct3D objects,
// the font, the back-buffer writer and the input devices. The program has exactly one,
// in static storage; its Direct3D objects are released after the program entry returns.
class RenderHost {
public:
    // Clears every handle.
    RenderHost();
    // The exit-time release. The runtime registers a static object's destructor the moment
    // its construction completes, so static initialisation registers it for the one host
    // before it builds the world, and runs it after the program entry returns; as the
    // destructor's body it runs while every member is still there.
    ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    bool CreateRenderWindow(const char* className, bool fullscreen, int x, int y, int windowWidth,
                            int windowHeight, WNDPROC windowProc, HICON icon);
    bool InitDevice(bool fullscreen, int bitsPerPixel);

    // Drains messages one per pass and renders a frame whenever the queue is empty and
    // the application is active. Returns the quit message's exit code.
    int RunFrameLoop(FrameFunction frame);

    // The exit-time release: the font, then the back buffer, the device and Direct3D.
    void ReleaseGraphics();

    std::uint8_t running;
    HWND window;
    std::int32_t active;
    std::int32_t width;
    std::int32_t height;
    Graphics graphics;
    OverlayFont font;
    BackBufferWriter writer;
    InputDevices input;
};

extern RenderHost renderHost;

// The demo's frame: cast the cell frame and colour it into the back buffer.
void FrameCallback();
