// e2e-list-window
//
// A window "Long List", 240x100 at (0, 0), with a drop-down list near its bottom edge: a
// CBS_DROPDOWNLIST combo box at (10, 60), 200 wide and created 200 high, holding "Amber",
// "Blue", "Cyan", "Green", "Grey" and "Red", with "Amber" selected. Open, the list shows
// all six rows of 20 pixels below the 24-pixel box, from y 84 to 204 of the window: past
// its bottom edge, where only a pop-up of its own can show it.
//
// Printed lines: "ready" when the window is shown; "dropped down", "closed up" and
// "selection N" (N from CB_GETCURSEL) as the list tells its parent. The program ends with
// status 0 when the window is closed.

#include <cstdio>
#include <initializer_list>

#include "platform/services.h"

namespace {

HWND list = nullptr;

void Line(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        list = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 60, 200, 200, window,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
        if (list == nullptr) return -1;
        for (const char* item : {"Amber", "Blue", "Cyan", "Green", "Grey", "Red"})
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        return 0;
    case WM_COMMAND:
        switch (HIWORD(wParam)) {
        case CBN_DROPDOWN: Line("dropped down"); break;
        case CBN_CLOSEUP: Line("closed up"); break;
        case CBN_SELCHANGE: {
            char text[32];
            const LRESULT selection = SendMessageA(list, CB_GETCURSEL, 0, 0);
            std::snprintf(text, sizeof text, "selection %ld", static_cast<long>(selection));
            Line(text);
            break;
        }
        default: break;
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main()
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "LongList";
    if (RegisterClassExA(&windowClass) == 0) return 1;
    HWND window = CreateWindowExA(0, "LongList", "Long List", WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 240, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    Line("ready");
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
