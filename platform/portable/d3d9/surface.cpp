// The back buffer: 32-bit pixels in memory, lockable when the device was asked for it.

#include <algorithm>
#include <cstring>

#include "platform/portable/d3d9/d3d9_private.h"
#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/program_calls.h"

const IID IID_IDirect3DSurface9 = {0x0cfbaf3a, 0x9ff6, 0x429a, {0x99, 0xb3, 0xa2, 0x79, 0x6a, 0xf8, 0xb8, 0x9b}};

namespace portable::d3d9 {

namespace {

constexpr int pitchPadding = 64;  // so that a caller who ignores the pitch draws wrongly

}  // namespace

Surface::Surface(Device& device, UINT surfaceWidth, UINT surfaceHeight, D3DFORMAT surfaceFormat, bool surfaceLockable)
    : ComObject("IDirect3DSurface9", IID_IDirect3DSurface9, Lifetime::Owned, &device),
      width(surfaceWidth),
      height(surfaceHeight),
      format(surfaceFormat),
      lockable(surfaceLockable),
      pitch(static_cast<int>(surfaceWidth) * 4 + pitchPadding),
      bytes(std::make_unique<std::byte[]>(static_cast<std::size_t>(pitch) * surfaceHeight))
{
}

HRESULT STDMETHODCALLTYPE Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3DSurface9::GetDesc");
        entry.Record();
        if (pDesc == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *pDesc = D3DSURFACE_DESC{
            format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width, height};
        return D3D_OK;
    });
}

HRESULT STDMETHODCALLTYPE Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3DSurface9::LockRect");
        entry.Rect("rect", pRect).Hex("flags", Flags).Record();
        if (pLockedRect == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        pLockedRect->Pitch = 0;
        pLockedRect->pBits = nullptr;
        if (ShouldFail("LockRect")) {
            return D3DERR_INVALIDCALL;
        }
        if (locked || !lockable) {
            return D3DERR_INVALIDCALL;
        }
        std::size_t offset = 0;
        if (pRect != nullptr) {
            if (pRect->left < 0 || pRect->top < 0 || pRect->left >= pRect->right || pRect->top >= pRect->bottom ||
                static_cast<UINT>(pRect->right) > width || static_cast<UINT>(pRect->bottom) > height) {
                return D3DERR_INVALIDCALL;
            }
            offset = static_cast<std::size_t>(pRect->top) * static_cast<std::size_t>(pitch) +
                     static_cast<std::size_t>(pRect->left) * 4;
        }
        locked = true;
        pLockedRect->Pitch = pitch;
        pLockedRect->pBits = bytes.get() + offset;
        return D3D_OK;
    });
}

HRESULT STDMETHODCALLTYPE Surface::UnlockRect()
{
    // An unlock that reports failure still ends the access, and so does one that could not
    // even be made: a surface left locked for good would fail every later lock, clear and
    // present, which no real device does.
    const bool wasLocked = locked;
    const HRESULT result = Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        ProgramCall entry("IDirect3DSurface9::UnlockRect");
        entry.Record();
        const bool fails = ShouldFail("UnlockRect");
        locked = false;
        if (fails) {
            return D3DERR_INVALIDCALL;
        }
        return wasLocked ? D3D_OK : D3DERR_INVALIDCALL;
    });
    locked = false;
    return result;
}

void Surface::Fill(const D3DRECT& area, D3DCOLOR colour)
{
    const LONG x1 = std::max<LONG>(area.x1, 0), y1 = std::max<LONG>(area.y1, 0);
    const LONG x2 = std::min<LONG>(area.x2, static_cast<LONG>(width));
    const LONG y2 = std::min<LONG>(area.y2, static_cast<LONG>(height));
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    // Clear runs every frame: fill one row, then copy it, which the C library does with
    // the widest moves the processor has.
    std::uint32_t* first = Row(static_cast<UINT>(y1)) + x1;
    std::fill(first, first + (x2 - x1), colour);
    const std::size_t rowBytes = static_cast<std::size_t>(x2 - x1) * sizeof(std::uint32_t);
    for (LONG y = y1 + 1; y < y2; ++y) {
        std::memcpy(Row(static_cast<UINT>(y)) + x1, first, rowBytes);
    }
}

std::uint32_t* Surface::Row(UINT y)
{
    return reinterpret_cast<std::uint32_t*>(bytes.get() +
                                            static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch));
}

}  // namespace portable::d3d9
