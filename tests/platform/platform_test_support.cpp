/*
 * Makes windows for a test, drains the message queue and puts the shared state back between tests.
 * MakeWindow registers one window class per distinct procedure and notes each window it made, and
 * CleanSlate later destroys the noted ones. The class table is kept across tests, so a procedure
 * seen before gets its old class again. Children are not noted, because they are destroyed with
 * their parent.
 */
#include "tests/platform/platform_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace platform_test {

namespace {

std::vector<HWND>& Made()
{
    static std::vector<HWND> windows;
    return windows;
}

std::map<std::string, WNDPROC>& ClassesByProcedure()
{
    static std::map<std::string, WNDPROC> classes;
    return classes;
}

}  // namespace

int Pump()
{
    int quit = -1;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = static_cast<int>(msg.wParam);
            // WM_QUIT belongs to no window and is not dispatched. Draining goes on behind it, and
            // a later quit would replace the code.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return quit;
}

HWND MakeWindow(const char* title, int width, int height, WNDPROC procedure)
{
    if (procedure == nullptr) procedure = DefWindowProcA;
    auto& classes = ClassesByProcedure();
    std::string name;
    for (const auto& [className, registered] : classes)
        if (registered == procedure) name = className;
    if (name.empty()) {
        // Entries are never removed from the table, so its size gives a fresh number:
        // "PlatformTest0", then "PlatformTest1".
        name = "PlatformTest" + std::to_string(classes.size());
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = name.c_str();
        if (RegisterClassExA(&wc) == 0) ADD_FAILURE() << "could not register " << name;
        classes[name] = procedure;
    }
    HWND window = CreateWindowExA(0, name.c_str(), title, WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, width, height, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr) Made().push_back(window);
    return window;
}

HWND MakeChild(const char* windowClass, const char* text, HWND parent, int id, int x, int y, int width, int height,
               DWORD style)
{
    // For a child window the menu argument carries the control's id.
    return CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

void CleanSlate()
{
    // Recording stops first, so that the destruction below leaves no messages in the record.
    headless::RecordMessages(false);
    for (HWND window : Made()) DestroyWindow(window);
    Made().clear();
    headless::Reset();
    // A procedure may call PostQuitMessage while its window is destroyed. Pump takes that WM_QUIT
    // here, otherwise it would end the next test's message loop.
    Pump();
    headless::Reset();
}

}  // namespace platform_test
