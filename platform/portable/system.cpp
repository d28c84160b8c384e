// Instance, stock resources, reporting and the cursor.

#include "platform/portable/layer.h"

using namespace portable;

namespace {

// Resources that exist for the whole process and are never freed; the values only need
// to be distinct and not null.
template <typename Handle>
Handle Resource(std::uintptr_t value)
{
    return reinterpret_cast<Handle>(value);
}

constexpr std::uintptr_t kModuleBase = 0x00400000;
constexpr int kFirstSystemResource = 32512;
constexpr int kLastSystemResource = 32651;

}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    if (ShouldFail("GetModuleHandleA")) return nullptr;
    // Only the program itself is a module here.
    return lpModuleName == nullptr ? Resource<HMODULE>(kModuleBase) : nullptr;
}

static ULONG_PTR SystemResourceId(HINSTANCE instance, LPCSTR name)
{
    if (instance != nullptr || !IS_INTRESOURCE(name)) return 0;  // the program has no resources
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    return id >= kFirstSystemResource && id <= kLastSystemResource ? id : 0;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (ShouldFail("LoadIconA")) return nullptr;
    const ULONG_PTR id = SystemResourceId(hInstance, lpIconName);
    return id != 0 ? Resource<HICON>(0x20000 + id * 4) : nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (ShouldFail("LoadCursorA")) return nullptr;
    const ULONG_PTR id = SystemResourceId(hInstance, lpCursorName);
    return id != 0 ? Resource<HCURSOR>(0x40000 + id * 4) : nullptr;
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    if (ShouldFail("GetStockObject")) return nullptr;
    // WHITE_BRUSH .. DC_PEN; 9 has never been a stock object.
    if (i < 0 || i > 19 || i == 9) return nullptr;
    return Resource<HGDIOBJ>(0x60000 + static_cast<std::uintptr_t>(i) * 4);
}

VOID WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString == nullptr) return;
    Driver().DebugOutput(lpOutputString);
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if (hWnd != nullptr && Lookup(hWnd) == nullptr) return 0;  // ERROR_INVALID_WINDOW_HANDLE
    LayerCall call;
    if (ShouldFail("MessageBoxA")) return 0;
    return Driver().ShowMessageBox(hWnd, lpText != nullptr ? lpText : "", lpCaption != nullptr ? lpCaption : "Error",
                                   uType);
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr) return FALSE;
    if (ShouldFail("GetCursorPos")) return FALSE;
    *lpPoint = Driver().CursorPosition();
    return TRUE;
}
