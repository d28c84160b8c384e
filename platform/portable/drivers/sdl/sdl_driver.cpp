#include "platform/portable/drivers/sdl/sdl_driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/portable/drivers/control_painter.h"
#include "platform/portable/drivers/event_delivery.h"
#include "platform/portable/drivers/native_windows.h"
#include "platform/portable/drivers/sdl/ansi_text.h"
#include "platform/portable/drivers/sdl/key_translation.h"
#include "platform/portable/drivers/sdl/paint_surface.h"
#include "platform/portable/drivers/sdl/renderer_choice.h"
#include "platform/portable/drivers/sdl/screen_position.h"
#include "platform/portable/drivers/sdl/video_choice.h"
#include "platform/portable/drivers/sdl/x11_errors.h"
#include "platform/portable/drivers/walk/walk_driver.h"

namespace portable {

DisplayDriver& GetDisplayDriver() { return walk::WalkFront(sdl::Driver()); }

namespace sdl {

SdlDriver& Driver()
{
    // Never destroyed: the program releases its Direct3D objects from an exit-time handler
    // that may run after ordinary static objects are gone.
    static SdlDriver* const driver = new SdlDriver;
    return *driver;
}

namespace {

// OutputDebugStringA writes for an attached debugger only, as on the platform.
bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::atoi(line.c_str() + std::strlen("TracerPid:")) != 0;
        }
    }
    return false;
}

constexpr int noButton = -1;

// SDL numbers the buttons left, middle, right, X1; DirectInput left, right, middle, X1.
int ButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return noButton;
    }
}

// X numbers the side buttons 8 and 9, after the four of the wheels.
int GrabbedButtonIndex(unsigned xButton)
{
    switch (xButton) {
    case 1: return ButtonIndex(SDL_BUTTON_LEFT);
    case 2: return ButtonIndex(SDL_BUTTON_MIDDLE);
    case 3: return ButtonIndex(SDL_BUTTON_RIGHT);
    case 8: return ButtonIndex(SDL_BUTTON_X1);
    default: return noButton;
    }
}

constexpr int wheelNotch = 120;

std::string Variable(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
}

// SDL before 2.28.5 keeps a window's libdecor frame after the window is destroyed, and the
// compositor's next configure of that frame (the settings window losing activation to the
// render window, say) runs SDL's handler on the freed window. Plain xdg-shell windows
// leave nothing behind; they are decorated by compositors that offer xdg-decoration.
bool SdlLeavesDecorationFramesBehind()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) < SDL_VERSIONNUM(2, 28, 5);
}

// A frame goes from the back buffer to memory that the window system reads, not this
// process: streaming stores leave the caches to the frame loop. They are also steady where
// the C library's memcpy is not (on some AMD processors its "rep movsb" for rows of a few
// kilobytes costs more than casting and drawing the frame).
void CopyToWindowSystem(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
#if defined(__SSE2__)
    if (reinterpret_cast<std::uintptr_t>(to) % 16 == 0) {
        std::size_t done = 0;
        for (; done + 64 <= bytes; done += 64) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 16));
            const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 32));
            const __m128i fourth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done), first);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 16), second);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 32), third);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 48), fourth);
        }
        std::memcpy(to + done, from + done, bytes - done);
        return;
    }
#endif
    std::memcpy(to, from, bytes);
}

// Streaming stores are weakly ordered: fence them before the window system is told.
void FinishCopiesToWindowSystem()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

SdlDriver::NativeWindow::NativeWindow(HWND layerWindow, SDL_Window* sdlWindow, SDL_Renderer* sdlRenderer)
    : handle(layerWindow), window(sdlWindow), renderer(sdlRenderer), id(SDL_GetWindowID(sdlWindow)),
      texts(std::make_unique<TextCache>(sdlRenderer))
{
}

SdlDriver::NativeWindow::~NativeWindow()
{
    openList.reset();
    texts.reset();
    if (frame != nullptr) {
        SDL_DestroyTexture(frame);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

void SdlDriver::Attach(DriverHost& driverHost) { host = &driverHost; }

bool SdlDriver::OpenDisplay()
{
    if (videoTried) {
        return videoStarted;
    }
    videoTried = true;
    // The process ends the platform's way, by its own exit or a signal, never by SDL
    // turning Ctrl+C into a quit event nobody asked for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A windowed program: the screen saver may run, the compositor stays, and frames are
    // presented at once rather than at the vertical retrace.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The click that activates a window also reaches it, as on the platform.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SdlLeavesDecorationFramesBehind()) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0", SDL_HINT_OVERRIDE);
    }
    // A video driver the person chose with SDL_VIDEODRIVER is theirs to have, offscreen
    // and dummy included.
    const VideoChoice choice = ChooseVideoDrivers(
        {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("SDL_VIDEODRIVER")}, AskWaylandCompositor);
    if (choice.drivers.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, choice.refusal.c_str());
        return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.drivers.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: no display can be opened (%s): %s\n", program_invocation_short_name,
                     choice.tried.c_str(), SDL_GetError());
        return false;
    }
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        IgnoreSendEventsToVanishedWindows();
    }
    // Keys arrive as key events only; characters are made by TranslateMessage.
    SDL_StopTextInput();
    videoStarted = true;
    return true;
}

SdlDriver::NativeWindow* SdlDriver::FindById(Uint32 id)
{
    return windows.FindBy(&NativeWindow::id, id);
}

SdlDriver::NativeWindow* SdlDriver::FindByOpenListId(Uint32 id)
{
    return windows.FindIf(
        [&](const NativeWindow& native) { return native.openList != nullptr && native.openList->id == id; });
}

bool SdlDriver::CreateNativeWindow(HWND window, const char* title, int x, int y, int width, int height)
{
    windows.RequireNone(window);
    if (!OpenDisplay()) {
        return false;
    }
    const int left = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int top = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    SDL_Window* sdlWindow = SDL_CreateWindow(AnsiToUtf8(title != nullptr ? title : "").c_str(), left, top,
                                             std::max(width, 1), std::max(height, 1), SDL_WINDOW_HIDDEN);
    if (sdlWindow == nullptr) {
        std::fprintf(stderr, "%s: cannot create a window: %s\n", program_invocation_short_name, SDL_GetError());
        return false;
    }
    SDL_Renderer* renderer = CreateWindowRenderer(sdlWindow);
    if (renderer == nullptr) {
        std::fprintf(stderr, "%s: cannot draw into a window: %s\n", program_invocation_short_name, SDL_GetError());
        SDL_DestroyWindow(sdlWindow);
        return false;
    }
    windows.Add(std::make_unique<NativeWindow>(window, sdlWindow, renderer));
    return true;
}

void SdlDriver::DestroyNativeWindow(HWND window)
{
    NativeWindow& native = windows.Require(window, "DestroyNativeWindow");
    if (pointerOwner == window) {
        pointerGrab.Drop();
        pointerOwner = nullptr;
    }
    windows.Remove(native);
}

void SdlDriver::ShowNativeWindow(HWND window, bool visible)
{
    NativeWindow& native = windows.Require(window, "ShowNativeWindow");
    if (visible) {
        SDL_ShowWindow(native.window);
        native.knownOrigin = ClientOrigin(native.window);
        // Showing activates a window on the platform; ask the window manager for the same.
        SDL_RaiseWindow(native.window);
        Redraw(native);
    } else {
        CloseOpenList(native);
        if (pointerOwner == window) {
            pointerGrab.Drop();
        }
        SDL_HideWindow(native.window);
    }
}

void SdlDriver::WindowChanged(HWND window)
{
    // The layer may report changes while a window is still being created, before it has
    // a native window; its first showing draws it.
    if (NativeWindow* native = windows.Find(window)) {
        Redraw(*native);
    }
}

std::optional<RECT> SdlDriver::ScreenArea(HWND window)
{
    NativeWindow* native = windows.Find(window);
    if (native == nullptr) {
        return std::nullopt;
    }
    const std::optional<SDL_Point> origin = ClientOrigin(native->window);
    if (!origin) {
        return std::nullopt;
    }
    const SDL_Rect usable = UsableBoundsAt(*origin);
    if (usable.w <= 0 || usable.h <= 0) {
        return std::nullopt;
    }
    return RECT{usable.x - origin->x, usable.y - origin->y, usable.x + usable.w - origin->x,
                usable.y + usable.h - origin->y};
}

void SdlDriver::Present(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height)
{
    NativeWindow& native = windows.Require(window, "Present");
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    if (CopyIntoWindowSurface(native, pixels, pitchBytes, width, height)) {
        Redraw(native);
        return;
    }
    native.frameInSurface = false;
    if (native.frame == nullptr || native.frameWidth != width || native.frameHeight != height) {
        if (native.frame != nullptr) {
            SDL_DestroyTexture(native.frame);
        }
        // RGB888 has no alpha channel: the back buffer's alpha bytes are ignored.
        native.frame = SDL_CreateTexture(native.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         width, height);
        if (native.frame == nullptr) {
            // Present reports no failure on the platform either: the window turns black,
            // and the user learns why once.
            if (!presentProblemShown) {
                presentProblemShown = true;
                std::fprintf(stderr, "%s: frames of %dx%d cannot be shown: %s\n", program_invocation_short_name, width,
                             height, SDL_GetError());
            }
            native.frameWidth = 0;
            native.frameHeight = 0;
            Redraw(native);
            return;
        }
        // Crisp pixels if the client area ever differs from the frame.
        SDL_SetTextureScaleMode(native.frame, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(native.frame, SDL_BLENDMODE_NONE);
        native.frameWidth = width;
        native.frameHeight = height;
    }
    SDL_UpdateTexture(native.frame, nullptr, pixels, pitchBytes);
    Redraw(native);
}

// With SDL's software renderer the window's surface is what it draws into and what goes to
// the window system: a frame of the window's size and format is copied straight in, once,
// instead of into a texture first and from there into the surface.
bool SdlDriver::CopyIntoWindowSurface(NativeWindow& native, const std::uint32_t* pixels, int pitchBytes, int width,
                                      int height)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(native.renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) {
        return false;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(native.window);
    if (surface == nullptr || surface->w != width || surface->h != height ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888)) {
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    const auto* from = reinterpret_cast<const unsigned char*>(pixels);
    auto* to = static_cast<unsigned char*>(surface->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    for (int row = 0; row < height; ++row) {
        CopyToWindowSystem(to + static_cast<std::ptrdiff_t>(row) * surface->pitch,
                           from + static_cast<std::ptrdiff_t>(row) * pitchBytes, rowBytes);
    }
    FinishCopiesToWindowSystem();
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    native.frameInSurface = true;
    return true;
}

void SdlDriver::Redraw(NativeWindow& native)
{
    if (native.frameInSurface) {
        // The frame is in place already; only the controls and the open list go over it.
    } else if (native.frame != nullptr) {
        SDL_RenderCopy(native.renderer, native.frame, nullptr, nullptr);
    } else {
        // Nothing presented yet: the windows of this program have a black background.
        SDL_SetRenderDrawColor(native.renderer, 0, 0, 0, 0xFF);
        SDL_RenderClear(native.renderer);
    }
    const int listed = PaintControls(native);
    SDL_RenderPresent(native.renderer);
    ShowOpenList(native, listed);
}

int SdlDriver::PaintControls(NativeWindow& native)
{
    // A window without controls needs no surface, and making one loads the controls' font.
    if (host == nullptr || host->ControlCount(native.handle) <= 0) {
        return -1;
    }
    RendererSurface surface(native.renderer, *native.texts, FontForControls());
    return drivers::PaintWindowControls(*host, native.handle, surface, !popUpsFailed);
}

void SdlDriver::ShowOpenList(NativeWindow& native, int control)
{
    ControlView view;
    if (control < 0 || host == nullptr || !host->GetControl(native.handle, control, view)) {
        CloseOpenList(native);
        return;
    }
    const RECT& area = view.list;
    const bool sameSize = native.openList != nullptr && native.openListControl == view.window &&
                          native.openListArea.right - native.openListArea.left == area.right - area.left &&
                          native.openListArea.bottom - native.openListArea.top == area.bottom - area.top;
    if (!sameSize) {
        CloseOpenList(native);
        // The list closes when its window moves, so where the window was when it opened
        // holds for as long as it is open.
        if (const std::optional<SDL_Point> origin = ClientOrigin(native.window)) {
            native.openListOrigin = *origin;
            native.knownOrigin = origin;
            native.openList = PopUpWindow::Open(origin->x + area.left, origin->y + area.top, area.right - area.left,
                                                area.bottom - area.top);
        }
        if (native.openList == nullptr) {
            // Then the list is drawn inside the window, as far as the window reaches.
            popUpsFailed = true;
            native.openListControl = nullptr;
            Redraw(native);
            return;
        }
        native.openListControl = view.window;
        pointerOwner = native.handle;
        KeepPointerForOpenList();
    } else if (native.openListArea.left != area.left || native.openListArea.top != area.top) {
        native.openList->MoveTo(native.openListOrigin.x + area.left, native.openListOrigin.y + area.top);
    }
    native.openListArea = area;
    RendererSurface surface(native.openList->renderer, *native.openList->texts, FontForControls(),
                            POINT{area.left, area.top});
    drivers::ControlPainter(surface).PaintOpenList(view);
    SDL_RenderPresent(native.openList->renderer);
}

void SdlDriver::CloseOpenList(NativeWindow& native)
{
    native.openList.reset();
    native.openListControl = nullptr;
    if (pointerOwner == native.handle) {
        pointerGrab.Release();
    }
}

void SdlDriver::KeepPointerForOpenList()
{
    if (pointerGrab.Held() || pointerOwner == nullptr) {
        return;
    }
    NativeWindow* owner = windows.Find(pointerOwner);
    if (owner == nullptr || owner->openList == nullptr) {
        return;
    }
    // Refused while the press that opened the list is still held: then its release, which
    // comes through SDL, tries again.
    if (pointerGrab.Take(owner->window)) {
        lastGrabbedAt.reset();
    }
}

TTF_Font* SdlDriver::FontForControls()
{
    TTF_Font* controlFont = font.Get();
    if (controlFont == nullptr && !fontProblemShown) {
        // The controls still show their texts, so a line for whoever looks is enough; a box
        // would stand between the user and a program that works.
        fontProblemShown = true;
        std::fprintf(stderr,
                     "%s: no font for the controls' texts (%s): they are written in the built-in bitmap font; "
                     "installing a sans-serif font (for example the package fonts-dejavu-core) gives them "
                     "their usual look\n",
                     program_invocation_short_name, font.Problem().c_str());
    }
    return controlFont;
}

bool SdlDriver::PollEvent()
{
    if (pendingPointer) {
        const GrabbedPointer pointer = *pendingPointer;
        pendingPointer.reset();
        DeliverGrabbed(pointer);
        return true;
    }
    SDL_Event event;
    if (pending) {
        event = *pending;
        pending.reset();
    } else if (!videoStarted) {
        return false;
    } else if (SDL_PollEvent(&event) == 0) {
        if (!pointerGrab.Pending()) {
            return false;
        }
        if (const std::optional<GrabbedPointer> pointer = pointerGrab.Next()) {
            DeliverGrabbed(*pointer);
        }
        return true;
    }
    drivers::DeliverOrKeep(event, pending, [this](const SDL_Event& taken) { Deliver(taken); });
    KeepPointerForOpenList();
    return true;
}

bool SdlDriver::WaitEvent(const char* waitingIn)
{
    if (pending || pendingPointer) {
        return true;
    }
    // No window is made before the display opens.
    windows.RequireOneToWaitOn(waitingIn);
    SDL_Event event;
    // While the pointer is held its events come on a connection SDL does not wait on.
    while (pointerGrab.Held() || pointerGrab.Pending()) {
        if (SDL_PollEvent(&event) != 0) {
            pending = event;
            return true;
        }
        if (pointerGrab.Pending()) {
            if ((pendingPointer = pointerGrab.Next())) {
                return true;
            }
            continue;
        }
        pointerGrab.WaitBesideSdl();
    }
    if (SDL_WaitEvent(&event) == 0) {
        // The program sees its wait fail, as when the system cannot read its queue; one line
        // says why, however often the program tries again.
        if (!waitFailureReported) {
            waitFailureReported = true;
            std::fprintf(stderr, "%s cannot wait for input: %s\n", waitingIn, SDL_GetError());
        }
        return false;
    }
    pending = event;
    return true;
}

void SdlDriver::BackOff(int milliseconds)
{
    if (pending) {
        return;
    }
    const Uint32 start = SDL_GetTicks();
    if (videoStarted && SDL_WaitEventTimeout(nullptr, milliseconds) == 1) {
        return;
    }
    // A wait that failed at once must not make the pause shorter.
    const Uint32 waited = SDL_GetTicks() - start;
    if (waited < static_cast<Uint32>(milliseconds)) {
        SDL_Delay(static_cast<Uint32>(milliseconds) - waited);
    }
}

void SdlDriver::Deliver(const SDL_Event& event)
{
    if (host == nullptr) {
        DriverFault("an event arrived before the layer attached the driver");
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        DeliverWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        DeliverKey(event.key);
        break;
    case SDL_MOUSEMOTION:
        if (NativeWindow* native = FindById(event.motion.windowID)) {
            host->MouseMove(native->handle, event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
        } else if (NativeWindow* owner = FindByOpenListId(event.motion.windowID)) {
            // The open list is part of its window: at that window's client coordinates.
            host->MouseMove(owner->handle, owner->openListArea.left + event.motion.x,
                            owner->openListArea.top + event.motion.y, event.motion.xrel, event.motion.yrel);
        } else {
            host->MouseMotion(event.motion.xrel, event.motion.yrel);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = ButtonIndex(event.button.button);
        if (button == noButton) {
            break;
        }
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (NativeWindow* native = FindById(event.button.windowID)) {
            host->MouseButton(native->handle, button, down, event.button.x, event.button.y);
        } else if (NativeWindow* owner = FindByOpenListId(event.button.windowID)) {
            host->MouseButton(owner->handle, button, down, owner->openListArea.left + event.button.x,
                              owner->openListArea.top + event.button.y);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
        }
        const int delta = static_cast<int>(std::lround(notches * wheelNotch));
        if (delta != 0) {
            host->MouseWheel(delta);
        }
        break;
    }
    default:
        // Quit requests come per window as close requests; text input is off.
        break;
    }
}

void SdlDriver::DeliverGrabbed(const GrabbedPointer& pointer)
{
    NativeWindow* owner = windows.Find(pointerOwner);
    if (owner == nullptr || host == nullptr) {
        return;
    }
    // Wherever the pointer is, at the client coordinates of the window whose list holds it:
    // the layer's capture takes it from there, as the platform's does.
    switch (pointer.kind) {
    case GrabbedPointer::Kind::Motion: {
        const SDL_Point from = lastGrabbedAt.value_or(SDL_Point{pointer.x, pointer.y});
        lastGrabbedAt = SDL_Point{pointer.x, pointer.y};
        host->MouseMove(owner->handle, pointer.x, pointer.y, pointer.x - from.x, pointer.y - from.y);
        break;
    }
    case GrabbedPointer::Kind::Press:
    case GrabbedPointer::Kind::Release: {
        const bool down = pointer.kind == GrabbedPointer::Kind::Press;
        // X's buttons 4 and 5 are the wheel's notches away from the user and towards.
        if (pointer.button == 4 || pointer.button == 5) {
            if (down) {
                host->MouseWheel(pointer.button == 4 ? wheelNotch : -wheelNotch);
            }
            break;
        }
        const int button = GrabbedButtonIndex(pointer.button);
        if (button != noButton) {
            host->MouseButton(owner->handle, button, down, pointer.x, pointer.y);
        }
        break;
    }
    }
}

bool SdlDriver::MovedSinceLastLook(NativeWindow& native)
{
    // SDL reports a move for every configure notice whose position differs from the one
    // before, and it reads the position of a notice from the parent window as it is when
    // the notice is handled: a window manager that reparents the window, or sends notices
    // of its own beside the server's, makes it report moves that never were.
    const std::optional<SDL_Point> origin = ClientOrigin(native.window);
    if (!origin) {
        return true;
    }
    const bool moved = native.knownOrigin && (origin->x != native.knownOrigin->x || origin->y != native.knownOrigin->y);
    native.knownOrigin = origin;
    return moved;
}

void SdlDriver::DeliverWindowEvent(const SDL_WindowEvent& event)
{
    NativeWindow* native = FindById(event.windowID);
    if (native == nullptr) {
        // An open list's pop-up asks only to be drawn again; any other window was destroyed
        // while its events were on the way.
        NativeWindow* owner = FindByOpenListId(event.windowID);
        if (owner != nullptr && event.event == SDL_WINDOWEVENT_EXPOSED) {
            Redraw(*owner);
        }
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        host->CloseRequest(native->handle);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        host->FocusChange(native->handle, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        host->FocusChange(native->handle, false);
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (MovedSinceLastLook(*native)) {
            host->MovedOrMinimised(native->handle);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        host->MovedOrMinimised(native->handle);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Redraw(*native);
        break;
    default:
        break;
    }
}

void SdlDriver::DeliverKey(const SDL_KeyboardEvent& event)
{
    const TranslatedKey key = TranslateKey(event.keysym);
    if (key.virtualKey == 0) {
        return;
    }
    const bool down = event.type == SDL_KEYDOWN;
    host->KeyEvent(down, key.virtualKey, key.scanCode, key.extended, event.repeat != 0);
    // Alt+F4 closes the window, as the platform's system menu does; under a window manager
    // the manager takes the keys and sends its own close request instead.
    if (down && event.repeat == 0 && event.keysym.scancode == SDL_SCANCODE_F4 && (event.keysym.mod & KMOD_ALT) != 0 &&
        (event.keysym.mod & (KMOD_CTRL | KMOD_SHIFT)) == 0) {
        if (NativeWindow* native = FindById(event.windowID)) {
            host->CloseRequest(native->handle);
        }
    }
}

void SdlDriver::DebugOutput(const char* text)
{
    // Looking for a debugger costs a file read; programs write these lines at most once a
    // frame, so the answer is kept for a second.
    const Uint64 now = SDL_GetTicks64();
    if (!debuggerChecked || now - debuggerCheckedAt >= 1000) {
        debuggerAttached = DebuggerAttached();
        debuggerChecked = true;
        debuggerCheckedAt = now;
    }
    if (debuggerAttached) {
        std::fputs(text, stderr);
    }
}

POINT SdlDriver::CursorPosition()
{
    if (!videoStarted) {
        return POINT{0, 0};
    }
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

}  // namespace sdl

}  // namespace portable
