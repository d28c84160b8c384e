/*
 * Fills in a window class description and registers it, so that a window can then be created by
 * the same class name and instance.
 */
#include "host/window_class.h"

#include <cstring>

ATOM RegisterWindowClass(HINSTANCE instance, const char* className, WNDPROC procedure, HICON icon, HICON smallIcon)
{
    WNDCLASSEXA windowClass;
    // Zeroed first so that no field reaches the system with stack contents.
    std::memset(&windowClass, 0, sizeof windowClass);
    // RegisterClassExA uses this size to recognise the structure and fails without it.
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    windowClass.hIconSm = smallIcon;
    return RegisterClassExA(&windowClass);
}
