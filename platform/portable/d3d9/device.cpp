// The device: one per window, presenting its single back buffer through the driver.

#include <memory>

#include "platform/portable/d3d9/d3d9_private.h"
#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/driver_host.h"
#include "platform/portable/user32/program_calls.h"
#include "platform/portable/user32/user32.h"

const IID IID_IDirect3DDevice9 = {0xd0223b96, 0xbf7a, 0x43fd, {0x92, 0xbd, 0xa4, 0x3b, 0x0d, 0x82, 0xb9, 0xeb}};

namespace portable::d3d9 {

// The depth and stencil flags just remember what Clear may be asked for; no depth memory is made
// here. The back buffer receives this device while it is still being built, which works because an
// owned object stores its maker without holding it. Size and format are used as given, so the
// parameters must already be completed by CreateDevice.
Device::Device(Direct3D& direct3D, HWND deviceWindow, const D3DPRESENT_PARAMETERS& parameters)
    : ComObject("IDirect3DDevice9", IID_IDirect3DDevice9, Lifetime::Counted, &direct3D),
      window(deviceWindow),
      hasDepth(parameters.EnableAutoDepthStencil != FALSE),
      hasStencil(parameters.EnableAutoDepthStencil != FALSE && parameters.AutoDepthStencilFormat == D3DFMT_D24S8),
      backBuffer(std::make_unique<Surface>(*this, parameters.BackBufferWidth, parameters.BackBufferHeight,
                                           parameters.BackBufferFormat,
                                           (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0))
{
}

HRESULT STDMETHODCALLTYPE Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                          const RGNDATA* pDirtyRegion)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3DDevice9::Present");
        entry.Rect("source", pSourceRect)
            .Rect("destination", pDestRect)
            .Window("window", hDestWindowOverride)
            .Handle("dirtyRegion", pDirtyRegion)
            .Record();
        // Asked after the call is recorded and before the arguments are checked, so a forced
        // failure is on record and wins over an invalid argument.
        if (ShouldFail("Present")) {
            return D3DERR_DEVICELOST;
        }
        // Only whole-buffer presentation is supported.
        if (pSourceRect != nullptr || pDestRect != nullptr || pDirtyRegion != nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // An override window replaces the device's own for this one call; the stored window stays
        // as it was.
        const HWND target = hDestWindowOverride != nullptr ? hDestWindowOverride : window;
        const std::optional<user32::WindowFacts> facts = user32::FindWindowFacts(target);
        // The target is looked up again on each call, so a window that can no longer be found is
        // refused here instead of reaching the driver.
        if (!facts || !facts->topLevel || !facts->nativeWindow) {
            return D3DERR_INVALIDCALL;
        }
        Surface& buffer = *backBuffer;
        // While the buffer is locked the program may still be writing pixels, so presenting has to
        // wait for UnlockRect.
        if (buffer.Locked()) {
            return D3DERR_INVALIDCALL;
        }
        // Rows lie Pitch() bytes apart, which is more than the pixels need: a width of 640 gives
        // 640 * 4 + 64 = 2624 bytes. The driver therefore needs the pitch as well as the width.
        Driver().Present(target, buffer.Row(0), buffer.Pitch(), static_cast<int>(buffer.Width()),
                         static_cast<int>(buffer.Height()));
        return D3D_OK;
    });
}

HRESULT STDMETHODCALLTYPE Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                                IDirect3DSurface9** ppBackBuffer)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3DDevice9::GetBackBuffer");
        entry.Number("swapChain", iSwapChain)
            .Number("backBuffer", iBackBuffer)
            .Symbol("type", Type == D3DBACKBUFFER_TYPE_MONO ? "D3DBACKBUFFER_TYPE_MONO" : "other")
            .Record();
        if (ppBackBuffer == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *ppBackBuffer = nullptr;
        if (ShouldFail("GetBackBuffer")) {
            return D3DERR_INVALIDCALL;
        }
        if (iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) {
            return D3DERR_INVALIDCALL;
        }
        // The caller owns this reference and must release it. The first one also makes the buffer
        // hold the device, so the device outlives the program's last Release on it for as long as
        // the buffer is held.
        backBuffer->AddRef();
        *ppBackBuffer = backBuffer.get();
        return D3D_OK;
    });
}

HRESULT STDMETHODCALLTYPE Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                        DWORD Stencil)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3DDevice9::Clear");
        entry.Number("count", Count)
            .Handle("rects", pRects)
            .Hex("flags", Flags)
            .Hex("colour", Color)
            .Real("z", Z)
            .Number("stencil", Stencil)
            .Record();
        // All the checks come before the first fill, so a refused clear leaves the pixels
        // unchanged.
        if (ShouldFail("Clear")) {
            return D3DERR_INVALIDCALL;
        }
        if (Count != 0 && pRects == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // A bit outside the three known flags fails the whole call, even when the other flags are
        // valid.
        if (Flags & ~static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
            return D3DERR_INVALIDCALL;
        }
        if ((Flags & D3DCLEAR_ZBUFFER) && !hasDepth) {
            return D3DERR_INVALIDCALL;
        }
        // Depth alone is not enough for a stencil clear. With D3DFMT_D16 hasDepth is true and
        // hasStencil false, so a depth clear passes and a stencil clear is refused.
        if ((Flags & D3DCLEAR_STENCIL) && !hasStencil) {
            return D3DERR_INVALIDCALL;
        }
        Surface& target = *backBuffer;
        if (target.Locked()) {
            return D3DERR_INVALIDCALL;
        }
        // The depth buffer is never read by anything here, so clearing it has nothing to change.
        if (Flags & D3DCLEAR_TARGET) {
            // The right and bottom edges are exclusive, so width and height serve as x2 and y2
            // directly.
            const D3DRECT whole{0, 0, static_cast<LONG>(target.Width()), static_cast<LONG>(target.Height())};
            if (Count == 0) {
                target.Fill(whole, Color);
            } else {
                for (DWORD i = 0; i < Count; ++i) {
                    // Fill clips to the buffer, so a rectangle partly or wholly outside is not an
                    // error. In a 640 by 480 buffer, x 600 to 700 and y -10 to 20 paints columns
                    // 600 to 639 of rows 0 to 19.
                    target.Fill(pRects[i], Color);
                }
            }
        }
        return D3D_OK;
    });
}

}  // namespace portable::d3d9
