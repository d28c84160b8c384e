#pragma once
// The display driver for real desktops: every top-level window is an SDL2 window with a
// renderer of its own, presented frames are kept in a streaming texture, and the
// predefined controls are drawn over them from the layer's ControlView.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/portable/drivers/display_driver.h"
#include "platform/portable/drivers/native_windows.h"
#include "platform/portable/drivers/sdl/control_font.h"
#include "platform/portable/drivers/sdl/pointer_grab.h"
#include "platform/portable/drivers/sdl/pop_up_window.h"
#include "platform/portable/drivers/sdl/text_cache.h"

namespace portable::sdl {

class SdlDriver final : public DisplayDriver {
public:
    void Attach(DriverHost& host) override;

    bool CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height) override;
    void DestroyNativeWindow(HWND window) override;
    void ShowNativeWindow(HWND window, bool visible) override;
    void WindowChanged(HWND window) override;
    std::optional<RECT> ScreenArea(HWND window) override;

    void Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height) override;

    bool PollEvent() override;
    bool WaitEvent(const char* waitingIn) override;
    void BackOff(int milliseconds) override;

    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override;
    void DebugOutput(const char* text) override;
    POINT CursorPosition() override;

    // Opens the display the first time it is called and answers the same afterwards; the
    // windows and boxes open it too, for programs without the process entry.
    bool OpenDisplay() override;

private:
    struct NativeWindow {
        NativeWindow(HWND layerWindow, SDL_Window* sdlWindow, SDL_Renderer* sdlRenderer);
        ~NativeWindow();
        NativeWindow(const NativeWindow&) = delete;
        NativeWindow& operator=(const NativeWindow&) = delete;

        HWND handle;
        SDL_Window* window;
        SDL_Renderer* renderer;
        Uint32 id;
        SDL_Texture* frame = nullptr;  // the last presented pixels
        int frameWidth = 0;
        int frameHeight = 0;
        // The last presented pixels are in the window's own surface instead (software
        // rendering, frame as large as the window).
        bool frameInSurface = false;
        std::unique_ptr<TextCache> texts;
        // The open list of one of its combo boxes, in a pop-up window; the control it
        // shows and where, in this window's client coordinates.
        std::unique_ptr<PopUpWindow> openList;
        HWND openListControl = nullptr;
        RECT openListArea{};
        SDL_Point openListOrigin{};  // the client area's place on the screen when it opened
        // Where the server last had the client area, to tell a move from the configure
        // notices a window manager also sends without one.
        std::optional<SDL_Point> knownOrigin;
    };

    NativeWindow* FindById(Uint32 id);
    // The window whose open list is shown in the pop-up window with this id.
    NativeWindow* FindByOpenListId(Uint32 id);
    void Redraw(NativeWindow& window);
    bool CopyIntoWindowSurface(NativeWindow& window, const std::uint32_t* pixels, int pitchBytes, int width,
                               int height);
    // Returns the index of the control whose open list goes into a pop-up, or -1.
    int PaintControls(NativeWindow& window);
    void ShowOpenList(NativeWindow& window, int control);
    void CloseOpenList(NativeWindow& window);
    // Holds the pointer for the window whose list is open, as soon as the server lets it.
    void KeepPointerForOpenList();
    void DeliverGrabbed(const GrabbedPointer& pointer);
    bool MovedSinceLastLook(NativeWindow& window);
    TTF_Font* FontForControls();
    void Deliver(const SDL_Event& event);
    void DeliverWindowEvent(const SDL_WindowEvent& event);
    void DeliverKey(const SDL_KeyboardEvent& event);

    DriverHost* host = nullptr;
    bool videoTried = false;
    bool videoStarted = false;
    NativeWindows<NativeWindow> windows;
    std::optional<SDL_Event> pending;  // taken by WaitEvent, delivered by the next PollEvent
    bool waitFailureReported = false;
    // The pointer while a list is open, and the window it is held for.
    PointerGrab pointerGrab;
    HWND pointerOwner = nullptr;
    std::optional<SDL_Point> lastGrabbedAt;
    std::optional<GrabbedPointer> pendingPointer;  // as pending, from the grab's connection
    ControlFont font;
    bool fontProblemShown = false;
    // Where pop-ups cannot be made, open lists are drawn inside their windows instead.
    bool popUpsFailed = false;
    bool presentProblemShown = false;
    bool debuggerChecked = false;
    bool debuggerAttached = false;
    Uint64 debuggerCheckedAt = 0;
};

// The one driver of the process, the object GetDisplayDriver() returns.
SdlDriver& Driver();

}  // namespace portable::sdl
