#include "platform/portable/drivers/web/web_driver.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/portable/drivers/control_painter.h"
#include "platform/portable/drivers/event_delivery.h"
#include "platform/portable/drivers/native_windows.h"
#include "platform/portable/drivers/web/key_translation.h"
#include "platform/portable/drivers/web/paint_surface.h"
#include "platform/portable/drivers/walk/walk_driver.h"

#ifdef RAYCAST_WEB_TEST_HOOKS
// From the test build's own imports (test_hooks.js): the page address's "fail" parameter
// into buffer, NUL-terminated; its length, 0 when there is none.
extern "C" int raycast_page_failing_calls(char* buffer, int capacity);
#endif

namespace portable {

namespace web {

namespace {

// The driver itself, behind the walk front that GetDisplayDriver hands the layer.
WebDriver& TheDriver()
{
    // Never destroyed: the program releases its Direct3D objects from an exit-time handler
    // that may run after ordinary static objects are gone.
    static WebDriver* const driver = new WebDriver;
    return *driver;
}

// The layer's handles are small numbers; the page keeps them as such.
std::int32_t PageHandle(HWND window)
{
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(window));
}

constexpr int noButton = -1;

// The browser numbers the buttons left, middle, right, back; DirectInput left, right,
// middle, X1.
int ButtonIndex(std::int32_t browserButton)
{
    switch (browserButton) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return noButton;
    }
}

// A program that keeps pumping messages without presenting or waiting still gets the
// page back this often, so that the tab never hangs; the frame loop and the message
// loops give it back long before.
constexpr double longestHold = 100.0;  // ms

// 0xAARRGGBB words, rows pitchBytes apart, as the canvas's red, green, blue, opaque bytes;
// the alpha is ignored, as by a window on the desktop.
void ToPageBytes(const std::uint32_t* pixels, int pitchBytes, int width, int height, std::vector<std::uint8_t>& bytes)
{
    bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    auto* out = reinterpret_cast<std::uint32_t*>(bytes.data());
    const auto* row = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y, row += pitchBytes) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(row);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = in[x];
            *out++ = 0xFF000000u | ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
        }
    }
}

#ifdef RAYCAST_WEB_TEST_HOOKS
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) {
            parts.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return parts;
}
#endif

}  // namespace

void WebDriver::Attach(DriverHost& driverHost)
{
    host = &driverHost;
#ifdef RAYCAST_WEB_TEST_HOOKS
    char requested[512];
    if (raycast_page_failing_calls(requested, sizeof requested) > 0) {
        failingCalls = SplitCommas(requested);
    }
#endif
    NoteYield();
}

void WebDriver::NoteYield() { lastYield = emscripten_get_now(); }

bool WebDriver::CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height)
{
    windows.RequireNone(window);
    const char* text = title != nullptr ? title : "";
    auto native = std::make_unique<NativeWindow>();
    native->handle = window;
    native->pageHandle = PageHandle(window);
    if (raycast_page_create_window(native->pageHandle, text, static_cast<int>(std::strlen(text)), x, y,
                                   std::max(width, 1), std::max(height, 1)) == 0) {
        std::fprintf(stderr, "the page cannot add a window of %dx%d\n", width, height);
        return false;
    }
    windows.Add(std::move(native));
    return true;
}

void WebDriver::DestroyNativeWindow(HWND window)
{
    NativeWindow& native = windows.Require(window, "DestroyNativeWindow");
    raycast_page_destroy_window(native.pageHandle);
    windows.Remove(native);
}

void WebDriver::ShowNativeWindow(HWND window, bool visible)
{
    NativeWindow& native = windows.Require(window, "ShowNativeWindow");
    raycast_page_show_window(native.pageHandle, visible ? 1 : 0);
    if (visible) {
        Redraw(native);
    } else {
        native.openList = 0;  // the page takes a hidden window's pop-ups away
    }
}

void WebDriver::WindowChanged(HWND window)
{
    // The layer may report changes while a window is still being created, before it has
    // a native window; its first showing draws it.
    if (NativeWindow* native = windows.Find(window)) {
        Redraw(*native);
    }
}

void WebDriver::Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height)
{
    NativeWindow& native = windows.Require(window, "Present");
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    ToPageBytes(pixels, pitchBytes, width, height, native.pixels);
    raycast_page_put_frame(native.pageHandle, native.pixels.data(), width, height);
    if (host != nullptr && host->ControlCount(window) > 0) {
        PaintControls(native);
    }
    if (presentObserver != nullptr) {
        presentObserver(window, width, height);
    }
    // The browser shows the canvas only once the page has control again: the program waits
    // for the display's next frame here, and runs again right at its start.
    raycast_page_wait_frame();
    NoteYield();
}

void WebDriver::Redraw(NativeWindow& native)
{
    raycast_page_begin_paint(native.pageHandle);
    PaintControls(native);
}

void WebDriver::PaintControls(NativeWindow& native)
{
    if (host == nullptr || host->ControlCount(native.handle) <= 0) {
        return;
    }
    CanvasSurface surface(native.pageHandle);
    const int listed = drivers::PaintWindowControls(*host, native.handle, surface, true);
    // Should the page refuse the pop-up, that list stays inside the window too.
    ControlView view;
    if (!ShowOpenList(native, listed) && host->GetControl(native.handle, listed, view)) {
        drivers::ControlPainter(surface).PaintOpenList(view);
    }
}

bool WebDriver::ShowOpenList(NativeWindow& native, int control)
{
    ControlView view;
    const bool shown = control >= 0 && host->GetControl(native.handle, control, view);
    const std::int32_t popUp = shown ? PageHandle(view.window) : 0;
    if (native.openList != 0 && native.openList != popUp) {
        raycast_page_hide_pop_up(native.openList);
        native.openList = 0;
    }
    if (!shown) {
        return true;
    }
    const RECT& area = view.list;
    if (raycast_page_show_pop_up(popUp, native.pageHandle, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top) == 0) {
        return false;
    }
    native.openList = popUp;
    CanvasSurface surface(popUp, POINT{area.left, area.top});
    drivers::ControlPainter(surface).PaintOpenList(view);
    return true;
}

void WebDriver::KeepPageResponsive()
{
    if (emscripten_get_now() - lastYield >= longestHold) {
        raycast_page_yield();
        NoteYield();
    }
}

bool WebDriver::PollEvent()
{
    KeepPageResponsive();
    PageEvent event{};
    if (pending) {
        event = *pending;
        pending.reset();
    } else if (raycast_page_take_event(&event) == 0) {
        return false;
    }
    drivers::DeliverOrKeep(event, pending, [this](const PageEvent& taken) { Deliver(taken); });
    return true;
}

bool WebDriver::WaitEvent(const char* waitingIn)
{
    if (pending) {
        return true;
    }
    windows.RequireOneToWaitOn(waitingIn);
    raycast_page_wait_event();
    NoteYield();
    return true;
}

void WebDriver::BackOff(int milliseconds)
{
    // The page goes on meanwhile; input that arrives waits for the program's next look.
    raycast_page_sleep(milliseconds);
    NoteYield();
}

void WebDriver::Deliver(const PageEvent& event)
{
    if (host == nullptr) {
        DriverFault("an event arrived before the layer attached the driver");
    }
    // Events for a window destroyed while they were on the way name no window any more.
    NativeWindow* native = event.window != 0 ? windows.FindBy(&NativeWindow::pageHandle, event.window) : nullptr;
    const HWND window = native != nullptr ? native->handle : nullptr;
    switch (event.kind) {
    case pageKeyDown:
    case pageKeyUp: {
        const std::string_view code(event.code, strnlen(event.code, sizeof event.code));
        const std::string_view key(event.key, strnlen(event.key, sizeof event.key));
        const TranslatedKey translated = TranslateKey(code, key, (event.flags & pageKeyNumLock) != 0);
        if (translated.virtualKey != 0) {
            host->KeyEvent(event.kind == pageKeyDown, translated.virtualKey, translated.scanCode, translated.extended,
                           (event.flags & pageKeyRepeat) != 0);
        }
        break;
    }
    case pagePointerMove:
        if (window != nullptr) {
            host->MouseMove(window, event.x, event.y, event.dx, event.dy);
        } else {
            host->MouseMotion(event.dx, event.dy);
        }
        break;
    case pageButtonDown:
    case pageButtonUp: {
        const int button = ButtonIndex(event.button);
        if (button != noButton && window != nullptr) {
            host->MouseButton(window, button, event.kind == pageButtonDown, event.x, event.y);
        }
        break;
    }
    case pageWheel:
        if (event.wheel != 0) {
            host->MouseWheel(event.wheel);
        }
        break;
    case pageClose:
        if (window != nullptr) {
            host->CloseRequest(window);
        }
        break;
    case pageFocusGained:
        host->FocusChange(window, true);
        break;
    case pageFocusLost:
        host->FocusChange(window, false);
        break;
    default:
        DriverFault("the page sent an event of unknown kind " + std::to_string(event.kind));
    }
}

int WebDriver::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    constexpr UINT buttonsMask = 0x0F;
    constexpr UINT iconMask = 0xF0;
    const bool withCancel = (style & buttonsMask) == MB_OKCANCEL;
    NativeWindow* parent = owner != nullptr ? windows.Find(owner) : nullptr;
    const int answer = raycast_page_message_box(
        parent != nullptr ? parent->pageHandle : 0, text, static_cast<int>(std::strlen(text)), caption,
        static_cast<int>(std::strlen(caption)), withCancel ? 1 : 0, static_cast<int>(style & iconMask));
    NoteYield();
    return answer == IDCANCEL && withCancel ? IDCANCEL : IDOK;
}

void WebDriver::DebugOutput(const char* text)
{
    // The browser's developer tools are the debugger a page has; their console keeps the
    // lines at the "verbose" level, out of the way of everyone else.
    raycast_page_debug_output(text, static_cast<int>(std::strlen(text)));
}

POINT WebDriver::CursorPosition()
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    raycast_page_cursor_position(&x, &y);
    return POINT{x, y};
}

void WebDriver::ShowView(const char* name, HWND window, const std::uint32_t* pixels, int width, int height)
{
    NativeWindow& native = windows.Require(window, "ShowView");
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    ToPageBytes(pixels, width * 4, width, height, viewPixels);
    raycast_page_put_view(name, static_cast<int>(std::strlen(name)), native.pageHandle, viewPixels.data(), width,
                          height);
}

void ObservePresents(PresentObserver observer)
{
    TheDriver().SetPresentObserver(observer);
}

bool ViewShown(const char* name)
{
    return raycast_page_view_shown(name, static_cast<int>(std::strlen(name))) != 0;
}

void ShowView(const char* name, HWND window, const std::uint32_t* pixels, int width, int height)
{
    TheDriver().ShowView(name, window, pixels, width, height);
}

#ifdef RAYCAST_WEB_TEST_HOOKS
bool WebDriver::ShouldFail(std::string_view name, std::string_view detail)
{
    for (const std::string& call : failingCalls) {
        if (call == name) {
            return true;
        }
        if (!detail.empty() && call.size() == name.size() + 1 + detail.size() && call.starts_with(name) &&
            call[name.size()] == '.' && call.ends_with(detail)) {
            return true;
        }
    }
    return false;
}
#endif

}  // namespace web

DisplayDriver& GetDisplayDriver() { return walk::WalkFront(web::TheDriver()); }

}  // namespace portable
