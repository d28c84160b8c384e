#pragma once
// The layer's Direct3D 9 and D3DX objects.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/portable/drivers/display_driver.h"
#include "platform/services.h"

namespace portable {

void Report(const char* object, ObjectEvent event, ULONG references);

class Device;
class Direct3D;

class Surface final : public IDirect3DSurface9 {
public:
    Surface(Device& device, UINT width, UINT height, D3DFORMAT format, bool lockable);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    ULONG Grab();
    bool Locked() const { return locked_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    int Pitch() const { return pitch_; }
    std::uint32_t* Row(UINT y);
    void Fill(const D3DRECT& area, D3DCOLOR colour);

private:
    Device& device_;
    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    bool lockable_;
    int pitch_;
    std::unique_ptr<std::byte[]> bytes_;
    bool locked_ = false;
    ULONG references_ = 0;  // the program's; the device owns the surface
};

class Device final : public IDirect3DDevice9 {
public:
    Device(Direct3D& direct3D, HWND window, const D3DPRESENT_PARAMETERS& parameters);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                      const RGNDATA* pDirtyRegion) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                            IDirect3DSurface9** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                    DWORD Stencil) override;

    // References held by other objects (the back buffer, fonts): counted, not reported.
    ULONG Grab();
    void Drop();

private:
    Direct3D& direct3D_;
    HWND window_;
    bool hasDepth_;
    bool hasStencil_;
    std::unique_ptr<Surface> backBuffer_;
    ULONG references_ = 1;
};

class Direct3D final : public IDirect3D9 {
public:
    Direct3D();
    ~Direct3D();
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                           D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           IDirect3DDevice9** ppReturnedDeviceInterface) override;

    ULONG Grab();
    void Drop();

private:
    ULONG references_ = 1;
};

}  // namespace portable
