// Direct3D 9 in memory: the Direct3D object, which checks the presentation parameters and
// makes one device per window with a single lockable 32-bit back buffer.

#include <algorithm>

#include "platform/portable/d3d9/d3d9_private.h"
#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/program_calls.h"
#include "platform/portable/user32/user32.h"

const IID IID_IDirect3D9 = {0x81bdcbca, 0x64d4, 0x426d, {0xae, 0x8d, 0xad, 0x01, 0x47, 0xf4, 0x27, 0x5c}};

namespace portable::d3d9 {

namespace {

// Both formats take four bytes a pixel, which Surface relies on for its pitch and its row
// pointers. A format of another size must not be added here alone.
bool IsBackBufferFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// Of these two, Device treats only D3DFMT_D24S8 as having a stencil.
bool IsDepthFormat(D3DFORMAT format) { return format == D3DFMT_D16 || format == D3DFMT_D24S8; }

bool IsPresentationInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_IMMEDIATE ||
           (interval >= D3DPRESENT_INTERVAL_ONE && interval <= 8);
}

}  // namespace

Direct3D::Direct3D() : ComObject("IDirect3D9", IID_IDirect3D9) {}

// Records the call, checks the request, completes the parameters and makes the device from them.
// D3DERR_INVALIDCALL answers a request that breaks the rules, D3DERR_NOTAVAILABLE one this layer
// does not offer. The parameters are written after the last check, so a refused request leaves
// them as the program filled them in. The new device holds this object, so the program may release
// its own Direct3D reference first.
HRESULT STDMETHODCALLTYPE Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                                 DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                 IDirect3DDevice9** ppReturnedDeviceInterface)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3D9::CreateDevice");
        // Recorded before the parameters are completed, so the record shows what the program
        // passed.
        entry.Number("adapter", Adapter)
            .Symbol("type", DeviceType == D3DDEVTYPE_HAL   ? "D3DDEVTYPE_HAL"
                            : DeviceType == D3DDEVTYPE_REF ? "D3DDEVTYPE_REF"
                                                           : "other")
            .Window("focus", hFocusWindow)
            .Hex("behaviour", BehaviorFlags)
            .PresentParameters(pPresentationParameters)
            .Record();
        if (ppReturnedDeviceInterface == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *ppReturnedDeviceInterface = nullptr;
        if (ShouldFail("CreateDevice")) {
            return D3DERR_NOTAVAILABLE;
        }
        D3DPRESENT_PARAMETERS* parameters = pPresentationParameters;
        if (parameters == nullptr || Adapter != D3DADAPTER_DEFAULT) {
            return D3DERR_INVALIDCALL;
        }
        if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) {
            return D3DERR_INVALIDCALL;
        }
        const DWORD processing =
            BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                             D3DCREATE_MIXED_VERTEXPROCESSING);
        // Exactly one of the three bits must be set: none, or two together, equals none of these
        // values.
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
            return D3DERR_INVALIDCALL;
        }
        // The device window is optional and falls back to the focus window, but one of them must
        // name a window that can be found.
        const HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : hFocusWindow;
        const std::optional<user32::WindowFacts> facts = user32::FindWindowFacts(window);
        if (!facts) {
            return D3DERR_INVALIDCALL;
        }
        // Full screen also needs a top-level focus window, even when a separate device window was
        // given.
        if (!parameters->Windowed) {
            const std::optional<user32::WindowFacts> focus = user32::FindWindowFacts(hFocusWindow);
            if (!focus || !focus->topLevel) {
                return D3DERR_INVALIDCALL;
            }
        }
        // Zeroed parameters fail here, since the swap effects start at 1.
        if (parameters->SwapEffect < D3DSWAPEFFECT_DISCARD || parameters->SwapEffect > D3DSWAPEFFECT_COPY) {
            return D3DERR_INVALIDCALL;
        }
        // This limit and the later one answer differently. With a discard swap, 4 back buffers are
        // invalid here, while 2 or 3 pass and are then refused as not available; a copy swap with
        // 2 is already invalid.
        if (parameters->BackBufferCount > 3 ||
            (parameters->SwapEffect == D3DSWAPEFFECT_COPY && parameters->BackBufferCount > 1)) {
            return D3DERR_INVALIDCALL;
        }
        if (parameters->MultiSampleType != D3DMULTISAMPLE_NONE) {
            // A multisampled back buffer can never be locked.
            if (parameters->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) {
                return D3DERR_INVALIDCALL;
            }
            return D3DERR_NOTAVAILABLE;
        }
        // The depth format is looked at only when a depth buffer is asked for; otherwise it may
        // hold anything.
        if (parameters->EnableAutoDepthStencil && !IsDepthFormat(parameters->AutoDepthStencilFormat)) {
            return D3DERR_INVALIDCALL;
        }
        if (!IsPresentationInterval(parameters->PresentationInterval)) {
            return D3DERR_INVALIDCALL;
        }
        // A window shares the desktop's refresh rate, so asking for one is valid in full screen
        // only.
        if (parameters->Windowed && parameters->FullScreen_RefreshRateInHz != 0) {
            return D3DERR_INVALIDCALL;
        }

        // As on the real platform the parameters come back completed: in a window an unknown
        // format is the display's and a zero size the window's client area.
        D3DFORMAT format = parameters->BackBufferFormat;
        if (format == D3DFMT_UNKNOWN) {
            if (!parameters->Windowed) {
                return D3DERR_INVALIDCALL;
            }
            format = D3DFMT_X8R8G8B8;
        }
        // This device keeps 32-bit pixels only, like a 32-bit display without format conversion.
        if (!IsBackBufferFormat(format)) {
            return D3DERR_NOTAVAILABLE;
        }
        // Only the one back buffer that a copy swap needs.
        if (parameters->BackBufferCount > 1) {
            return D3DERR_NOTAVAILABLE;
        }
        UINT width = parameters->BackBufferWidth, height = parameters->BackBufferHeight;
        if (parameters->Windowed) {
            // Width and height are filled in separately: 320 by 0 in a 640 by 480 client area
            // becomes 320 by 480. The lower bound of 1 keeps an empty client area from giving a
            // buffer without pixels.
            if (width == 0) {
                width = static_cast<UINT>(std::max(facts->width, 1));
            }
            if (height == 0) {
                height = static_cast<UINT>(std::max(facts->height, 1));
            }
        } else if (width == 0 || height == 0) {
            return D3DERR_INVALIDCALL;
        }
        // Must come before the device is made, since its constructor reads size and format from
        // these parameters. A back buffer count of 0 comes back as 1.
        parameters->BackBufferFormat = format;
        parameters->BackBufferWidth = width;
        parameters->BackBufferHeight = height;
        parameters->BackBufferCount = 1;
        parameters->hDeviceWindow = window;

        *ppReturnedDeviceInterface = new Device(*this, window, *parameters);
        return D3D_OK;
    });
}

}  // namespace portable::d3d9

using namespace portable;

// Failure is a null pointer, as there is no HRESULT to return. The object starts with one
// reference, which belongs to the program and is given back with Release.
IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion)
{
    return Guarded<IDirect3D9*>(nullptr, [&]() -> IDirect3D9* {
        ProgramCall entry("Direct3DCreate9");
        entry.Number("version", SDKVersion).Record();
        if (ShouldFail("Direct3DCreate9")) {
            return nullptr;
        }
        // The version must match exactly the one these headers define; a newer or older number
        // gets no object.
        if (SDKVersion != D3D_SDK_VERSION) {
            return nullptr;
        }
        return new d3d9::Direct3D;
    });
}
