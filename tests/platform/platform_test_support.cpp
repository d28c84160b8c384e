#include "tests/platform/platform_test_support.h"

#include <algorithm>
#include <cstdio>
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

std::string Who(const headless::MessageRecord& record)
{
    return record.title.empty() ? record.windowClass : record.title;
}

}  // namespace

std::string MessageName(UINT message)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},         {WM_DESTROY, "WM_DESTROY"},       {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},     {WM_KILLFOCUS, "WM_KILLFOCUS"},   {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},           {WM_QUIT, "WM_QUIT"},             {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_KEYDOWN, "WM_KEYDOWN"},       {WM_KEYUP, "WM_KEYUP"},           {WM_CHAR, "WM_CHAR"},
        {WM_COMMAND, "WM_COMMAND"},       {WM_MOUSEMOVE, "WM_MOUSEMOVE"},   {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},   {CB_ADDSTRING, "CB_ADDSTRING"},   {CB_SETCURSEL, "CB_SETCURSEL"},
        {CB_GETCURSEL, "CB_GETCURSEL"},   {WM_USER, "WM_USER"},
    };
    auto it = names.find(message);
    if (it != names.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", message);
    return text;
}

void ExpectSequence(std::span<const Expected> expected, const char* context)
{
    const auto& actual = headless::Messages();
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const headless::MessageRecord& a = actual[i];
        same = Who(a) == e.window && a.message == e.message && (!(e.check & kWParam) || a.wParam == e.wParam) &&
               (!(e.check & kLParam) || a.lParam == e.lParam);
    }
    if (same) return;
    std::string report;
    const std::size_t rows = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < rows; ++i) {
        char line[200];
        std::string left = "-", right = "-";
        if (i < expected.size()) {
            const Expected& e = expected[i];
            left = std::string(e.window) + " " + MessageName(e.message);
            if (e.check & kWParam) left += " w=" + std::to_string(e.wParam);
            if (e.check & kLParam) left += " l=" + std::to_string(e.lParam);
        }
        if (i < actual.size()) {
            const auto& a = actual[i];
            right = Who(a) + " " + MessageName(a.message) + " w=" + std::to_string(a.wParam) +
                    " l=" + std::to_string(a.lParam);
        }
        std::snprintf(line, sizeof line, "  %-44s | %s\n", left.c_str(), right.c_str());
        report += line;
    }
    ADD_FAILURE() << context << ": message sequence differs (expected | actual)\n" << report;
}

int Pump()
{
    int quit = -1;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = static_cast<int>(msg.wParam);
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
    return CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

void CleanSlate()
{
    headless::RecordMessages(false);
    for (HWND window : Made()) DestroyWindow(window);
    Made().clear();
    headless::Reset();
    Pump();
    headless::Reset();
}

}  // namespace platform_test
