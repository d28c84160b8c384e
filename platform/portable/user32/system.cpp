// Instance, stock resources, reporting and the cursor.

#include <cstdint>
#include <iterator>

#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/driver_host.h"
#include "platform/portable/user32/program_calls.h"
#include "platform/portable/user32/user32.h"
#include "platform/portable/user32/user32_private.h"

using namespace portable;
using namespace portable::user32;

namespace {

// Resources that exist for the whole process and are never freed; the values only need
// to be distinct and not null.
template <typename Handle>
Handle Resource(std::uintptr_t value)
{
    // The number itself becomes the handle, with no object made behind it, so it can be compared
    // but not dereferenced.
    return reinterpret_cast<Handle>(value);
}

constexpr std::uintptr_t moduleBase = 0x00400000;
// Both ends are inclusive; SystemResourceId turns down ids outside them.
constexpr int firstSystemResource = 32512;
constexpr int lastSystemResource = 32651;

// The bases lie 0x20000 apart so that the ranges cannot overlap: the highest offset is 32651 * 4 =
// 0x1FE2C. A new base must keep that distance.
constexpr std::uintptr_t iconBase = 0x20000;
constexpr std::uintptr_t cursorBase = 0x40000;
constexpr std::uintptr_t stockBase = 0x60000;

}  // namespace

namespace portable::user32 {

// Reverses the base + id * 4 rule by which the handles are made. IDC_ARROW is 0x40000 + 32512 * 4
// = 0x5FC00, which is found again in the table. Gives nullptr for a value without a name.
const char* ResourceName(const void* handle)
{
    struct Known {
        std::uintptr_t base;
        int id;
        const char* name;
    };
    static const Known known[] = {
        {iconBase, 32512, "IDI_APPLICATION"}, {iconBase, 32513, "IDI_HAND"},
        {iconBase, 32514, "IDI_QUESTION"},    {iconBase, 32515, "IDI_EXCLAMATION"},
        {iconBase, 32516, "IDI_ASTERISK"},    {iconBase, 32517, "IDI_WINLOGO"},
        {cursorBase, 32512, "IDC_ARROW"},     {cursorBase, 32513, "IDC_IBEAM"},
        {cursorBase, 32514, "IDC_WAIT"},      {cursorBase, 32515, "IDC_CROSS"},
        {cursorBase, 32516, "IDC_UPARROW"},   {cursorBase, 32649, "IDC_HAND"},
    };
    // The position is the stock object's number, so the nullptr must stay: it holds place 9 and
    // keeps OEM_FIXED_FONT at 10.
    static const char* const stock[] = {
        "WHITE_BRUSH",    "LTGRAY_BRUSH",    "GRAY_BRUSH",    "DKGRAY_BRUSH",        "BLACK_BRUSH",
        "NULL_BRUSH",     "WHITE_PEN",       "BLACK_PEN",     "NULL_PEN",            nullptr,
        "OEM_FIXED_FONT", "ANSI_FIXED_FONT", "ANSI_VAR_FONT", "SYSTEM_FONT",         "DEVICE_DEFAULT_FONT",
        "DEFAULT_PALETTE", "SYSTEM_FIXED_FONT", "DEFAULT_GUI_FONT", "DC_BRUSH",      "DC_PEN",
    };
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == moduleBase) {
        return "module";
    }
    for (const Known& entry : known) {
        if (value == entry.base + static_cast<std::uintptr_t>(entry.id) * 4) {
            return entry.name;
        }
    }
    // The remainder test turns down values between two handles: 0x60004 is entry 1, LTGRAY_BRUSH,
    // while 0x60005 is nothing.
    if (value >= stockBase && value < stockBase + std::size(stock) * 4 && (value - stockBase) % 4 == 0) {
        return stock[(value - stockBase) / 4];
    }
    return nullptr;
}

}  // namespace portable::user32

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    return Guarded<HMODULE>(nullptr, [&]() -> HMODULE {
        ProgramCall entry("GetModuleHandleA");
        entry.Text("name", lpModuleName).Record();
        // Checked after Record(), so that a call made to fail still appears in the record.
        if (ShouldFail("GetModuleHandleA")) {
            return nullptr;
        }
        // Only the program itself is a module here.
        return lpModuleName == nullptr ? Resource<HMODULE>(moduleBase) : nullptr;
    });
}

static ULONG_PTR SystemResourceId(HINSTANCE instance, LPCSTR name)
{
    // A null name also passes IS_INTRESOURCE, but it becomes id 0 and fails the range test below.
    if (instance != nullptr || !IS_INTRESOURCE(name)) {
        return 0;  // the program has no resources
    }
    const auto id = reinterpret_cast<ULONG_PTR>(name);
    // 0 can stand for no resource because the range starts far above it.
    return id >= firstSystemResource && id <= lastSystemResource ? id : 0;
}

// A system resource by its name (IDI_APPLICATION for an icon), as the program wrote it.
static void DescribeResource(ProgramCall& entry, std::uintptr_t base, HINSTANCE instance, LPCSTR name)
{
    entry.Handle("instance", instance);
    const ULONG_PTR id = SystemResourceId(instance, name);
    // An id in range but without a name, such as 32600, is written as its number in the other
    // branch.
    if (id != 0 && ResourceName(Resource<const void*>(base + id * 4)) != nullptr) {
        entry.Symbol("name", ResourceName(Resource<const void*>(base + id * 4)));
    } else {
        entry.NameOrAtom("name", name);
    }
    entry.Record();
}

// LoadIconA and LoadCursorA: only the system's own icons and cursors exist.
template <typename Handle>
static Handle LoadSystemResource(const char* call, std::uintptr_t base, HINSTANCE instance, LPCSTR name)
{
    // The one string serves as the name in the record and as the key for ShouldFail, so both
    // agree.
    ProgramCall entry(call);
    DescribeResource(entry, base, instance, name);
    if (ShouldFail(call)) {
        return nullptr;
    }
    const ULONG_PTR id = SystemResourceId(instance, name);
    // Any id in the range gets a handle, even one that ResourceName cannot name. The same id gives
    // the same handle on each call, and there is nothing to free.
    return id != 0 ? Resource<Handle>(base + id * 4) : nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    return Guarded<HICON>(
        nullptr, [&]() -> HICON { return LoadSystemResource<HICON>("LoadIconA", iconBase, hInstance, lpIconName); });
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    return Guarded<HCURSOR>(nullptr, [&]() -> HCURSOR {
        return LoadSystemResource<HCURSOR>("LoadCursorA", cursorBase, hInstance, lpCursorName);
    });
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    return Guarded<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
        ProgramCall entry("GetStockObject");
        // A negative number is kept from the cast, which would wrap it into a huge unsigned value.
        const char* stockName =
            i >= 0 ? ResourceName(Resource<const void*>(stockBase + static_cast<std::uintptr_t>(i) * 4)) : nullptr;
        if (stockName != nullptr) {
            entry.Symbol("object", stockName);
        } else {
            entry.Number("object", i);
        }
        entry.Record();
        if (ShouldFail("GetStockObject")) {
            return nullptr;
        }
        // WHITE_BRUSH .. DC_PEN; 9 has never been a stock object.
        if (i < 0 || i > 19 || i == 9) {
            return nullptr;
        }
        // Must use the same base and step as ResourceName, which turns this handle back into its
        // name for the records.
        return Resource<HGDIOBJ>(stockBase + static_cast<std::uintptr_t>(i) * 4);
    });
}

VOID WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    Guarded([&] {
        ProgramCall entry("OutputDebugStringA");
        entry.Text("text", lpOutputString).Record();
        // A null string is recorded but does not reach the driver.
        if (lpOutputString == nullptr) {
            return;
        }
        Driver().DebugOutput(lpOutputString);
    });
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    return Guarded<int>(0, [&]() -> int {
        ProgramCall entry("MessageBoxA");
        entry.Window("owner", hWnd).Text("text", lpText).Text("caption", lpCaption).Hex("style", uType).Record();
        // A null owner is allowed and goes on to the driver; a handle that matches no window ends
        // the call before any box is shown.
        if (hWnd != nullptr && Lookup(hWnd) == nullptr) {
            return 0;  // ERROR_INVALID_WINDOW_HANDLE
        }
        LayerCall call;
        if (ShouldFail("MessageBoxA")) {
            return 0;
        }
        // A null text is shown as empty and a null caption as "Error", as Windows does; the record
        // above still shows null for them.
        return Driver().ShowMessageBox(hWnd, lpText != nullptr ? lpText : "",
                                       lpCaption != nullptr ? lpCaption : "Error", uType);
    });
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("GetCursorPos");
        entry.Record();
        // Recorded above even when the pointer is null; the driver is not asked in that case.
        if (lpPoint == nullptr) {
            return FALSE;
        }
        if (ShouldFail("GetCursorPos")) {
            return FALSE;
        }
        *lpPoint = Driver().CursorPosition();
        return TRUE;
    });
}
