/*
 * DirectInput8Create gives the IDirectInput8A object, whose CreateDevice opens the keyboard or
 * mouse named by a GUID. A device then gets its data format and cooperative level, is acquired,
 * and is read with GetDeviceState as often as needed. The order matters, because the format cannot
 * be set while the device is acquired, and reading needs acquisition. A device can lose its
 * acquisition later, so readers must be ready to call Acquire again.
 */
#pragma once
// The DirectInput 8 services this program uses: the system keyboard and mouse, read as
// whole-device states.

#include "platform/portable/include/win32_api.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif

#define DI_OK S_OK
// A success code, as is DI_POLLEDDEVICE: SUCCEEDED() accepts both, while a comparison with DI_OK
// rejects them.
#define DI_NOEFFECT S_FALSE
#define DI_POLLEDDEVICE ((HRESULT)0x00000002L)
#define DIERR_OLDDIRECTINPUTVERSION MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 1150)
#define DIERR_BETADIRECTINPUTVERSION MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 1153)
#define DIERR_DEVICENOTREG REGDB_E_CLASSNOTREG
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_NOTINITIALIZED MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 21)
#define DIERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DIERR_OTHERAPPHASPRIO E_ACCESSDENIED
#define DIERR_INPUTLOST MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 30)
#define DIERR_ACQUIRED MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 170)
// Win32 error 12 wrapped as an HRESULT, 0x8007000C. Like DIERR_INPUTLOST, it tells a reader to
// acquire the device before reading again.
#define DIERR_NOTACQUIRED MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 12)

// A cooperative level joins one of the first two flags with one of FOREGROUND and BACKGROUND:
// non-exclusive foreground is 0x2 | 0x4 = 0x6.
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

// Keyboard scan codes, the indices of the c_dfDIKeyboard state.
#define DIK_ESCAPE 0x01
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
#define DIK_9 0x0A
// Zero follows nine, as on the keyboard's top row, so a digit's code is DIK_1 + digit - 1 just for
// 1 to 9.
#define DIK_0 0x0B
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
// Letters are numbered by key position along the rows, not by alphabet, so DIK_A plus an offset
// does not reach the other letters.
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_LSHIFT 0x2A
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_RSHIFT 0x36
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
// F11 and F12 do not continue the run that ends with F10 at 0x44.
#define DIK_F11 0x57
#define DIK_F12 0x58
// Extended keys carry their base scan code with 0x80 added: right control is 0x1D + 0x80 = 0x9D.
#define DIK_RCONTROL 0x9D
#define DIK_RMENU 0xB8
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
#define DIK_LWIN 0xDB
#define DIK_RWIN 0xDC

typedef struct _DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
} DIOBJECTDATAFORMAT, *LPDIOBJECTDATAFORMAT;
typedef const DIOBJECTDATAFORMAT* LPCDIOBJECTDATAFORMAT;

typedef struct _DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    // The size of one whole state, which the cbData given to GetDeviceState has to match.
    DWORD dwDataSize;
    DWORD dwNumObjs;
    LPDIOBJECTDATAFORMAT rgodf;
} DIDATAFORMAT, *LPDIDATAFORMAT;
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// With c_dfDIMouse the axes hold movement since the previous read, not a position, so each read
// uses it up. lZ is the wheel.
typedef struct _DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    // The high bit (0x80) of a byte is set while its button is down, in the order left, right,
    // middle, X1.
    BYTE rgbButtons[4];
} DIMOUSESTATE, *LPDIMOUSESTATE;

extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const IID IID_IDirectInput8A;
extern const IID IID_IDirectInput8W;
extern const IID IID_IDirectInputDevice8A;
extern const IID IID_IDirectInputDevice8W;

struct IDirectInputDevice8A : IUnknown {
    STDMETHOD(Acquire)() PURE;
    STDMETHOD(Unacquire)() PURE;
    STDMETHOD(GetDeviceState)(DWORD cbData, LPVOID lpvData) PURE;
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT lpdf) PURE;
    // With DISCL_FOREGROUND the device is lost whenever hwnd's window leaves the foreground.
    STDMETHOD(SetCooperativeLevel)(HWND hwnd, DWORD dwFlags) PURE;
    STDMETHOD(Poll)() PURE;

protected:
    ~IDirectInputDevice8A() = default;
};

struct IDirectInput8A : IUnknown {
    STDMETHOD(CreateDevice)(REFGUID rguid, IDirectInputDevice8A** lplpDirectInputDevice, LPUNKNOWN pUnkOuter) PURE;

protected:
    ~IDirectInput8A() = default;
};

typedef IDirectInput8A* LPDIRECTINPUT8A;
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;
// The names without a suffix stand for the ANSI interfaces here, whether or not UNICODE is
// defined.
#define IID_IDirectInput8 IID_IDirectInput8A
#define IDirectInput8 IDirectInput8A
typedef LPDIRECTINPUT8A LPDIRECTINPUT8;
#define IID_IDirectInputDevice8 IID_IDirectInputDevice8A
#define IDirectInputDevice8 IDirectInputDevice8A
typedef LPDIRECTINPUTDEVICE8A LPDIRECTINPUTDEVICE8;

// riidltf must name the interface that ppvOut's pointer is declared as, since the void pointer
// hides a mismatch from the compiler.
HRESULT WINAPI DirectInput8Create(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut,
                                  LPUNKNOWN punkOuter);
