#include "host/render_host.h"

#include <cstring>

#include "errors/error_reporting.h"
#include "host/window_class.h"

// The font and the writer refer to this host's own graphics, so they see the device and back
// buffer once InitDevice stores them.
RenderHost::RenderHost()
    : running(0),
      window(nullptr),
      active(0),
      width(0),
      height(0),
      graphics{nullptr, nullptr, nullptr},
      font(graphics),
      writer(graphics),
      input{}
{
}

RenderHost::~RenderHost()
{
    ReleaseGraphics();
}

bool RenderHost::CreateRenderWindow(const char* className, bool fullscreen, int x, int y, int windowWidth,
                                    int windowHeight, WNDPROC windowProc, HICON icon)
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);

    RegisterWindowClass(instance, className, windowProc, icon, icon);

    const DWORD style = fullscreen ? (WS_POPUP | WS_BORDER | WS_SYSMENU) : (WS_SYSMENU | WS_MINIMIZEBOX);
    window = CreateWindowExA(0, className, className, style, x, y, windowWidth, windowHeight, nullptr,
                             nullptr, instance, nullptr);
    if (window == nullptr) {
        ShowError("Couldnt create window!.\n");
        return false;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // Kept because InitDevice sizes the back buffer from them and the frame callback passes them
    // to the drawing.
    width = windowWidth;
    height = windowHeight;
    return true;
}

bool RenderHost::InitDevice(bool fullscreen, int bitsPerPixel)
{
    graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (graphics.direct3D == nullptr) {
        ShowError("Error couldnt create Direct3D Device.");
        return false;
    }

    D3DPRESENT_PARAMETERS parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.BackBufferWidth = static_cast<UINT>(width);
    parameters.BackBufferHeight = static_cast<UINT>(height);
    switch (bitsPerPixel) {
    case 16: parameters.BackBufferFormat = D3DFMT_R5G6B5; break;
    case 24: parameters.BackBufferFormat = D3DFMT_X8R8G8B8; break;
    case 32: parameters.BackBufferFormat = D3DFMT_A8R8G8B8; break;
    // An unsupported depth is reported, yet creation is still tried; in windowed mode the unknown
    // format means the current display format.
    default:
        ShowError("Invalid Format for BackBuffer you choose %d", bitsPerPixel);
        parameters.BackBufferFormat = D3DFMT_UNKNOWN;
        break;
    }
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = 0;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.hDeviceWindow = window;
    parameters.Windowed = fullscreen ? FALSE : TRUE;
    // The frame loop clears the depth buffer along with the target, so the device must have one.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    // Without this flag LockRect on the back buffer fails and the writer cannot draw.
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    parameters.FullScreen_RefreshRateInHz = 0;
    // Present does not wait for the vertical blank, so the frame rate is not tied to the display.
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    if (FAILED(graphics.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                               &graphics.device))) {
        graphics.device = nullptr;
        ShowError("Error couldnt create Device.\n");
        return false;
    }

    // The returned surface carries a reference of its own, which ReleaseGraphics gives back.
    graphics.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &graphics.backBuffer);
    if (graphics.backBuffer == nullptr) {
        ShowError("Error couldnt retrive the back buffer!\n");
        return false;
    }

    font.Create();

    writer.pixels = nullptr;
    writer.pitch = 0;

    input.InitInput(window);
    return true;
}

void RenderHost::ReleaseGraphics()
{
    // Users go before what they use, and each pointer is cleared, so a second call does nothing.
    font.Release();
    if (graphics.backBuffer != nullptr) {
        graphics.backBuffer->Release();
        graphics.backBuffer = nullptr;
    }
    if (graphics.device != nullptr) {
        graphics.device->Release();
        graphics.device = nullptr;
    }
    if (graphics.direct3D != nullptr) {
        graphics.direct3D->Release();
        graphics.direct3D = nullptr;
    }
}
