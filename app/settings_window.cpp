#include <cstddef>
#include <optional>

#include "app/error_reporting.h"
#include "app/settings_layout.h"
#include "app/settings_window.h"
#include "host/host_and_world.h"
#include "host/window_class.h"

std::uint8_t runDemo = 1;
std::int32_t screenWidth = 640;
std::int32_t screenHeight = 480;

namespace {

HWND settingsWindow;
HWND resolutionList;
HWND colourList;
HWND goButton;
HWND cancelButton;

// Failed reads of the queue in a row after which the settings loop stops waiting.
constexpr int failedReadsBeforeGivingUp = 3;

// An Error raised while the window's controls are made. It is carried out of
// CreateWindowExA rather than thrown through it: the window procedure runs inside the
// system's code there, which a C++ exception must not cross on 32-bit Windows.
std::optional<Error> creationError;

HWND CreateControl(HWND parent, const char* className, const char* text, DWORD style,
                   const settings_layout::Place& place, int id, const char* failure)
{
    const HWND control = CreateWindowExA(0, className, text, style, place.x, place.y, place.width, place.height, parent,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                         GetModuleHandleA(nullptr), nullptr);
    if (control == nullptr) {
        throw Error(failure);
    }
    return control;
}

template <std::size_t count>
void AddItems(HWND list, const char* const (&items)[count])
{
    for (const char* item : items) {
        // wParam is ignored by CB_ADDSTRING.
        SendMessageA(list, CB_ADDSTRING, 255, reinterpret_cast<LPARAM>(item));
    }
}

void CreateControls(HWND window)
{
    const DWORD listStyle = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST;
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE;
    resolutionList = CreateControl(window, "ComboBox", "", listStyle, settings_layout::resolutionList, 0,
                                   "Error creating combo box!");
    colourList = CreateControl(window, "ComboBox", "", listStyle, settings_layout::colourList, 0,
                               "Error creating combobox!");
    goButton = CreateControl(window, "Button", "Go!", buttonStyle, settings_layout::goButton, goButtonId,
                             "Error creating ok! button");
    cancelButton = CreateControl(window, "Button", "Cancel!", buttonStyle, settings_layout::cancelButton,
                                 cancelButtonId, "Error creating cancel button!");

    AddItems(resolutionList, settings_layout::resolutionItems);
    SendMessageA(resolutionList, CB_SETCURSEL, 1, 0);

    AddItems(colourList, settings_layout::colourItems);
    SendMessageA(colourList, CB_SETCURSEL, 0, 0);
}

void ApplyChoices()
{
    const LRESULT resolution = SendMessageA(resolutionList, CB_GETCURSEL, 0, 0);
    const LRESULT colour = SendMessageA(colourList, CB_GETCURSEL, 0, 0);

    if (resolution == 0) {
        screenWidth = 320;
        screenHeight = 240;
    } else if (resolution == 1) {
        screenWidth = 640;
        screenHeight = 480;
    }

    // "Zorble Colors" (or no selection) keeps the random colouring.
    switch (colour) {
    case 1: raycaster.solidColour = 0xFFFF0000u; raycaster.noiseColours = 0; break;
    case 2: raycaster.solidColour = 0xFF00FF00u; raycaster.noiseColours = 0; break;
    case 3: raycaster.solidColour = 0xFF0000FFu; raycaster.noiseColours = 0; break;
    default: break;
    }
}

}  // namespace

int ShowSettings()
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);

    const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    if (RegisterWindowClass(instance, "RayInit", SettingsWindowProc, icon, nullptr) == 0) {
        throw Error("Error registering window class!");
    }

    settingsWindow = CreateWindowExA(0, "RayInit", settings_layout::title, WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                     settings_layout::windowWidth, settings_layout::windowHeight, nullptr, nullptr,
                                     instance, nullptr);
    if (creationError) {
        const Error error = *creationError;
        creationError.reset();
        throw error;
    }
    if (settingsWindow == nullptr) {
        throw Error("Error creating initalization window!");
    }
    ShowWindow(settingsWindow, SW_SHOW);
    UpdateWindow(settingsWindow);

    // GetMessageA returns -1 when it could not read the queue: that is no message to
    // handle and not the end of the window either, so the loop reads again. A queue that
    // keeps failing while the window is there will never bring the user's choice: the
    // window is closed and the demo cancelled, so that no render window can open beside
    // it. Once the window is gone (Go! or its close box) the choice is made and the quit
    // its WM_DESTROY posted is waiting: the loop takes that quit and ends as it would have,
    // and the demo starts; left in the queue it would end the frame loop at once.
    MSG message;
    int failedReads = 0;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            break;
        }
        if (got == -1) {
            if (++failedReads < failedReadsBeforeGivingUp) {
                continue;
            }
            if (IsWindow(settingsWindow)) {
                runDemo = 0;
                DestroyWindow(settingsWindow);
            } else {
                PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            }
            break;
        }
        failedReads = 0;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

LRESULT CALLBACK SettingsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        try {
            CreateControls(window);
        } catch (const Error& error) {
            // Returning -1 makes the system destroy the half-built window and fail the
            // creation call; ShowSettings then throws the error.
            creationError = error;
            return -1;
        }
        return 0;
    case WM_DESTROY:
        // A window whose creation was aborted must not end the message loop that the
        // error box is about to run.
        if (!creationError) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_COMMAND:
        // Notifications (a list's selection change, focus changes) are not commands.
        if (HIWORD(wParam) != 0) {
            return 0;
        }
        switch (LOWORD(wParam)) {
        case goButtonId:
            ApplyChoices();
            DestroyWindow(window);
            break;
        case cancelButtonId:
            runDemo = 0;
            DestroyWindow(window);
            break;
        default:
            break;
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
