#pragma once
// The display driver for web browsers: every top-level window is an element of the page
// (page.js) with a canvas as its client area; presented frames are kept by the page and the
// predefined controls are painted over them from the layer's ControlView.
//
// The program's loops block, and a page's script must not: the driver gives the browser
// control back wherever the program would wait on the desktop (WaitEvent, a message box)
// and once per presented frame, until the browser's next display frame. Emscripten's
// Asyncify puts the program's stack aside meanwhile and restores it when the page wakes
// the program up. The program therefore runs on the page's own thread, as on the desktop
// it runs on the thread that owns its windows. (A worker could block for real, but would
// reach the page only through messages, and its blocking wait needs shared memory, which
// browsers grant only to pages served with cross-origin isolation headers: no longer a
// site that any static file server can serve.)
//
// A test hook, only in the browser tests' build of the driver (RAYCAST_WEB_TEST_HOOKS,
// raycast_driver_web_test): the page's address may name platform calls that fail every
// time they are made, "?fail=CreateDevice" or "?fail=Direct3DCreate9,D3DXCreateFontA" (a
// name, or name.detail such as CreateWindowExA.ComboBox), so that a browser test can make
// the program report its errors. The site that is served has no such hook: a link can
// make no visitor's program fail.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/portable/drivers/display_driver.h"
#include "platform/portable/drivers/native_windows.h"
#include "platform/portable/drivers/web/page_bridge.h"
#include "platform/portable/drivers/web/page_views.h"

namespace portable::web {

// The test build of the page (RAYCAST_WEB_TEST_HOOKS) makes the calls its address names
// fail; the page that is served observes nothing.
class WebDriver final : public DisplayDriver
#ifdef RAYCAST_WEB_TEST_HOOKS
    , public LayerObserver
#endif
{
public:
    void Attach(DriverHost& host) override;

    bool CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height) override;
    void DestroyNativeWindow(HWND window) override;
    void ShowNativeWindow(HWND window, bool visible) override;
    void WindowChanged(HWND window) override;

    void Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height) override;

    bool PollEvent() override;
    bool WaitEvent(const char* waitingIn) override;
    void BackOff(int milliseconds) override;

    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style) override;
    void DebugOutput(const char* text) override;
    POINT CursorPosition() override;

#ifdef RAYCAST_WEB_TEST_HOOKS
    LayerObserver* Observer() override { return this; }
    bool ShouldFail(std::string_view name, std::string_view detail) override;
#endif

    // page_views.h
    void SetPresentObserver(PresentObserver observer) { presentObserver = observer; }
    void ShowView(const char* name, HWND window, const std::uint32_t* pixels, int width, int height);

private:
    struct NativeWindow {
        HWND handle = nullptr;
        std::int32_t pageHandle = 0;
        std::vector<std::uint8_t> pixels;  // the last frame in the page's byte order, which the page repaints from
        std::int32_t openList = 0;         // the page's pop-up showing a combo box's open list, 0 for none
    };

    void Redraw(NativeWindow& window);
    void PaintControls(NativeWindow& window);
    // Shows the open list of control in a pop-up (none for -1); false if the page refused.
    bool ShowOpenList(NativeWindow& window, int control);
    void Deliver(const PageEvent& event);
    void KeepPageResponsive();
    void NoteYield();

    DriverHost* host = nullptr;
    NativeWindows<NativeWindow> windows;
    std::optional<PageEvent> pending;  // an event the layer could not take, delivered again
#ifdef RAYCAST_WEB_TEST_HOOKS
    std::vector<std::string> failingCalls;
#endif
    PresentObserver presentObserver = nullptr;
    std::vector<std::uint8_t> viewPixels;  // the last view handed to the page, in its byte order
    double lastYield = 0;                  // ms, emscripten_get_now()
};

}  // namespace portable::web
