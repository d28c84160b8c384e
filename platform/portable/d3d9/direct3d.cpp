// Direct3D 9 in memory: one device per window with a single lockable 32-bit back buffer,
// presented through the driver.
//
// References follow Direct3D's own rules: a device holds a reference on the Direct3D object
// that made it, the back buffer on its device while the program holds the back buffer, and
// an object is destroyed when its count reaches 0.

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/portable/d3d9/d3d9_private.h"
#include "platform/portable/layer.h"

namespace portable {

namespace {

// Implements the Direct3D object, its device and the device's back buffer over plain memory.
// Direct3DCreate9 makes the object, CreateDevice checks and completes the parameters and makes a
// device, and the device makes its one surface, which Clear fills and Present hands to the driver.
// AddRef and Release are the program's calls, recorded and reported, while Grab and Drop change a
// count without recording a call and are how the objects hold one another. Those holds run from
// surface to device to Direct3D object, so one last Release can destroy all three. Clear, Present
// and a second LockRect are refused while the surface is locked.
constexpr int kPitchPadding = 64;  // so that a caller who ignores the pitch draws wrongly

bool IsBackBufferFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

bool IsDepthFormat(D3DFORMAT format) { return format == D3DFMT_D16 || format == D3DFMT_D24S8; }

// The default and immediate values lie outside the run from one to 8, so each needs a test of its
// own.
bool IsPresentationInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_IMMEDIATE ||
           (interval >= D3DPRESENT_INTERVAL_ONE && interval <= 8);
}

// Shared by the three QueryInterface methods. An object answers only to IUnknown and to its own
// interface; for any other the caller gets E_NOINTERFACE and a null pointer.
template <typename Interface>
HRESULT AnswerQuery(Interface* self, REFIID wanted, const IID& own, void** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!(wanted == IID_IUnknown) && !(wanted == own)) return E_NOINTERFACE;
    // This goes through the public AddRef, so a successful query also shows up as a recorded and
    // reported AddRef. The caller owes one Release for it.
    self->AddRef();
    *out = self;
    return S_OK;
}

}  // namespace

void Report(const char* object, ObjectEvent event, ULONG references)
{
    Driver().ObjectLifetime(object, event, references);
}

// ---- Surface

Surface::Surface(Device& device, UINT width, UINT height, D3DFORMAT format, bool lockable)
    : device_(device),
      width_(width),
      height_(height),
      format_(format),
      lockable_(lockable),
      pitch_(static_cast<int>(width) * 4 + kPitchPadding),
      bytes_(std::make_unique<std::byte[]>(static_cast<std::size_t>(pitch_) * height))
{
    // The count is 0 because the device owns the surface by pointer; the program holds no
    // reference until GetBackBuffer gives it one.
    Report("IDirect3DSurface9", ObjectEvent::Created, 0);
}

Surface::~Surface() { Report("IDirect3DSurface9", ObjectEvent::Destroyed, 0); }

HRESULT STDMETHODCALLTYPE Surface::QueryInterface(REFIID riid, void** ppvObject)
{
    ProgramCall entry("IDirect3DSurface9::QueryInterface");
    entry.Record();
    return AnswerQuery(this, riid, IID_IDirect3DSurface9, ppvObject);
}

// Only the step from 0 to 1 takes a reference on the device. With the device at 1, the first call
// brings it to 2, and a second call on the surface leaves it at 2.
ULONG Surface::Grab()
{
    if (references_++ == 0) device_.Grab();
    return references_;
}

ULONG STDMETHODCALLTYPE Surface::AddRef()
{
    ProgramCall entry("IDirect3DSurface9::AddRef");
    entry.Record();
    const ULONG count = Grab();
    Report("IDirect3DSurface9", ObjectEvent::AddRef, count);
    return count;
}

ULONG STDMETHODCALLTYPE Surface::Release()
{
    ProgramCall entry("IDirect3DSurface9::Release");
    entry.Record();
    // The count is unsigned, so going below 0 would wrap to a huge value and the device would
    // never be dropped.
    if (references_ == 0) Fatal("IDirect3DSurface9::Release on a surface the program holds no reference to");
    // The count is kept in a local because the surface may be gone by the return. If the program
    // has already released the device, the surface's hold is the last one: dropping it deletes the
    // device, whose destructor deletes this surface.
    const ULONG count = --references_;
    Report("IDirect3DSurface9", ObjectEvent::Release, count);
    // The device owns the surface; this may destroy the device and the surface with it.
    if (count == 0) device_.Drop();
    return count;
}

HRESULT STDMETHODCALLTYPE Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    ProgramCall entry("IDirect3DSurface9::GetDesc");
    entry.Record();
    if (pDesc == nullptr) return D3DERR_INVALIDCALL;
    *pDesc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE,
                             0, width_, height_};
    return D3D_OK;
}

// Flags are recorded but change nothing. The lock covers the whole surface even when a rectangle
// is given, so two separate rectangles cannot be locked at once.
HRESULT STDMETHODCALLTYPE Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    ProgramCall entry("IDirect3DSurface9::LockRect");
    entry.Rect("rect", pRect).Hex("flags", Flags).Record();
    if (pLockedRect == nullptr) return D3DERR_INVALIDCALL;
    // Cleared before the checks that follow, so a refused lock leaves no usable pointer behind.
    pLockedRect->Pitch = 0;
    pLockedRect->pBits = nullptr;
    if (ShouldFail("LockRect")) return D3DERR_INVALIDCALL;
    if (locked_ || !lockable_) return D3DERR_INVALIDCALL;
    std::size_t offset = 0;
    if (pRect != nullptr) {
        // Right and bottom are exclusive, so they may equal the width and height. The sign and
        // order tests come first: once they pass, right and bottom are positive and the casts to
        // unsigned cannot wrap. An empty rectangle is refused.
        if (pRect->left < 0 || pRect->top < 0 || pRect->left >= pRect->right || pRect->top >= pRect->bottom ||
            static_cast<UINT>(pRect->right) > width_ || static_cast<UINT>(pRect->bottom) > height_)
            return D3DERR_INVALIDCALL;
        // For a buffer 640 wide the pitch is 640 * 4 + 64 = 2624 bytes, so a rectangle at left 10,
        // top 2 starts at 2 * 2624 + 10 * 4 = 5288. The caller still steps by the full pitch from
        // row to row.
        offset = static_cast<std::size_t>(pRect->top) * static_cast<std::size_t>(pitch_) +
                 static_cast<std::size_t>(pRect->left) * 4;
    }
    locked_ = true;
    pLockedRect->Pitch = pitch_;
    pLockedRect->pBits = bytes_.get() + offset;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Surface::UnlockRect()
{
    ProgramCall entry("IDirect3DSurface9::UnlockRect");
    entry.Record();
    // An unlock that reports failure still ends the access: a surface left locked for good
    // would fail every later lock, clear and present, which no real device does.
    const bool fails = ShouldFail("UnlockRect");
    // Read before the flag is cleared, so that an unlock without a lock can be told apart and
    // refused.
    const bool wasLocked = locked_;
    locked_ = false;
    if (fails) return D3DERR_INVALIDCALL;
    return wasLocked ? D3D_OK : D3DERR_INVALIDCALL;
}

// Fills the part of the area that lies inside the buffer. For a 640 by 480 buffer, the area from
// (-10, 470) to (50, 500) becomes (0, 470) to (50, 480): one row of 50 pixels is filled and its
// 200 bytes are copied to the nine rows below.
void Surface::Fill(const D3DRECT& area, D3DCOLOR colour)
{
    const LONG x1 = std::max<LONG>(area.x1, 0), y1 = std::max<LONG>(area.y1, 0);
    const LONG x2 = std::min<LONG>(area.x2, static_cast<LONG>(width_));
    const LONG y2 = std::min<LONG>(area.y2, static_cast<LONG>(height_));
    // An area that is empty, reversed or wholly outside ends here. Without this the width below
    // could be negative and turn into a huge byte count.
    if (x2 <= x1 || y2 <= y1) return;
    // Clear runs every frame: fill one row, then copy it, which the C library does with
    // the widest moves the processor has.
    std::uint32_t* first = Row(static_cast<UINT>(y1)) + x1;
    std::fill(first, first + (x2 - x1), colour);
    const std::size_t rowBytes = static_cast<std::size_t>(x2 - x1) * sizeof(std::uint32_t);
    // Rows are reached through Row because the padding separates them; one copy over the whole
    // block would write into the padding and misplace the pixels.
    for (LONG y = y1 + 1; y < y2; ++y) {
        std::memcpy(Row(static_cast<UINT>(y)) + x1, first, rowBytes);
    }
}

// The row number is not checked, so callers must keep it below the height. The pitch is a multiple
// of 4, which keeps each row aligned for 32-bit access.
std::uint32_t* Surface::Row(UINT y)
{
    return reinterpret_cast<std::uint32_t*>(bytes_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_));
}

// ---- Device

Device::Device(Direct3D& direct3D, HWND window, const D3DPRESENT_PARAMETERS& parameters)
    : direct3D_(direct3D),
      window_(window),
      hasDepth_(parameters.EnableAutoDepthStencil != FALSE),
      hasStencil_(parameters.EnableAutoDepthStencil != FALSE && parameters.AutoDepthStencilFormat == D3DFMT_D24S8)
{
    // Held until the destructor drops it, so the Direct3D object outlives the device even if the
    // program releases it first.
    direct3D.Grab();
    Report("IDirect3DDevice9", ObjectEvent::Created, 1);
    // Made in the body rather than in the initialiser list, so that the device's creation is
    // reported before the surface's.
    backBuffer_ = std::make_unique<Surface>(*this, parameters.BackBufferWidth, parameters.BackBufferHeight,
                                            parameters.BackBufferFormat,
                                            (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
}

Device::~Device()
{
    // Destroyed by hand, since members otherwise go only after the body has run, and the surface's
    // end would then be reported after the device's.
    backBuffer_.reset();
    Report("IDirect3DDevice9", ObjectEvent::Destroyed, 0);
    direct3D_.Drop();  // last: it may destroy the Direct3D object
}

HRESULT STDMETHODCALLTYPE Device::QueryInterface(REFIID riid, void** ppvObject)
{
    ProgramCall entry("IDirect3DDevice9::QueryInterface");
    entry.Record();
    return AnswerQuery(this, riid, IID_IDirect3DDevice9, ppvObject);
}

ULONG Device::Grab() { return ++references_; }

// May delete the device, so a caller must not touch any member afterwards.
void Device::Drop()
{
    if (references_ == 0) Fatal("IDirect3DDevice9 reference count below zero");
    if (--references_ == 0) delete this;
}

ULONG STDMETHODCALLTYPE Device::AddRef()
{
    ProgramCall entry("IDirect3DDevice9::AddRef");
    entry.Record();
    const ULONG count = Grab();
    Report("IDirect3DDevice9", ObjectEvent::AddRef, count);
    return count;
}

ULONG STDMETHODCALLTYPE Device::Release()
{
    ProgramCall entry("IDirect3DDevice9::Release");
    entry.Record();
    if (references_ == 0) Fatal("IDirect3DDevice9::Release on a device the program holds no reference to");
    // Worked out ahead of Drop, which may delete the device. Reporting first also keeps the order
    // of events: at a count of 1, Release is reported with 0 and then Destroyed follows.
    const ULONG count = references_ - 1;
    Report("IDirect3DDevice9", ObjectEvent::Release, count);
    Drop();
    return count;
}

HRESULT STDMETHODCALLTYPE Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                          const RGNDATA* pDirtyRegion)
{
    ProgramCall entry("IDirect3DDevice9::Present");
    entry.Rect("source", pSourceRect)
        .Rect("destination", pDestRect)
        .Window("window", hDestWindowOverride)
        .Handle("dirtyRegion", pDirtyRegion)
        .Record();
    if (ShouldFail("Present")) return D3DERR_DEVICELOST;
    // Only whole-buffer presentation is supported.
    if (pSourceRect != nullptr || pDestRect != nullptr || pDirtyRegion != nullptr) return D3DERR_INVALIDCALL;
    // An override window replaces the device's own for this call only.
    const HWND target = hDestWindowOverride != nullptr ? hDestWindowOverride : window_;
    Window* w = Lookup(target);
    // The window is looked up at each call, and one that is unknown, not top level or without a
    // native counterpart is refused.
    if (w == nullptr || !w->IsTopLevel() || !w->nativeCreated) return D3DERR_INVALIDCALL;
    Surface& buffer = *backBuffer_;
    if (buffer.Locked()) return D3DERR_INVALIDCALL;
    // The pitch goes along with the size because rows are further apart than the width suggests.
    Driver().Present(target, buffer.Row(0), buffer.Pitch(), static_cast<int>(buffer.Width()),
                     static_cast<int>(buffer.Height()));
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                                IDirect3DSurface9** ppBackBuffer)
{
    ProgramCall entry("IDirect3DDevice9::GetBackBuffer");
    entry.Number("swapChain", iSwapChain)
        .Number("backBuffer", iBackBuffer)
        .Symbol("type", Type == D3DBACKBUFFER_TYPE_MONO ? "D3DBACKBUFFER_TYPE_MONO" : "other")
        .Record();
    if (ppBackBuffer == nullptr) return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    if (ShouldFail("GetBackBuffer")) return D3DERR_INVALIDCALL;
    if (iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own. If it is the first on the surface it also keeps the
    // device alive until it is released.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_.get();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                        DWORD Stencil)
{
    ProgramCall entry("IDirect3DDevice9::Clear");
    entry.Number("count", Count)
        .Handle("rects", pRects)
        .Hex("flags", Flags)
        .Hex("colour", Color)
        .Real("z", Z)
        .Number("stencil", Stencil)
        .Record();
    if (ShouldFail("Clear")) return D3DERR_INVALIDCALL;
    if (Count != 0 && pRects == nullptr) return D3DERR_INVALIDCALL;
    if (Flags & ~static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
    // Depth and stencil exist only as these two flags; they decide whether a clear is valid, not
    // what it does.
    if ((Flags & D3DCLEAR_ZBUFFER) && !hasDepth_) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && !hasStencil_) return D3DERR_INVALIDCALL;
    Surface& target = *backBuffer_;
    if (target.Locked()) return D3DERR_INVALIDCALL;
    // The depth buffer is never read by anything here, so clearing it has nothing to change.
    if (Flags & D3DCLEAR_TARGET) {
        const D3DRECT whole{0, 0, static_cast<LONG>(target.Width()), static_cast<LONG>(target.Height())};
        // No rectangles means the whole buffer, whatever pRects holds.
        if (Count == 0) {
            target.Fill(whole, Color);
        } else {
            for (DWORD i = 0; i < Count; ++i) target.Fill(pRects[i], Color);
        }
    }
    return D3D_OK;
}

// ---- Direct3D

Direct3D::Direct3D() { Report("IDirect3D9", ObjectEvent::Created, 1); }

Direct3D::~Direct3D() { Report("IDirect3D9", ObjectEvent::Destroyed, 0); }

HRESULT STDMETHODCALLTYPE Direct3D::QueryInterface(REFIID riid, void** ppvObject)
{
    ProgramCall entry("IDirect3D9::QueryInterface");
    entry.Record();
    return AnswerQuery(this, riid, IID_IDirect3D9, ppvObject);
}

ULONG Direct3D::Grab() { return ++references_; }

// Called by Release and by a device's destructor; whichever brings the count to 0 deletes the
// object.
void Direct3D::Drop()
{
    if (references_ == 0) Fatal("IDirect3D9 reference count below zero");
    if (--references_ == 0) delete this;
}

ULONG STDMETHODCALLTYPE Direct3D::AddRef()
{
    ProgramCall entry("IDirect3D9::AddRef");
    entry.Record();
    const ULONG count = Grab();
    Report("IDirect3D9", ObjectEvent::AddRef, count);
    return count;
}

ULONG STDMETHODCALLTYPE Direct3D::Release()
{
    ProgramCall entry("IDirect3D9::Release");
    entry.Record();
    if (references_ == 0) Fatal("IDirect3D9::Release on an object the program holds no reference to");
    // As with the device, the result is computed and reported before Drop can delete the object.
    const ULONG count = references_ - 1;
    Report("IDirect3D9", ObjectEvent::Release, count);
    Drop();
    return count;
}

// Checks run before anything is written back, so a refused call leaves the caller's parameters
// unchanged. The order matters where several faults meet, since the first one found decides the
// error code.
HRESULT STDMETHODCALLTYPE Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                                 DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                 IDirect3DDevice9** ppReturnedDeviceInterface)
{
    ProgramCall entry("IDirect3D9::CreateDevice");
    entry.Number("adapter", Adapter)
        .Symbol("type", DeviceType == D3DDEVTYPE_HAL ? "D3DDEVTYPE_HAL"
                        : DeviceType == D3DDEVTYPE_REF ? "D3DDEVTYPE_REF"
                                                       : "other")
        .Window("focus", hFocusWindow)
        .Hex("behaviour", BehaviorFlags)
        .PresentParameters(pPresentationParameters)
        .Record();
    if (ppReturnedDeviceInterface == nullptr) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (ShouldFail("CreateDevice")) return D3DERR_NOTAVAILABLE;
    D3DPRESENT_PARAMETERS* pp = pPresentationParameters;
    if (pp == nullptr || Adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_INVALIDCALL;
    // Exactly one of the three modes must be set. None leaves 0 and two together leave a combined
    // value, and neither equals a single flag. Other behaviour flags are ignored here.
    const DWORD processing = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                              D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    const HWND window = pp->hDeviceWindow != nullptr ? pp->hDeviceWindow : hFocusWindow;
    Window* w = Lookup(window);
    if (w == nullptr) return D3DERR_INVALIDCALL;
    // Full screen needs a top-level focus window even when hDeviceWindow names the window to
    // present in.
    if (!pp->Windowed && (hFocusWindow == nullptr || !Lookup(hFocusWindow) || !Lookup(hFocusWindow)->IsTopLevel()))
        return D3DERR_INVALIDCALL;
    if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    // Separates invalid counts from merely unsupported ones. Two buffers with a copy swap, or four
    // with any swap, are invalid here; two with a discard swap pass and get D3DERR_NOTAVAILABLE
    // further down.
    if (pp->BackBufferCount > 3 || (pp->SwapEffect == D3DSWAPEFFECT_COPY && pp->BackBufferCount > 1))
        return D3DERR_INVALIDCALL;
    if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) {
        // A multisampled back buffer can never be locked.
        if (pp->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) return D3DERR_INVALIDCALL;
        return D3DERR_NOTAVAILABLE;
    }
    if (pp->EnableAutoDepthStencil && !IsDepthFormat(pp->AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    if (!IsPresentationInterval(pp->PresentationInterval)) return D3DERR_INVALIDCALL;
    if (pp->Windowed && pp->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;

    // As on the real platform the parameters come back completed: in a window an unknown
    // format is the display's and a zero size the window's client area.
    D3DFORMAT format = pp->BackBufferFormat;
    if (format == D3DFMT_UNKNOWN) {
        if (!pp->Windowed) return D3DERR_INVALIDCALL;
        format = D3DFMT_X8R8G8B8;
    }
    // This device keeps 32-bit pixels only, like a 32-bit display without format conversion.
    if (!IsBackBufferFormat(format)) return D3DERR_NOTAVAILABLE;
    // Only the one back buffer that a copy swap needs.
    if (pp->BackBufferCount > 1) return D3DERR_NOTAVAILABLE;
    UINT width = pp->BackBufferWidth, height = pp->BackBufferHeight;
    if (pp->Windowed) {
        // The lower bound of 1 keeps a window without any area from giving an empty buffer.
        if (width == 0) width = static_cast<UINT>(std::max(w->width, 1));
        if (height == 0) height = static_cast<UINT>(std::max(w->height, 1));
    } else if (width == 0 || height == 0) {
        return D3DERR_INVALIDCALL;
    }
    // From here on nothing is refused. The device is built from this same structure, so these
    // values must be stored before it is made; a requested count of 0 comes back as 1.
    pp->BackBufferFormat = format;
    pp->BackBufferWidth = width;
    pp->BackBufferHeight = height;
    pp->BackBufferCount = 1;
    pp->hDeviceWindow = window;

    *ppReturnedDeviceInterface = new Device(*this, window, *pp);
    return D3D_OK;
}

}  // namespace portable

using namespace portable;

IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion)
{
    ProgramCall entry("Direct3DCreate9");
    entry.Number("version", SDKVersion).Record();
    if (ShouldFail("Direct3DCreate9")) return nullptr;
    // The version must match exactly. The caller sees only a null pointer, the same answer as for
    // a forced failure.
    if (SDKVersion != D3D_SDK_VERSION) return nullptr;
    // The object starts with one reference, which belongs to the caller.
    return new Direct3D;
}
