// Misuse of the layer is answered as the platform answers it: a failure code, 0 or FALSE;
// and so is the layer running out of memory inside a call.

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"

using namespace platform_test;

namespace {

// Drives the platform layer with calls that must fail and compares each answer with a fixed one.
// SetUp fills a World with live, destroyed and made-up window handles, a Direct3D device and
// DirectInput devices; both tests hand that World to the rows of a table, where a lambda makes the
// call and returns its result as a long long. The first table makes each call once. The second
// makes it twice, first with an out-of-memory fault armed in the headless driver, then without.
// Rows run in order on one World, so some depend on the state an earlier row leaves.
struct World {
    HWND window = nullptr;      // alive, shown
    HWND spare = nullptr;       // alive, hidden, for a call that destroys it
    HWND destroyed = nullptr;   // was a window
    // A made-up value, not one that MakeWindow returned: it stands for a handle the layer never
    // gave out, while destroyed holds one that was once valid. The rows rely on no window having
    // this value.
    HWND unknown = reinterpret_cast<HWND>(0x7777);
    HWND combo = nullptr;       // two items, first selected
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirectInput8* input = nullptr;
    IDirectInputDevice8* keyboard = nullptr;
    IDirectInputDevice8* mouse = nullptr;
};

// GoogleTest builds a new fixture for each test, so the two tables do not see each other's
// changes. Within one table nothing is reset between rows.
class HostileUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before anything is made, so that windows, queued messages and driver records of an
        // earlier test cannot change the answers here.
        CleanSlate();
        // Made first because the combo box, the Direct3D device and both input devices are tied to
        // it.
        w.window = MakeWindow("Target", 32, 32);
        // Showing the window also activates it, which the DISCL_FOREGROUND devices below need
        // before they can be acquired.
        ShowWindow(w.window, SW_SHOW);
        w.spare = MakeWindow("Spare");
        w.destroyed = MakeWindow("Gone");
        // The handle is kept on purpose after the window is gone; the rows for destroyed windows
        // use it.
        DestroyWindow(w.destroyed);
        w.combo = MakeChild("ComboBox", "", w.window, 0, 0, 0, 20, 100, CBS_DROPDOWNLIST);
        SendMessageA(w.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
        SendMessageA(w.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
        // Starts with a valid selection, so that the row reading CB_ERR after a bad CB_SETCURSEL
        // shows a change and not the initial state.
        SendMessageA(w.combo, CB_SETCURSEL, 0, 0);
        w.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        // The zeroed sizes make a windowed device take its back buffer size from the client area
        // of the window, 32 by 32 here.
        D3DPRESENT_PARAMETERS pp{};
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        // Without this flag Direct3D refuses LockRect on a back buffer, and the lock rows would
        // fail for the wrong reason.
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        w.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, w.window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &w.device);
        // Hands out a counted reference, which TearDown has to release besides the device's own.
        w.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &w.surface);
        DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A,
                           reinterpret_cast<void**>(&w.input), nullptr);
        w.input->CreateDevice(GUID_SysKeyboard, &w.keyboard, nullptr);
        // DirectInput wants the data format and the cooperative level set before Acquire; both are
        // refused on a device that is already acquired.
        w.keyboard->SetDataFormat(&c_dfDIKeyboard);
        w.keyboard->SetCooperativeLevel(w.window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        // Acquired here so that the GetDeviceState rows are answered for their size or pointer and
        // not for a missing acquisition.
        w.keyboard->Acquire();
        w.input->CreateDevice(GUID_SysMouse, &w.mouse, nullptr);
        w.mouse->SetDataFormat(&c_dfDIMouse);
        w.mouse->SetCooperativeLevel(w.window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        w.mouse->Acquire();
    }

    void TearDown() override
    {
        // Gives back the references in the reverse order of SetUp, and only then lets CleanSlate
        // destroy the window that the devices were created on.
        w.mouse->Release();
        w.keyboard->Release();
        w.input->Release();
        w.surface->Release();
        w.device->Release();
        w.direct3D->Release();
        CleanSlate();
    }

    World w;
};

}  // namespace

TEST_F(HostileUse, AnsweredAsThePlatformAnswers)
{
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and reach the fixture only through
        // the World they are given. BOOL, LRESULT and HRESULT all widen to long long, and pointers
        // are compared with nullptr first, so one column holds every kind of answer.
        long long (*call)(World&);
        long long expected;
    };
    static const Case cases[] = {
        {"SendMessageA to a destroyed window", [](World& s) -> long long { return SendMessageA(s.destroyed, WM_USER, 1, 2); }, 0},
        {"SendMessageA to an unknown handle", [](World& s) -> long long { return SendMessageA(s.unknown, WM_CLOSE, 0, 0); }, 0},
        {"PostMessageA to a destroyed window", [](World& s) -> long long { return PostMessageA(s.destroyed, WM_USER, 0, 0); }, FALSE},
        {"DestroyWindow twice", [](World& s) -> long long { return DestroyWindow(s.destroyed); }, FALSE},
        {"ShowWindow of an unknown handle", [](World& s) -> long long { return ShowWindow(s.unknown, SW_SHOW); }, FALSE},
        {"UpdateWindow of a destroyed window", [](World& s) -> long long { return UpdateWindow(s.destroyed); }, FALSE},
        {"SetFocus to a destroyed window", [](World& s) -> long long { return SetFocus(s.destroyed) != nullptr; }, 0},
        {"DefWindowProcA of an unknown handle", [](World& s) -> long long { return DefWindowProcA(s.unknown, WM_CLOSE, 0, 0); }, 0},
        {"GetClientRect of a destroyed window",
         [](World& s) -> long long {
             RECT r;
             return GetClientRect(s.destroyed, &r);
         },
         FALSE},
        {"GetClientRect into nothing", [](World& s) -> long long { return GetClientRect(s.window, nullptr); }, FALSE},
        {"DispatchMessageA of a message for a destroyed window",
         [](World& s) -> long long {
             // WM_CLOSE would make DefWindowProcA destroy a live window, so a message that reached
             // the wrong one would show in the IsWindow check at the end.
             MSG msg{};
             msg.hwnd = s.destroyed;
             msg.message = WM_CLOSE;
             return DispatchMessageA(&msg);
         },
         0},
        {"DispatchMessageA of nothing", [](World&) -> long long { return DispatchMessageA(nullptr); }, 0},
        {"GetMessageA for an unknown window",
         [](World& s) -> long long {
             // The answer has to be -1, not 0: GetMessageA returns 0 for WM_QUIT, and a caller
             // would take that for the end of its loop.
             MSG msg;
             return GetMessageA(&msg, s.unknown, 0, 0);
         },
         -1},
        {"GetMessageA into nothing", [](World&) -> long long { return GetMessageA(nullptr, nullptr, 0, 0); }, -1},
        {"PeekMessageA into nothing", [](World&) -> long long { return PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE); }, FALSE},
        {"CreateWindowExA of an unknown class",
         [](World&) -> long long {
             return CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) != nullptr;
         },
         0},
        {"CreateWindowExA of a child without a parent",
         [](World&) -> long long {
             // WS_CHILD is what makes the missing parent an error; a top-level window may have
             // none.
             return CreateWindowExA(0, "Button", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) != nullptr;
         },
         0},
        {"CreateWindowExA inside a destroyed parent",
         [](World& s) -> long long { return MakeChild("Button", "", s.destroyed, 1, 0, 0, 1, 1) != nullptr; }, 0},
        {"CB_SETCURSEL past the end", [](World& s) -> long long { return SendMessageA(s.combo, CB_SETCURSEL, 5, 0); }, CB_ERR},
        {"... clears the selection", [](World& s) -> long long { return SendMessageA(s.combo, CB_GETCURSEL, 0, 0); }, CB_ERR},
        {"CB_GETLBTEXT past the end",
         [](World& s) -> long long {
             // The items have indexes 0 and 1, so 2 is the first one past the end. This row has to
             // stay ahead of the CB_ADDSTRING row, which adds an item at index 2 and would make
             // the index valid.
             char text[8];
             return SendMessageA(s.combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
         },
         CB_ERR},
        {"CB_ADDSTRING of no text", [](World& s) -> long long { return SendMessageA(s.combo, CB_ADDSTRING, 0, 0); }, 2},
        {"LockRect on a locked surface",
         [](World& s) -> long long {
             D3DLOCKED_RECT first, second;
             // The first lock has to succeed for the second to be the misuse. The single
             // UnlockRect ends the first lock, which leaves the surface unlocked for the next row,
             // where an unlock without a lock is tested.
             s.surface->LockRect(&first, nullptr, 0);
             const HRESULT result = s.surface->LockRect(&second, nullptr, 0);
             s.surface->UnlockRect();
             return result;
         },
         D3DERR_INVALIDCALL},
        {"UnlockRect without a lock", [](World& s) -> long long { return s.surface->UnlockRect(); }, D3DERR_INVALIDCALL},
        {"LockRect into nothing", [](World& s) -> long long { return s.surface->LockRect(nullptr, nullptr, 0); }, D3DERR_INVALIDCALL},
        {"GetBackBuffer of a second chain",
         [](World& s) -> long long {
             // Index 0 is the device's own swap chain; 1 asks for an additional one that was never
             // created.
             IDirect3DSurface9* other = nullptr;
             return s.device->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &other);
         },
         D3DERR_INVALIDCALL},
        {"Present into a destroyed window",
         [](World& s) -> long long { return s.device->Present(nullptr, nullptr, s.destroyed, nullptr); }, D3DERR_INVALIDCALL},
        {"GetDeviceState with the mouse's size on the keyboard",
         [](World& s) -> long long {
             BYTE keys[256];
             // The size passed must equal that of the data format, 256 bytes for c_dfDIKeyboard.
             // The buffer really has 256 bytes, so only the stated size is wrong.
             return s.keyboard->GetDeviceState(sizeof(DIMOUSESTATE), keys);
         },
         DIERR_INVALIDPARAM},
        {"GetDeviceState with a larger size on the mouse",
         [](World& s) -> long long {
             // A buffer with room to spare is refused too: the size has to match DIMOUSESTATE
             // exactly, not merely be large enough.
             BYTE bytes[64];
             return s.mouse->GetDeviceState(sizeof bytes, bytes);
         },
         DIERR_INVALIDPARAM},
        {"GetDeviceState into nothing", [](World& s) -> long long { return s.keyboard->GetDeviceState(256, nullptr); }, DIERR_INVALIDPARAM},
        {"SetCooperativeLevel for a destroyed window",
         [](World& s) -> long long {
             // On an acquired device SetCooperativeLevel fails because of the acquisition, which
             // would hide the answer about the window. The mouse stays unacquired afterwards; no
             // later row of this table uses it.
             s.mouse->Unacquire();
             return s.mouse->SetCooperativeLevel(s.destroyed, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
         },
         E_HANDLE},
        {"MessageBoxA with no text", [](World&) -> long long { return MessageBoxA(nullptr, nullptr, "Caption", MB_OK); }, IDOK},
        {"... shows an empty text", [](World&) -> long long { return !headless::MessageBoxes().back().text.empty(); }, 0},
        {"MessageBoxA owned by a destroyed window",
         [](World& s) -> long long { return MessageBoxA(s.destroyed, "text", "Caption", MB_OK); }, 0},
        {"OutputDebugStringA of nothing",
         [](World&) -> long long {
             // The count is that of the whole test, so the expected 0 also relies on CleanSlate
             // having emptied the record and on no earlier row writing a debug line.
             OutputDebugStringA(nullptr);
             return static_cast<long long>(headless::DebugLines().size());
         },
         0},
        {"GetCursorPos into nothing", [](World&) -> long long { return GetCursorPos(nullptr); }, FALSE},
        {"QueryInterface for another interface",
         [](World& s) -> long long {
             // Starts out non-null so that the clearing can be seen: COM requires a failed
             // QueryInterface to null the output pointer. If it were left as it was, the row would
             // return S_OK and not match E_NOINTERFACE.
             void* other = &s;
             const HRESULT result = s.device->QueryInterface(IID_IDirectInput8A, &other);
             return other == nullptr ? result : S_OK;
         },
         E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT and not ASSERT, so one wrong answer does not keep the later rows from running;
        // the trace above names the row that failed.
        EXPECT_EQ(c.call(w), c.expected);
    }
    // None of the misuse, the WM_CLOSE messages to dead handles included, may have hit the live
    // window.
    EXPECT_TRUE(IsWindow(w.window));
}

// The layer's own work runs out of memory inside a call (the driver throws std::bad_alloc
// where the call first asks whether to fail): the call answers with the failure its API
// documents, and the layer is as it was, so the same call made again works.
TEST_F(HostileUse, OutOfMemoryInsideACallIsItsDocumentedFailure)
{
    struct Case {
        const char* fault;  // the call that runs out of memory, as the driver counts it
        // May call other functions to prepare or tidy up. Only the one named by fault fails, and
        // it must be counted exactly once during the first run.
        long long (*call)(World&);
        long long expected;
        long long again;  // the same call made again
    };
    static const Case cases[] = {
        {"GetModuleHandleA", [](World&) -> long long { return GetModuleHandleA(nullptr) != nullptr; }, 0, 1},
        {"LoadIconA", [](World&) -> long long { return LoadIconA(nullptr, IDI_APPLICATION) != nullptr; }, 0, 1},
        {"LoadCursorA", [](World&) -> long long { return LoadCursorA(nullptr, IDC_ARROW) != nullptr; }, 0, 1},
        {"GetStockObject", [](World&) -> long long { return GetStockObject(BLACK_BRUSH) != nullptr; }, 0, 1},
        {"RegisterClassExA",
         [](World&) -> long long {
             WNDCLASSEXA wc{};
             wc.cbSize = sizeof wc;
             wc.lpfnWndProc = DefWindowProcA;
             // The second run registers the same name. Had the failed attempt left the class
             // behind, that run would be refused as a duplicate and return 0 instead of 1.
             wc.lpszClassName = "OutOfMemory";
             return RegisterClassExA(&wc) != 0;
         },
         0, 1},
        {"CreateWindowExA", [](World&) -> long long { return MakeWindow("Made") != nullptr; }, 0, 1},
        {"DestroyWindow", [](World& s) -> long long { return DestroyWindow(s.spare); }, FALSE, TRUE},
        // The message stays queued for the next read.
        {"GetMessageA",
         [](World& s) -> long long {
             MSG msg;
             // GetMessageA would wait on an empty queue, so a message is posted when none is
             // there. In the second run the peek finds the one that the failed read left and posts
             // no other.
             if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) PostMessageA(s.window, WM_USER, 0, 0);
             return GetMessageA(&msg, nullptr, 0, 0);
         },
         -1, 1},
        {"WaitMessage",
         [](World& s) -> long long {
             // Posted in each run, so that the wait has something new to return for and cannot
             // block the test.
             PostMessageA(s.window, WM_USER, 0, 0);
             return WaitMessage();
         },
         FALSE, TRUE},
        {"MessageBoxA", [](World&) -> long long { return MessageBoxA(nullptr, "text", "Caption", MB_OK); }, 0, IDOK},
        {"GetCursorPos",
         [](World&) -> long long {
             POINT at;
             return GetCursorPos(&at);
         },
         FALSE, TRUE},
        {"Direct3DCreate9",
         [](World&) -> long long {
             IDirect3D9* made = Direct3DCreate9(D3D_SDK_VERSION);
             // The object is released at once; the line after it compares only the pointer's value
             // and does not touch the object.
             if (made != nullptr) made->Release();
             return made != nullptr;
         },
         0, 1},
        {"CreateDevice",
         [](World& s) -> long long {
             D3DPRESENT_PARAMETERS pp{};
             pp.SwapEffect = D3DSWAPEFFECT_COPY;
             pp.Windowed = TRUE;
             IDirect3DDevice9* made = nullptr;
             const HRESULT result = s.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s.window,
                                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &made);
             if (made != nullptr) made->Release();
             // A failed call must not hand out an object as well. S_FALSE equals neither expected
             // code, so that combination shows up as a mismatch; the rows below that return
             // S_FALSE use it the same way.
             return FAILED(result) && made != nullptr ? S_FALSE : result;
         },
         E_OUTOFMEMORY, D3D_OK},
        {"GetBackBuffer",
         [](World& s) -> long long {
             IDirect3DSurface9* buffer = nullptr;
             const HRESULT result = s.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &buffer);
             // The surface comes with a reference of its own, so a successful run has to give it
             // back.
             if (buffer != nullptr) buffer->Release();
             return result;
         },
         E_OUTOFMEMORY, D3D_OK},
        {"Clear",
         [](World& s) -> long long { return s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0); },
         E_OUTOFMEMORY, D3D_OK},
        {"Present", [](World& s) -> long long { return s.device->Present(nullptr, nullptr, nullptr, nullptr); },
         E_OUTOFMEMORY, D3D_OK},
        {"LockRect",
         [](World& s) -> long long {
             D3DLOCKED_RECT locked;
             const HRESULT result = s.surface->LockRect(&locked, nullptr, 0);
             // Only a successful lock is undone. The UnlockRect row after this one needs to find
             // the surface unlocked.
             if (SUCCEEDED(result)) s.surface->UnlockRect();
             return result;
         },
         E_OUTOFMEMORY, D3D_OK},
        // Even so the lock ends: the next lock works.
        {"UnlockRect",
         [](World& s) -> long long {
             D3DLOCKED_RECT locked;
             // In the second run this lock also proves that the failed unlock of the first run
             // ended its lock: a surface still locked would refuse it, and S_FALSE would not match
             // D3D_OK.
             if (FAILED(s.surface->LockRect(&locked, nullptr, 0))) return S_FALSE;
             return s.surface->UnlockRect();
         },
         E_OUTOFMEMORY, D3D_OK},
        {"D3DXCreateFontA",
         [](World& s) -> long long {
             ID3DXFont* font = nullptr;
             const HRESULT result =
                 D3DXCreateFontA(s.device, 20, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font);
             if (font != nullptr) font->Release();
             return FAILED(result) && font != nullptr ? S_FALSE : result;
         },
         E_OUTOFMEMORY, D3D_OK},
        {"DirectInput8Create",
         [](World&) -> long long {
             void* made = nullptr;
             const HRESULT result =
                 DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A, &made, nullptr);
             // The cast fits because IID_IDirectInput8A was the interface asked for.
             if (made != nullptr) static_cast<IDirectInput8*>(made)->Release();
             return FAILED(result) && made != nullptr ? S_FALSE : result;
         },
         E_OUTOFMEMORY, DI_OK},
        {"CreateDevice.keyboard",
         [](World& s) -> long long {
             IDirectInputDevice8* made = nullptr;
             const HRESULT result = s.input->CreateDevice(GUID_SysKeyboard, &made, nullptr);
             if (made != nullptr) made->Release();
             return FAILED(result) && made != nullptr ? S_FALSE : result;
         },
         E_OUTOFMEMORY, DI_OK},
        {"SetDataFormat.mouse",
         [](World& s) -> long long {
             // An acquired device refuses a new data format. The mouse is left unacquired, which
             // the SetCooperativeLevel row below relies on, since it does not unacquire the device
             // itself.
             s.mouse->Unacquire();
             return s.mouse->SetDataFormat(&c_dfDIMouse);
         },
         E_OUTOFMEMORY, DI_OK},
        {"SetCooperativeLevel.mouse",
         [](World& s) -> long long {
             return s.mouse->SetCooperativeLevel(s.window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
         },
         E_OUTOFMEMORY, DI_OK},
        // Even so the device is given up: acquiring it again works.
        {"Unacquire.keyboard",
         [](World& s) -> long long {
             // Makes sure there is an acquisition to give up in both runs; the first run ended the
             // one from SetUp.
             s.keyboard->Acquire();
             const HRESULT result = s.keyboard->Unacquire();
             // Poll reports DIERR_NOTACQUIRED only if the device was really given up, also when
             // Unacquire itself answered with a failure. The Acquire row below relies on this
             // state: acquiring a device that is already acquired gives S_FALSE, not DI_OK. Its
             // second run then leaves the keyboard acquired for the Poll and GetDeviceState rows.
             return s.keyboard->Poll() == DIERR_NOTACQUIRED ? result : S_FALSE;
         },
         E_OUTOFMEMORY, DI_OK},
        {"Acquire.keyboard", [](World& s) -> long long { return s.keyboard->Acquire(); }, E_OUTOFMEMORY, DI_OK},
        {"Poll.keyboard", [](World& s) -> long long { return s.keyboard->Poll(); }, E_OUTOFMEMORY, DI_NOEFFECT},
        {"GetDeviceState.keyboard",
         [](World& s) -> long long {
             BYTE keys[256];
             return s.keyboard->GetDeviceState(sizeof keys, keys);
         },
         E_OUTOFMEMORY, DI_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Taken before the fault is armed because SetUp and earlier rows may have made the same
        // call; only the difference counts.
        const long before = headless::CallCount(c.fault);
        headless::ThrowBadAlloc(c.fault);
        EXPECT_EQ(c.call(w), c.expected);
        // The call was made and ran out of memory: the fault did not miss it.
        EXPECT_EQ(headless::CallCount(c.fault), before + 1);
        // Nothing clears the fault in between: it covers a single call, so this run gets the
        // ordinary answer.
        EXPECT_EQ(c.call(w), c.again);
    }
    EXPECT_TRUE(IsWindow(w.window));
}
