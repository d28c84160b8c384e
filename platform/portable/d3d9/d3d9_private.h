#pragma once
// The layer's Direct3D 9 objects.
//
// References follow Direct3D's own rules: a device holds a reference on the Direct3D object
// that made it, the back buffer on its device while the program holds the back buffer, and
// an object is destroyed when its count reaches 0.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/portable/com.h"
#include "platform/services.h"

namespace portable::d3d9 {

class Device;
class Direct3D;

// The device's one back buffer: made and destroyed by the device.
class Surface final : public ComObject<IDirect3DSurface9> {
public:
    Surface(Device& device, UINT surfaceWidth, UINT surfaceHeight, D3DFORMAT surfaceFormat, bool surfaceLockable);

    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    bool Locked() const { return locked; }
    UINT Width() const { return width; }
    UINT Height() const { return height; }
    int Pitch() const { return pitch; }
    std::uint32_t* Row(UINT y);
    void Fill(const D3DRECT& area, D3DCOLOR colour);

private:
    UINT width;
    UINT height;
    D3DFORMAT format;
    bool lockable;
    int pitch;
    std::unique_ptr<std::byte[]> bytes;
    bool locked = false;
};

class Device final : public ComObject<IDirect3DDevice9> {
public:
    Device(Direct3D& direct3D, HWND deviceWindow, const D3DPRESENT_PARAMETERS& parameters);

    HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                      const RGNDATA* pDirtyRegion) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface9** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                    DWORD Stencil) override;

private:
    HWND window;
    bool hasDepth;
    bool hasStencil;
    std::unique_ptr<Surface> backBuffer;  // destroyed before the device reports its own end
};

class Direct3D final : public ComObject<IDirect3D9> {
public:
    Direct3D();

    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                           D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           IDirect3DDevice9** ppReturnedDeviceInterface) override;
};

}  // namespace portable::d3d9
