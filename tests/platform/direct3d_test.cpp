// The in-memory Direct3D 9 device, its back buffer and the D3DX font.

#include <cstring>
#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"

using namespace platform_test;

namespace {

// Baseline for the tests in this file: one lockable 32-bit back buffer, copy swap, D16 depth,
// windowed. The fields depend on each other, so a change here can turn an accepted set into a
// refused one. For example, the lockable flag together with two-sample multisampling, or the copy
// swap with two back buffers, is expected to give D3DERR_INVALIDCALL.
D3DPRESENT_PARAMETERS DemoParameters(HWND window, UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

// Fixture that owns one reference through each of its three pointers. A test that releases one of
// them itself must also set it to null, or TearDown releases it a second time.
class Direct3D : public RenderWindowTest {
protected:
    void SetUp() override
    {
        RenderWindowTest::SetUp();
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3D, nullptr);
    }

    // Runs even when an ASSERT has ended SetUp or the test early, so each pointer may still be
    // null. Children go before their parents, and the base class's teardown comes last.
    void TearDown() override
    {
        if (backBuffer != nullptr) backBuffer->Release();
        if (device != nullptr) device->Release();
        if (direct3D != nullptr) direct3D->Release();
        RenderWindowTest::TearDown();
    }

    // Takes the parameters by non-const reference because CreateDevice writes the completed values
    // back into them. The result is returned unchecked so that a test can also expect a failure.
    HRESULT Create(D3DPRESENT_PARAMETERS& pp)
    {
        return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &pp, &device);
    }

    // Returns void because the ASSERT macros need it. Besides the device it fills backBuffer,
    // whose reference also counts towards the device's own, as the reference test below relies on.
    void CreateDemoDevice()
    {
        D3DPRESENT_PARAMETERS pp = DemoParameters(window, 64, 48);
        ASSERT_EQ(Create(pp), D3D_OK);
        ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        ASSERT_NE(backBuffer, nullptr);
    }

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
};

}  // namespace

TEST_F(Direct3D, PitchIsWiderThanTheRowAndPresentHonoursIt)
{
    CreateDemoDevice();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3D_OK);
    // A row of 64 pixels takes 256 bytes. The pitch has to be strictly larger, so that code
    // stepping by 256 instead of the pitch would put the pixels in the wrong place and fail the
    // checks below.
    EXPECT_GT(locked.Pitch, 64 * 4);
    EXPECT_EQ(locked.Pitch % 4, 0);
    auto* bits = static_cast<unsigned char*>(locked.pBits);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Each pixel encodes its own position: x in the low byte, y in the next, opaque alpha
            // on top. Pixel (5, 47) becomes 0xFF002F05, since 47 is 0x2F.
            const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
            std::memcpy(bits + y * locked.Pitch + x * 4, &colour, 4);
        }
    // The surface must be unlocked first, because Present fails while a lock is held.
    ASSERT_EQ(backBuffer->UnlockRect(), D3D_OK);
    // Compared as a difference, so the test does not depend on the counter starting at zero.
    const long before = headless::PresentCount();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(headless::PresentCount(), before + 1);
    const headless::Frame* frame = headless::LastFrame("Render");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 64);
    ASSERT_EQ(frame->height, 48);
    EXPECT_EQ(frame->At(0, 0), 0xFF000000u);
    EXPECT_EQ(frame->At(63, 0), 0xFF00003Fu);
    // A pitch error grows with every row, so a pixel in the last row shows it most clearly.
    EXPECT_EQ(frame->At(5, 47), 0xFF002F05u);
}

TEST_F(Direct3D, ClearFillsTheTargetAndKeepsTheCopy)
{
    CreateDemoDevice();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF123456, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive. After clipping to 64 by 48, columns 60 to 63 and
    // rows 40 to 47 remain, which is why (59, 47) below still has the first colour.
    const D3DRECT corner{60, 40, 100, 100};  // clipped to the target
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFABCDEF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const headless::Frame* frame = headless::LastFrame("Render");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->At(0, 0), 0xFF123456u);
    EXPECT_EQ(frame->At(59, 47), 0xFF123456u);
    EXPECT_EQ(frame->At(60, 40), 0xFFABCDEFu);
    EXPECT_EQ(frame->At(63, 47), 0xFFABCDEFu);
    // A copy swap keeps the back buffer as it was.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(*static_cast<std::uint32_t*>(locked.pBits), 0xFF123456u);
    backBuffer->UnlockRect();
    // A count of one with no rectangle array is contradictory and is refused. A count of zero with
    // null, as in the first call, means the whole target.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // D16 has none
}

TEST_F(Direct3D, LockRules)
{
    CreateDemoDevice();
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(backBuffer->UnlockRect(), D3DERR_INVALIDCALL);
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3D_OK);
    // Starts with junk values, so a null pBits afterwards proves that the failed lock cleared it.
    D3DLOCKED_RECT again{123, &again};
    EXPECT_EQ(backBuffer->LockRect(&again, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(again.pBits, nullptr);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(backBuffer->UnlockRect(), D3D_OK);
    // The refused second lock did not nest: one unlock was enough, and another has nothing to
    // undo.
    EXPECT_EQ(backBuffer->UnlockRect(), D3DERR_INVALIDCALL);
    const RECT part{2, 3, 10, 10};
    ASSERT_EQ(backBuffer->LockRect(&locked, &part, 0), D3D_OK);
    D3DLOCKED_RECT whole{};
    // The address in locked is kept past the unlock only for comparison and is never read through.
    // The comparison needs both locks to expose the same memory.
    backBuffer->UnlockRect();
    ASSERT_EQ(backBuffer->LockRect(&whole, nullptr, 0), D3D_OK);
    // The partial lock starts at left 2, top 3, so its pointer lies three pitches plus 8 bytes
    // after the start of the surface.
    EXPECT_EQ(static_cast<unsigned char*>(locked.pBits),
              static_cast<unsigned char*>(whole.pBits) + 3 * whole.Pitch + 2 * 4);
    backBuffer->UnlockRect();
}

TEST_F(Direct3D, WithoutTheLockableFlagTheBackBufferCannotBeLocked)
{
    // The flag has to change before the device is created, so CreateDemoDevice cannot be used.
    // Getting the back buffer still succeeds; only locking it fails.
    D3DPRESENT_PARAMETERS pp = DemoParameters(window, 64, 48);
    pp.Flags = 0;
    ASSERT_EQ(Create(pp), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(Direct3D, CreateDeviceCompletesAndChecksThePresentParameters)
{
    // One change to the demo parameters and its expected outcome. The format and width are
    // compared only when creation succeeds.
    struct Case {
        const char* what;
        void (*change)(D3DPRESENT_PARAMETERS&);
        HRESULT result;
        D3DFORMAT format;
        UINT width;
    };
    // Each row starts from fresh demo parameters and leans on the fields it leaves alone. The
    // zero-size row expects 64 by 48 back, so it relies on the test window having that client
    // area.
    static const Case cases[] = {
        {"the demo's parameters", [](D3DPRESENT_PARAMETERS&) {}, D3D_OK, D3DFMT_A8R8G8B8, 64},
        {"an unknown format in a window is the display's",
         [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferFormat = D3DFMT_UNKNOWN; }, D3D_OK, D3DFMT_X8R8G8B8, 64},
        {"zero size in a window is the client area",
         [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferWidth = pp.BackBufferHeight = 0; }, D3D_OK, D3DFMT_A8R8G8B8, 64},
        {"16-bit pixels are not available",
         [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferFormat = D3DFMT_R5G6B5; }, D3DERR_NOTAVAILABLE,
         D3DFMT_R5G6B5, 64},
        {"unknown format full screen",
         [](D3DPRESENT_PARAMETERS& pp) {
             // The same unknown format is accepted in a window, as the earlier row shows; full
             // screen it must be named.
             pp.Windowed = FALSE;
             pp.BackBufferFormat = D3DFMT_UNKNOWN;
         },
         D3DERR_INVALIDCALL, D3DFMT_UNKNOWN, 64},
        {"a lockable multisampled buffer",
         [](D3DPRESENT_PARAMETERS& pp) { pp.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; }, D3DERR_INVALIDCALL,
         D3DFMT_A8R8G8B8, 64},
        {"two back buffers for a copy swap", [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferCount = 2; },
         D3DERR_INVALIDCALL, D3DFMT_A8R8G8B8, 64},
        {"a depth buffer in a colour format",
         [](D3DPRESENT_PARAMETERS& pp) { pp.AutoDepthStencilFormat = D3DFMT_A8R8G8B8; }, D3DERR_INVALIDCALL,
         D3DFMT_A8R8G8B8, 64},
        {"no window", [](D3DPRESENT_PARAMETERS& pp) { pp.hDeviceWindow = reinterpret_cast<HWND>(0x4); },
         D3DERR_INVALIDCALL, D3DFMT_A8R8G8B8, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DPRESENT_PARAMETERS pp = DemoParameters(window, 64, 48);
        c.change(pp);
        // The row with the bogus window handle also gets a null focus window, so CreateDevice
        // cannot fall back on a valid one.
        const HWND focus = pp.hDeviceWindow == window ? window : nullptr;
        // A non-null marker that is never dereferenced: failure has to overwrite it with null,
        // success with a real device.
        IDirect3DDevice9* made = reinterpret_cast<IDirect3DDevice9*>(0x1);
        const HRESULT result = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focus,
                                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &made);
        EXPECT_EQ(result, c.result);
        if (FAILED(result)) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        // Checks the values written back, for example a width of 0 completed to 64. The surface
        // description below must agree with them.
        EXPECT_EQ(pp.BackBufferFormat, c.format);
        EXPECT_EQ(pp.BackBufferWidth, c.width);
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(made->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, 48u);
        // The surface holds a reference to the device, so it must go first for the device's count
        // to reach zero.
        surface->Release();
        EXPECT_EQ(made->Release(), 0u);
    }
    // 31 differs from D3D_SDK_VERSION, and a version mismatch yields null.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(Direct3D, ReferencesAndTheirReleaseOrder)
{
    CreateDemoDevice();
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device, -12, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
              D3D_OK);
    // The device is held by the program, the back buffer and the font; Direct3D by the device.
    EXPECT_EQ(device->AddRef(), 4u);
    EXPECT_EQ(device->Release(), 3u);
    IDirect3DSurface9* second = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &second), D3D_OK);
    EXPECT_EQ(second, backBuffer);
    // The second request returned the same surface with one more reference, so releasing it leaves
    // the fixture's own.
    EXPECT_EQ(second->Release(), 1u);

    // Skips the events logged while the objects were being created.
    const std::size_t start = headless::ObjectEvents().size();
    EXPECT_EQ(font->Release(), 0u);
    EXPECT_EQ(backBuffer->Release(), 0u);
    backBuffer = nullptr;
    // The font and the back buffer have already given up their holds, taking the device from 3 to
    // 1, so this release is the last.
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    EXPECT_EQ(direct3D->Release(), 0u);
    direct3D = nullptr;
    using portable::ObjectEvent;
    struct Row {
        const char* object;
        ObjectEvent event;
        ULONG references;
    };
    // The surface reaches zero references early but is destroyed only once the device is released.
    // Only the program's four Release calls appear; the references that objects drop among
    // themselves add no rows.
    static const Row releaseOrder[] = {
        {"ID3DXFont", ObjectEvent::Release, 0},         {"ID3DXFont", ObjectEvent::Destroyed, 0},
        {"IDirect3DSurface9", ObjectEvent::Release, 0}, {"IDirect3DDevice9", ObjectEvent::Release, 0},
        {"IDirect3DSurface9", ObjectEvent::Destroyed, 0}, {"IDirect3DDevice9", ObjectEvent::Destroyed, 0},
        {"IDirect3D9", ObjectEvent::Release, 0},        {"IDirect3D9", ObjectEvent::Destroyed, 0},
    };
    const auto& events = headless::ObjectEvents();
    // Must stop the test on a mismatch, since the loop indexes both sequences by the same count.
    ASSERT_EQ(events.size() - start, std::size(releaseOrder));
    for (std::size_t i = 0; i < std::size(releaseOrder); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[start + i].object, releaseOrder[i].object);
        EXPECT_EQ(events[start + i].event, releaseOrder[i].event);
        EXPECT_EQ(events[start + i].references, releaseOrder[i].references);
    }
}

TEST_F(Direct3D, FontDescriptionKeepsAtMost31CharactersOfTheFace)
{
    CreateDemoDevice();
    struct Case {
        const char* face;
        const char* kept;
    };
    // The face name field has 32 characters including the terminator, so the long name is cut
    // after "longer", its 31st character. A null face gives an empty name.
    static const Case cases[] = {
        {"Arial", "Arial"},
        {"A face name that is much longer than thirty-one characters", "A face name that is much longer"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        ID3DXFont* font = nullptr;
        ASSERT_EQ(D3DXCreateFontA(device, -12, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, c.face, &font),
                  D3D_OK);
        D3DXFONT_DESCA desc;
        // Fills the structure with non-zero bytes, so a missing terminator or a field left
        // unwritten shows up instead of passing as zero.
        std::memset(&desc, 0x55, sizeof desc);
        ASSERT_EQ(font->GetDescA(&desc), D3D_OK);
        EXPECT_STREQ(desc.FaceName, c.kept);
        EXPECT_EQ(desc.Height, -12);
        EXPECT_EQ(desc.Weight, static_cast<UINT>(FW_BOLD));
        EXPECT_EQ(desc.MipLevels, 1u);
        EXPECT_EQ(desc.CharSet, DEFAULT_CHARSET);
        EXPECT_EQ(font->Release(), 0u);
    }
    // Again a marker that the failed call must replace with null.
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(0x1);
    EXPECT_EQ(D3DXCreateFontA(nullptr, -12, 0, FW_BOLD, 1, FALSE, 0, 0, 0, 0, "Arial", &font), D3DERR_INVALIDCALL);
    EXPECT_EQ(font, nullptr);
}
