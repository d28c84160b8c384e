// The headless driver itself: the script's gates, faults by name, the end of a script,
// kept frames and the line log.

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/platform/platform_test_support.h"
#include "tests/support/sequence_check.h"

using namespace platform_test;
using sequence_check::CallLines;
using sequence_check::ExpectSameLines;

namespace {

// The driver's script, faults and records are reached through free functions and do not belong to
// a test object. CleanSlate runs on both sides, so that a test neither inherits them nor passes
// them on.
class Headless : public ::testing::Test {
protected:
    void SetUp() override { CleanSlate(); }
    void TearDown() override { CleanSlate(); }
};

// Holds a Direct3D device for a window as long as it is in scope, and turns one call into one
// presented frame. It has to go out of scope before its window is destroyed by hand.
struct Presenter {
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;

    explicit Presenter(HWND window)
    {
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        // The format has room for all 32 bits of a clear colour, so the tests can compare a pixel
        // with the full value, alpha included.
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &device);
    }
    ~Presenter()
    {
        device->Release();
        direct3D->Release();
    }
    // One call adds one to the present count. The frame has a single colour, so a test can tell by
    // one pixel, whichever it picks, which frame it is looking at.
    void Frame(D3DCOLOR colour)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
};

// A shown 8 by 8 window "Render" whose second frame presented from now is chosen to be
// kept; `next` is the number the first will have.
struct KeepingTheSecondFrame {
    HWND window;
    long next;
};

KeepingTheSecondFrame RenderWindowKeepingTheSecondFrame()
{
    HWND window = MakeWindow("Render", 8, 8);
    ShowWindow(window, SW_SHOW);
    // Presented frames are numbered by a running count that earlier tests may have moved, so
    // numbers are taken relative to it. If 5 frames have been presented, the first one from now is
    // 6 and the one chosen to be kept is 7.
    const long next = headless::PresentCount() + 1;
    headless::KeepFrame(next + 1);
    return {window, next};
}

}  // namespace

TEST_F(Headless, AfterFramesHoldsTheRestOfTheScript)
{
    HWND window = MakeWindow("Render", 8, 8);
    ShowWindow(window, SW_SHOW);
    Presenter presenter(window);
    headless::Play(headless::KeyDown('A'));
    // The gate stands between the two keys: 'A' can be taken at once, while 'B' stays behind it
    // until two more frames have been presented.
    headless::Play(headless::AfterFrames(2));
    headless::Play(headless::KeyDown('B'));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    // 'B' is already in the script, but the gate hides it, so the queue looks empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    presenter.Frame(0);
    // One frame of two is not enough; the second one below opens the gate.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    presenter.Frame(0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('B'));
    // Lets go of both keys and pumps the events, so that the test does not end with keys held
    // down.
    headless::Play({headless::KeyUp('A'), headless::KeyUp('B')});
    Pump();
}

TEST_F(Headless, EventsForAWindowWaitUntilItIsThere)
{
    // Played before a window with this title exists.
    headless::Play(headless::Close("Later"));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The event is kept, not dropped: it still counts as pending after the message loop has asked
    // for input.
    EXPECT_EQ(headless::PendingEvents(), 1u);
    HWND later = MakeWindow("Later");
    ShowWindow(later, SW_SHOW);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Closing comes as the system command that a click on the close box gives, not directly as
    // WM_CLOSE, which is left to DefWindowProcA to send.
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(msg.hwnd, later);
}

TEST_F(Headless, KeepsTheLastFramePerWindowAndChosenFrames)
{
    const auto [window, next] = RenderWindowKeepingTheSecondFrame();
    {
        // The inner block ends the Presenter, and with it the device, before the window is
        // destroyed.
        Presenter presenter(window);
        presenter.Frame(0xFF000001);
        presenter.Frame(0xFF000002);
        presenter.Frame(0xFF000003);
    }
    DestroyWindow(window);
    const headless::Frame* last = headless::LastFrame("Render");
    ASSERT_NE(last, nullptr);  // kept after the window is gone
    // Three frames were presented, numbered next, next + 1 and next + 2, so the last has next + 2
    // and the chosen second one next + 1.
    EXPECT_EQ(last->number, next + 2);
    EXPECT_EQ(last->At(7, 7), 0xFF000003u);
    ASSERT_EQ(headless::KeptFrames().size(), 1u);
    EXPECT_EQ(headless::KeptFrames()[0].number, next + 1);
    EXPECT_EQ(headless::KeptFrames()[0].At(0, 0), 0xFF000002u);
    // A title that never had a frame gives null rather than an empty frame.
    EXPECT_EQ(headless::LastFrame("Never presented"), nullptr);
}

TEST_F(Headless, WithoutRecordingOnlyTheChosenFramesAreCopied)
{
    const auto [window, next] = RenderWindowKeepingTheSecondFrame();
    Presenter presenter(window);
    presenter.Frame(0xFF000001);
    // Switched off after one frame has been copied, so that there is an older frame that could
    // wrongly be handed out as the last one.
    headless::RecordFrames(false);
    presenter.Frame(0xFF000002);
    presenter.Frame(0xFF000003);
    // No stale frame stands in for the ones not copied.
    EXPECT_EQ(headless::LastFrame("Render"), nullptr);
    // Frames are counted whether they are copied or not: after three the count is next + 2.
    EXPECT_EQ(headless::PresentCount(), next + 2);
    // The chosen frame was presented while recording was off and is copied all the same.
    ASSERT_EQ(headless::KeptFrames().size(), 1u);
    EXPECT_EQ(headless::KeptFrames()[0].number, next + 1);
    EXPECT_EQ(headless::KeptFrames()[0].At(7, 7), 0xFF000002u);
    headless::RecordFrames(true);
    presenter.Frame(0xFF000004);
    const headless::Frame* last = headless::LastFrame("Render");
    ASSERT_NE(last, nullptr);
    // The numbering went on during the pause, so the fourth frame is next + 3 and not the second
    // recorded one.
    EXPECT_EQ(last->number, next + 3);
    EXPECT_EQ(last->At(0, 0), 0xFF000004u);
}

TEST_F(Headless, RecordsBoxesAndDebugLinesInOrder)
{
    HWND window = MakeWindow("Owner");
    ShowWindow(window, SW_SHOW);
    // The box is answered at once with IDOK, so a test does not wait for somebody to press a
    // button. The foreground window is the one just shown, which makes it the owner.
    EXPECT_EQ(MessageBoxA(GetForegroundWindow(), "Couldnt create window!.\n", "Error !", MB_ICONERROR), IDOK);
    OutputDebugStringA("Failed to aquire keyboard.\n");
    EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_OK), IDOK);
    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, window);
    EXPECT_EQ(boxes[0].ownerTitle, "Owner");
    EXPECT_EQ(boxes[0].text, "Couldnt create window!.\n");
    EXPECT_EQ(boxes[0].caption, "Error !");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_EQ(boxes[1].caption, "Error");  // the platform's caption for none
    // Debug lines have a list of their own: the one written between the two boxes does not appear
    // among them, and its newline is kept.
    ASSERT_EQ(headless::DebugLines().size(), 1u);
    EXPECT_EQ(headless::DebugLines()[0], "Failed to aquire keyboard.\n");
}

// Each case makes one call and says whether it failed in the expected way. The loop runs it twice,
// once with the fault set and once without, so a case must answer true and then false, and must
// clean up after itself on both paths.
TEST_F(Headless, FaultsFailTheNamedCallAsThePlatformWould)
{
    HWND window = MakeWindow("Render", 8, 8);
    ShowWindow(window, SW_SHOW);
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice9* device = nullptr;
    // The objects made here are shared by all the cases, so they must exist before the first fault
    // is set.
    ASSERT_EQ(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &pp, &device),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    IDirectInput8* input = nullptr;
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&input), nullptr),
              DI_OK);
    IDirectInputDevice8* mouse = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    mouse->SetDataFormat(&c_dfDIMouse);
    mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);

    struct Case {
        const char* name;
        // One signature serves every case. The lambdas capture nothing, so they convert to this
        // plain function pointer, and a trailing auto pack takes the arguments that a case does
        // not use.
        bool (*fails)(HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8*, IDirectInputDevice8*);
    };
    // A name is the call alone or the call with a suffix for a window class or a device, so that a
    // fault can be aimed at, say, the keyboard's creation and leave the mouse's alone.
    static const Case cases[] = {
        {"GetModuleHandleA", [](auto...) { return GetModuleHandleA(nullptr) == nullptr; }},
        {"LoadIconA", [](auto...) { return LoadIconA(nullptr, IDI_APPLICATION) == nullptr; }},
        {"LoadCursorA", [](auto...) { return LoadCursorA(nullptr, IDC_ARROW) == nullptr; }},
        {"GetStockObject", [](auto...) { return GetStockObject(BLACK_BRUSH) == nullptr; }},
        {"RegisterClassExA.FaultClass",
         [](auto...) {
             WNDCLASSEXA wc{};
             wc.cbSize = sizeof wc;
             wc.lpfnWndProc = DefWindowProcA;
             wc.lpszClassName = "FaultClass";
             return RegisterClassExA(&wc) == 0;
         }},
        {"CreateWindowExA.Button",
         [](HWND w, auto...) { return MakeChild("Button", "x", w, 5, 0, 0, 10, 10) == nullptr; }},
        {"DestroyWindow",
         [](auto...) {
             HWND doomed = MakeWindow("Doomed");
             // A failed DestroyWindow must leave the window standing. The second call then really
             // destroys it, since the fault is used up; in the run without a fault the window is
             // already gone by then.
             const bool failed = DestroyWindow(doomed) == FALSE && IsWindow(doomed);
             DestroyWindow(doomed);
             return failed;
         }},
        {"MessageBoxA", [](auto...) { return MessageBoxA(nullptr, "t", "c", MB_OK) == 0; }},
        {"GetCursorPos",
         [](auto...) {
             POINT p;
             return GetCursorPos(&p) == FALSE;
         }},
        {"GetMessageA",
         [](auto...) {
             // Gives the run without a fault something to return, where GetMessageA would
             // otherwise wait. When the call fails, the message stays in the queue and Pump
             // removes it.
             PostMessageA(nullptr, WM_USER, 0, 0);
             MSG m;
             const bool failed = GetMessageA(&m, nullptr, 0, 0) == -1;
             Pump();
             return failed;
         }},
        {"WaitMessage",
         [](auto...) {
             // WaitMessage needs a waiting message to return, but never takes it out, so Pump has
             // to remove it in both runs.
             PostMessageA(nullptr, WM_USER, 0, 0);
             const bool failed = WaitMessage() == FALSE;
             Pump();
             return failed;
         }},
        {"Direct3DCreate9",
         [](auto...) {
             IDirect3D9* made = Direct3DCreate9(D3D_SDK_VERSION);
             // Without the fault the object is real and has to be given back before the answer is
             // returned.
             if (made != nullptr) made->Release();
             return made == nullptr;
         }},
        {"CreateDevice",
         [](HWND w, IDirect3D9* d3d, auto...) {
             D3DPRESENT_PARAMETERS p{};
             p.SwapEffect = D3DSWAPEFFECT_COPY;
             p.Windowed = TRUE;
             IDirect3DDevice9* made = nullptr;
             const HRESULT result = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, w,
                                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &made);
             if (made != nullptr) made->Release();
             return FAILED(result) && made == nullptr;
         }},
        {"GetBackBuffer",
         [](HWND, IDirect3D9*, IDirect3DDevice9* d, auto...) {
             // Junk at first, so that the null after the failure must come from the call. On
             // success it is a real reference and is released.
             IDirect3DSurface9* s = reinterpret_cast<IDirect3DSurface9*>(0x1);
             const HRESULT result = d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
             if (s != nullptr) s->Release();
             return FAILED(result) && s == nullptr;
         }},
        {"Clear",
         [](HWND, IDirect3D9*, IDirect3DDevice9* d, auto...) {
             return FAILED(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0));
         }},
        {"Present",
         [](HWND, IDirect3D9*, IDirect3DDevice9* d, auto...) {
             return FAILED(d->Present(nullptr, nullptr, nullptr, nullptr));
         }},
        {"LockRect",
         [](HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9* s, auto...) {
             D3DLOCKED_RECT r;
             const HRESULT result = s->LockRect(&r, nullptr, 0);
             // A successful lock is undone at once, or the shared surface would stay locked for
             // the cases that follow.
             if (SUCCEEDED(result)) s->UnlockRect();
             return FAILED(result) && r.pBits == nullptr;
         }},
        {"D3DXCreateFontA",
         [](HWND, IDirect3D9*, IDirect3DDevice9* d, auto...) {
             ID3DXFont* f = nullptr;
             const HRESULT result = D3DXCreateFontA(d, -12, 0, FW_BOLD, 1, FALSE, 0, 0, 0, 0, "Arial", &f);
             if (f != nullptr) f->Release();
             return FAILED(result) && f == nullptr;
         }},
        {"DirectInput8Create",
         [](auto...) {
             void* made = nullptr;
             const HRESULT result =
                 DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &made, nullptr);
             if (made != nullptr) static_cast<IDirectInput8*>(made)->Release();
             return FAILED(result) && made == nullptr;
         }},
        {"CreateDevice.keyboard",
         [](HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8* i, auto) {
             IDirectInputDevice8* k = nullptr;
             const HRESULT result = i->CreateDevice(GUID_SysKeyboard, &k, nullptr);
             if (k != nullptr) k->Release();
             return FAILED(result) && k == nullptr;
         }},
        {"SetDataFormat.mouse",
         [](HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8*, IDirectInputDevice8* m) {
             // The format and level cases must stand before the ones that acquire the mouse. An
             // acquired device refuses both calls with DIERR_ACQUIRED, so their run without a
             // fault would fail as well.
             return FAILED(m->SetDataFormat(&c_dfDIMouse));
         }},
        {"SetCooperativeLevel.mouse",
         [](HWND w, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8*, IDirectInputDevice8* m) {
             return FAILED(m->SetCooperativeLevel(w, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
         }},
        {"Acquire.mouse",
         [](HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8*, IDirectInputDevice8* m) {
             // Compared with the exact code instead of FAILED, because a program tells by it that
             // another application has the device. The run without a fault leaves the mouse
             // acquired.
             return m->Acquire() == DIERR_OTHERAPPHASPRIO;
         }},
        {"GetDeviceState.mouse",
         [](HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8*, IDirectInputDevice8* m) {
             // Makes sure of an acquired mouse in both runs: after the faulted read it is lost and
             // has to be acquired anew. In the run without a fault the first comparison is already
             // false, so the second read is not made.
             m->Acquire();
             DIMOUSESTATE s;
             // The read fails as a lost device does: it must be acquired again.
             return m->GetDeviceState(sizeof s, &s) == DIERR_INPUTLOST && m->GetDeviceState(sizeof s, &s) ==
                                                                               DIERR_NOTACQUIRED;
         }},
        {"Poll.mouse",
         [](HWND, IDirect3D9*, IDirect3DDevice9*, IDirect3DSurface9*, IDirectInput8*, IDirectInputDevice8* m) {
             // Works like the case above. Without the fault Poll succeeds, the first comparison is
             // false and the second Poll is skipped.
             m->Acquire();
             // A lost device, like a failed read: it must be acquired again.
             return m->Poll() == DIERR_INPUTLOST && m->Poll() == DIERR_NOTACQUIRED;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set right before the call, so that nothing else can use up the fault first.
        headless::FailCall(c.name);
        EXPECT_TRUE(c.fails(window, direct3D, device, surface, input, mouse));
        // One occurrence only: the next call works again.
        EXPECT_FALSE(c.fails(window, direct3D, device, surface, input, mouse));
    }
    // Each object is released before the one that made it: the mouse before the input object, the
    // surface before its device.
    mouse->Release();
    input->Release();
    surface->Release();
    device->Release();
    direct3D->Release();
}

namespace {

// A device with its back buffer and a foreground mouse in a shown window.
struct Rig {
    // The struct has no destructor: the test that fills it releases the references, in the reverse
    // order of their creation.
    HWND window = nullptr;
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirectInput8* input = nullptr;
    IDirectInputDevice8* mouse = nullptr;
};

// Leaves the surface locked when it succeeds, so the caller has to unlock it. That makes it usable
// both as the step before an unlock and as the call under test.
HRESULT LockWhole(Rig& r)
{
    D3DLOCKED_RECT locked;
    return r.surface->LockRect(&locked, nullptr, 0);
}

// The data read is thrown away; what counts is the result code, which tells whether the mouse is
// acquired.
HRESULT ReadMouse(Rig& r)
{
    DIMOUSESTATE state;
    return r.mouse->GetDeviceState(sizeof state, &state);
}

// The surface can be locked, unlocked, cleared and presented again.
bool SurfaceIsFree(Rig& r)
{
    // The order matters: the lock shows that no earlier one is still open, and it must come before
    // the unlock, which fails on a surface that is not locked. The first failing step ends the
    // chain. When it holds, the surface is unlocked and one more frame has been presented.
    return LockWhole(r) == D3D_OK && r.surface->UnlockRect() == D3D_OK &&
           r.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0) == D3D_OK &&
           r.device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
}

// The mouse is not acquired: it cannot be read, its level may change, and it acquires anew.
bool MouseIsUnacquired(Rig& r)
{
    // Acquire comes last because it ends the state being checked; the level can be changed only
    // while the mouse is not acquired. When this holds, the mouse is left acquired.
    return ReadMouse(r) == DIERR_NOTACQUIRED &&
           r.mouse->SetCooperativeLevel(r.window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) == DI_OK &&
           r.mouse->Acquire() == DI_OK;
}

}  // namespace

TEST_F(Headless, AFailedCallLeavesItsObjectAsTheRealOneWouldBe)
{
    Rig rig;
    rig.window = MakeWindow("Render", 8, 8);
    ShowWindow(rig.window, SW_SHOW);
    rig.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(rig.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, rig.window,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &rig.device),
              D3D_OK);
    ASSERT_EQ(rig.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &rig.surface), D3D_OK);
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&rig.input), nullptr),
              DI_OK);
    ASSERT_EQ(rig.input->CreateDevice(GUID_SysMouse, &rig.mouse, nullptr), DI_OK);
    ASSERT_EQ(rig.mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(rig.mouse->SetCooperativeLevel(rig.window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);

    // A case runs in three steps: `before` sets the state, `call` fails with exactly `reported`,
    // and `holds` looks at what the failure left behind. `after` is just the wording of that for
    // the trace.
    struct Case {
        const char* fault;
        HRESULT (*before)(Rig&);  // brings the object into the state the call changes
        HRESULT (*call)(Rig&);
        HRESULT reported;
        const char* after;
        bool (*holds)(Rig&);
    };
    // The reported failure and the new state are separate things. A failed UnlockRect or Unacquire
    // has ended the access all the same, a failed LockRect has locked nothing, and a failed
    // Acquire, Poll or read leaves a mouse that was acquired before without its acquisition.
    static const Case cases[] = {
        {"UnlockRect", LockWhole, [](Rig& r) { return r.surface->UnlockRect(); }, D3DERR_INVALIDCALL,
         "the access ended all the same", SurfaceIsFree},
        {"LockRect", [](Rig&) { return D3D_OK; }, LockWhole, D3DERR_INVALIDCALL, "nothing was locked",
         [](Rig& r) { return r.surface->UnlockRect() == D3DERR_INVALIDCALL && SurfaceIsFree(r); }},
        {"Unacquire.mouse", [](Rig& r) { return r.mouse->Acquire(); }, [](Rig& r) { return r.mouse->Unacquire(); },
         DIERR_GENERIC, "the device was given up all the same", MouseIsUnacquired},
        {"Acquire.mouse", [](Rig& r) { return r.mouse->Acquire(); }, [](Rig& r) { return r.mouse->Acquire(); },
         DIERR_OTHERAPPHASPRIO, "another application has the device", MouseIsUnacquired},
        {"Poll.mouse", [](Rig& r) { return r.mouse->Acquire(); }, [](Rig& r) { return r.mouse->Poll(); },
         DIERR_INPUTLOST, "a lost device is not acquired", MouseIsUnacquired},
        {"GetDeviceState.mouse", [](Rig& r) { return r.mouse->Acquire(); }, ReadMouse, DIERR_INPUTLOST,
         "a lost device is not acquired", MouseIsUnacquired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + ": " + c.after);
        // Must run before the fault is set: the Acquire case prepares itself with the very call
        // that is to fail and would use the fault up.
        ASSERT_TRUE(SUCCEEDED(c.before(rig)));
        headless::FailCall(c.fault);
        EXPECT_EQ(c.call(rig), c.reported);
        EXPECT_TRUE(c.holds(rig));
        // Back to the starting point for the next case, whatever this one left.
        headless::ClearFaults();
        // The results are not looked at, since the surface may be unlocked and the mouse
        // unacquired already. Without this a mouse acquired by MouseIsUnacquired would still be so
        // in the next case.
        rig.surface->UnlockRect();
        rig.mouse->Unacquire();
    }
    rig.mouse->Release();
    rig.input->Release();
    rig.surface->Release();
    rig.device->Release();
    rig.direct3D->Release();
}

TEST_F(Headless, FaultsCountOccurrencesFromNowPerName)
{
    // Made before the faults are set, so its own creation is not among the calls they count.
    HWND parent = MakeWindow("Parent");
    // The two counts run side by side: a combo box adds to its own name and to the plain one. The
    // third creation below is the second combo box and fails by the first fault. It still counts
    // for the plain name, so the button after it is the fourth and fails by the second.
    headless::FailCall("CreateWindowExA.ComboBox", 2);
    headless::FailCall("CreateWindowExA", 4);
    EXPECT_NE(MakeChild("ComboBox", "", parent, 0, 0, 0, 10, 100, CBS_DROPDOWNLIST), nullptr);  // 1st, combo 1st
    EXPECT_NE(MakeChild("Button", "", parent, 1, 0, 0, 10, 10), nullptr);                      // 2nd
    EXPECT_EQ(MakeChild("ComboBox", "", parent, 0, 0, 0, 10, 100, CBS_DROPDOWNLIST), nullptr);  // combo 2nd
    EXPECT_EQ(MakeChild("Button", "", parent, 2, 0, 0, 10, 10), nullptr);                      // 4th
    // Both faults have had their one occurrence, so the fifth creation works.
    EXPECT_NE(MakeChild("Button", "", parent, 3, 0, 0, 10, 10), nullptr);
    // Fails from the first call on without an end, until ClearFaults takes the fault away.
    headless::FailCall("LoadIconA", 1, headless::always);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    headless::ClearFaults();
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    // Refused calls are counted too: the five that failed and the one that worked make at least 6.
    EXPECT_GE(headless::CallCount("LoadIconA"), 6);
}

TEST_F(Headless, MessagesCanBeLoggedAsLines)
{
    // A pipe stands in for the log's destination. Reading starts only after everything has been
    // written, so the log must stay small enough for the pipe's buffer.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    headless::LogTo(fds[1]);
    HWND window = MakeWindow("Logged");
    OutputDebugStringA("line\n");
    DestroyWindow(window);
    // Logging is turned off before the descriptor is closed, so that no later record is written to
    // a closed one.
    headless::LogTo(-1);
    // The write end has to be closed before reading: read returns 0 at the end only when no writer
    // is left, and would otherwise wait.
    close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    // One line per record, in order: the window's creation, the debug line, its destruction.
    std::vector<std::string> lines;
    // Cuts the text at each newline and leaves the newline out. A rest without one would not
    // become a line.
    for (std::size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
        lines.push_back(text.substr(from, to - from));
    std::vector<std::string> logged;
    for (const std::string& line : lines) {
        // A search with rfind from position 0 can match only at the start, so this is a test for
        // the prefix.
        if (line.rfind("message \"Logged\" ", 0) == 0) {
            // Finds the space before the number, steps over it and takes six characters, so "
            // 0x0001" gives "0x0001".
            logged.push_back(line.substr(line.find(" 0x") + 1, 6));  // the message number
        } else if (line.rfind("debug ", 0) == 0) {
            logged.push_back(line);
        }
    }
    ASSERT_GE(logged.size(), 3u) << text;
    // 0x0001 is WM_CREATE and 0x0002 is WM_DESTROY. Other messages to the window may come in
    // between, so the debug line is searched for and not expected at a fixed place.
    EXPECT_EQ(logged.front(), "0x0001") << text;
    EXPECT_EQ(logged.back(), "0x0002") << text;
    // The debug text is logged in quotes with its newline written as a backslash and an n, which
    // is what keeps a record on one line.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "debug \"line\\n\""), logged.end()) << text;
}

using HeadlessDeathTest = Headless;

TEST_F(HeadlessDeathTest, AUsedUpScriptEndsABlockedRun)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // death statement, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        void (*run)();
        // A regular expression searched for in the child's error output, hence the escaped
        // brackets in the texts below.
        const char* message;
    };
    static const Case cases[] = {
        {"GetMessageA with nothing left",
         [] {
             MSG msg;
             GetMessageA(&msg, nullptr, 0, 0);
         },
         "headless: the script is used up after 0 event\\(s\\) while the program waits for input in GetMessageA"},
        {"WaitMessage held by frames",
         [] {
             // No frame is ever presented here, so the gate stays shut and 'A' cannot arrive. The
             // message has to name the two frames still missing.
             headless::Play({headless::AfterFrames(2), headless::KeyDown('A')});
             WaitMessage();
         },
         "the script waits for 2 more presented frame\\(s\\) .* in WaitMessage"},
        {"a window that never comes",
         [] {
             // No window with this title is made, so the event can never be delivered and the wait
             // would have no end.
             headless::Play(headless::Close("Nobody"));
             MSG msg;
             GetMessageA(&msg, nullptr, 0, 0);
         },
         "waits for a visible window titled \"Nobody\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the exit status and the message must match. The wait runs in a child process, so
        // the script played there does not reach this one.
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(headless::scriptExhaustedStatus), c.message);
    }
}

// The program's own calls, with their arguments; what the layer calls of itself on the way
// is not the program's and stays out.
namespace {

LRESULT CALLBACK AskingForTheFocusOnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The result is not used: the call is a mark in the record, which shows that a call made by
    // the procedure is recorded even while it runs inside DefWindowProcA.
    if (message == WM_CLOSE) GetFocus();
    return DefWindowProcA(window, message, wParam, lParam);
}

// A class of its own, whose window the posted messages are aimed at.
LRESULT CALLBACK PostTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(Headless, RecordsTheProgramsCallsButNotTheLayersOwn)
{
    HWND window = MakeWindow("Recorded", 300, 200, AskingForTheFocusOnClose);
    ShowWindow(window, SW_SHOW);
    // It has no title, so the record names it by class and position, as ComboBox@10,40 below.
    HWND combo = MakeChild("ComboBox", "", window, 7, 10, 40, 100, 100, CBS_DROPDOWNLIST);
    // Takes the messages left from creating and showing the window before recording starts, so
    // that they are not among the lines compared.
    Pump();
    headless::RecordCalls(true);
    // The text has quotes and a newline in it, so the expected line also shows how a string
    // argument is escaped.
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a \"b\"\n"));
    headless::Play(headless::Close("Recorded"));
    Pump();
    headless::RecordCalls(false);
    // Made after recording has ended, so it must not appear: the one GetFocus expected is the
    // procedure's own.
    GetFocus();

    // DefWindowProcA sends WM_CLOSE for the close box's system command and destroys the
    // window on WM_CLOSE: that SendMessageA and that DestroyWindow are the layer's, and only
    // the procedure's own calls inside them are recorded.
    const std::vector<std::string> expected = {
        "SendMessageA(window=ComboBox@10,40, message=CB_ADDSTRING, wParam=0, lParam=\"a \\\"b\\\"\\n\")",
        "DispatchMessageA(window=\"Recorded\", message=WM_SYSCOMMAND)",
        "DefWindowProcA(window=\"Recorded\", message=WM_SYSCOMMAND, wParam=0xf060, lParam=0)",
        "GetFocus()",
        "DefWindowProcA(window=\"Recorded\", message=WM_CLOSE, wParam=0x0, lParam=0)",
        "DefWindowProcA(window=\"Recorded\", message=WM_ACTIVATE, wParam=0x0, lParam=0)",
        "DefWindowProcA(window=\"Recorded\", message=WM_ACTIVATEAPP, wParam=0x0, lParam=0)",
        "DefWindowProcA(window=\"Recorded\", message=WM_KILLFOCUS, wParam=0x0, lParam=0)",
        "DefWindowProcA(window=\"Recorded\", message=WM_DESTROY, wParam=0x0, lParam=0)",
    };
    // The two names given here have no line in the expected list. They belong to the message loop,
    // and how often it calls them says nothing about the close box.
    ExpectSameLines(expected, CallLines({"PeekMessageA", "TranslateMessage"}), "a close box with calls recorded");
}

TEST_F(Headless, InputDevicesRecordTheirCallsAndNotTheLayersForegroundChecks)
{
    HWND window = MakeWindow("Input");
    ShowWindow(window, SW_SHOW);
    // Starts after the window is shown, so the list begins with the calls that open the mouse.
    headless::RecordCalls(true);
    void* created = nullptr;
    // GetModuleHandleA is evaluated as an argument, so its line comes before that of
    // DirectInput8Create.
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &created, nullptr), DI_OK);
    auto* input = static_cast<IDirectInput8A*>(created);
    IDirectInputDevice8A* mouse = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    mouse->SetDataFormat(&c_dfDIMouse);
    // The two flags are 2 and 4, recorded together as 0x6.
    mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    mouse->Acquire();
    DIMOUSESTATE state{};
    // The recorded size of 16 is three 4-byte axes and four button bytes.
    mouse->GetDeviceState(sizeof state, &state);
    mouse->Release();
    input->Release();
    const std::vector<std::string> expected = {
        "GetModuleHandleA(name=null)",
        "DirectInput8Create(instance=module, version=0x800, interface=IID_IDirectInput8A, outer=null)",
        "IDirectInput8::CreateDevice(guid=GUID_SysMouse, outer=null)",
        "IDirectInputDevice8.mouse::SetDataFormat(format=c_dfDIMouse)",
        "IDirectInputDevice8.mouse::SetCooperativeLevel(window=\"Input\", flags=0x6)",
        "IDirectInputDevice8.mouse::Acquire()",
        "IDirectInputDevice8.mouse::GetDeviceState(size=16)",
        "IDirectInputDevice8.mouse::Release()",
        "IDirectInput8::Release()",
    };
    // No names are passed to CallLines, so a call made by the layer itself, such as a look at the
    // foreground window during Acquire, would show up as an extra line.
    ExpectSameLines(expected, CallLines(), "a mouse opened, acquired and read");
}

TEST_F(Headless, ThrownBadAllocLeavesTheLayerAsItWas)
{
    HWND parent = MakeWindow("Parent");
    // The count may already include calls from before this test, so the check at the end uses the
    // difference.
    const long before = headless::CallCount("CreateWindowExA.Button");
    // Aimed at the second button from now; the first and third must work normally.
    headless::ThrowBadAlloc("CreateWindowExA.Button", 2);
    headless::RecordMessages(true);
    EXPECT_NE(MakeChild("Button", "one", parent, 1, 0, 0, 10, 10), nullptr);
    // Drops what the first button caused, so that a message found afterwards can only come from
    // the second.
    headless::ClearMessages();
    // Thrown before anything was made: the creation fails, and no procedure saw the window.
    EXPECT_EQ(MakeChild("Button", "two", parent, 2, 0, 0, 10, 10), nullptr);
    EXPECT_TRUE(headless::Messages().empty());
    // The call right after the exception works again, which shows that nothing was left half done.
    HWND three = MakeChild("Button", "three", parent, 3, 0, 0, 10, 10);
    EXPECT_NE(three, nullptr);
    EXPECT_TRUE(IsWindow(three));
    // The creation that threw is counted like the two that worked, which makes 3.
    EXPECT_EQ(headless::CallCount("CreateWindowExA.Button") - before, 3);
}

TEST_F(Headless, PostedMessagesReachTheWindowOrOneOfItsControls)
{
    HWND window = MakeWindow("Target", 300, 200, PostTarget);
    HWND combo = MakeChild("ComboBox", "", window, 0, 10, 10, 100, 100, CBS_DROPDOWNLIST);
    for (const char* item : {"a", "b", "c"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Events aimed at a window wait until it is shown.
    headless::Play(headless::Post("Target", WM_COMMAND, MAKEWPARAM(1, 5), 0));
    // The last argument is the control's id, 0 for the combo box made above. The post before it
    // has none and goes to the window itself. Selecting index 2 means the third item, "c".
    headless::Play(headless::Post("Target", CB_SETCURSEL, 2, 0, 0));
    Pump();
    // The window is not shown yet, so the selection has not been made and the combo box still
    // answers that it has none.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    ShowWindow(window, SW_SHOW);
    // Turned on before the pump that delivers the two posts, or the command would be missing from
    // the record.
    headless::RecordMessages(true);
    Pump();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    bool commandSeen = false;
    // Other messages are recorded as well, so the list is searched for the one with this window,
    // number and wParam. MAKEWPARAM(1, 5) puts 1 in the low word and 5 in the high one, which is
    // 0x50001.
    for (const headless::MessageRecord& record : headless::Messages())
        commandSeen = commandSeen || (record.window == window && record.message == WM_COMMAND &&
                                      record.wParam == MAKEWPARAM(1, 5));
    EXPECT_TRUE(commandSeen);
}
