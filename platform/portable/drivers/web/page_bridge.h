#pragma once
// What the web driver asks of its page. The functions live in page.js (the page's own
// window manager) and reach the program through web_library.js; nothing else calls them.
//
// Windows are named by the layer's HWND as a 32-bit number. Texts are the program's ANSI
// bytes (Windows-1252) with their length; the page decodes them. Colours are 0xRRGGBB.
// Coordinates are client coordinates of the window, except the cursor's, which is in
// screen coordinates: the page's screen has its origin where a window placed at (0, 0)
// has its client area.

#include <cstddef>
#include <cstdint>

namespace portable::web {

// One native event, as the page hands it over. Fields a kind does not use are 0.
enum PageEventKind : std::int32_t {
    pageKeyDown = 1,
    pageKeyUp = 2,
    pagePointerMove = 3,  // window 0: motion over the page outside every window
    pageButtonDown = 4,
    pageButtonUp = 5,
    pageWheel = 6,
    pageClose = 7,        // the window's close box
    pageFocusGained = 8,  // the page (with window in front) has the user's attention again
    pageFocusLost = 9,    // the page lost it: another tab, another program, a click beside the windows
};

inline constexpr std::uint32_t pageKeyRepeat = 1;   // an auto-repeat of a key already down
inline constexpr std::uint32_t pageKeyNumLock = 2;  // Num Lock was on

struct PageEvent {
    std::int32_t kind;
    std::int32_t window;
    std::int32_t x, y;    // pointer position in the window's client area
    std::int32_t dx, dy;  // pointer motion since the last event
    std::int32_t button;  // the browser's numbering: 0 left, 1 middle, 2 right, 3 back, 4 forward
    std::int32_t wheel;   // 120 per notch, positive away from the user
    std::uint32_t flags;  // keys: pageKeyRepeat, pageKeyNumLock
    char code[32];        // KeyboardEvent.code ("ArrowUp", "KeyA"), NUL-terminated
    char key[8];          // KeyboardEvent.key when it is one character, else empty
};

// web_library.js writes the fields at these offsets.
static_assert(offsetof(PageEvent, flags) == 32);
static_assert(offsetof(PageEvent, code) == 36);
static_assert(offsetof(PageEvent, key) == 68);
static_assert(sizeof(PageEvent) == 76);

}  // namespace portable::web

extern "C" {

// ---- Windows

// Adds a hidden window with a caption bar, a close box and a client canvas of
// width x height, its client area at (x, y) of the page's screen. 0 if the page refused.
int raycast_page_create_window(std::int32_t window, const char* title, int titleLength, int x, int y, int width,
                               int height);
void raycast_page_destroy_window(std::int32_t window);
// Shows (and brings to the front) or hides the window.
void raycast_page_show_window(std::int32_t window, int visible);

// ---- Drawing

// Shows width x height pixels, 4 bytes each in the order red, green, blue, opaque, in the
// window's canvas. The page repaints from them later, where they are: they must stay until
// the next frame of the window or its destruction.
void raycast_page_put_frame(std::int32_t window, const std::uint8_t* pixels, int width, int height);
// Starts a repaint: the kept pixels, or black when nothing was shown yet.
void raycast_page_begin_paint(std::int32_t window);
// Fills the rectangle [left, right) x [top, bottom).
void raycast_page_fill(std::int32_t window, int left, int top, int right, int bottom, std::uint32_t colour);
// Writes a line of text inside the rectangle, clipped to it, vertically centred, either
// centred across or indented from the left edge. 0 when the page has no font that shows
// it (nothing is drawn then).
int raycast_page_text(std::int32_t window, int left, int top, int right, int bottom, const char* text, int length,
                       std::uint32_t colour, int centred);

// Shows width x height pixels, in the same byte order, in the page's view called name
// (a picture of the program's state beside the window, page_views.h); the page copies them.
void raycast_page_put_view(const char* name, int nameLength, std::int32_t window, const std::uint8_t* pixels,
                           int width, int height);
// 1 while the page shows its view called name, 0 while it is hidden.
int raycast_page_view_shown(const char* name, int nameLength);

// ---- Pop-ups

// Shows (or moves and resizes) a borderless canvas of width x height above every window,
// named popUp for fill and text, with its top left at (x, y) of the owner window's client
// area: a combo box's open list, which may reach past the window's edges. The page reports
// its pointer input as the owner's, at the owner's client coordinates. 0 if the page refused.
int raycast_page_show_pop_up(std::int32_t popUp, std::int32_t owner, int x, int y, int width, int height);
void raycast_page_hide_pop_up(std::int32_t popUp);

// ---- Events

// Takes the oldest waiting event into *event; 0 when none waits.
int raycast_page_take_event(portable::web::PageEvent* event);
// These give the browser control back (the program's stack is put aside meanwhile):
// until an event waits,
void raycast_page_wait_event();
// until the browser draws its next frame, or the page loses the user's attention,
void raycast_page_wait_frame();
// for one turn of the browser's task loop,
void raycast_page_yield();
// for about milliseconds (a wait of the layer's that failed backs off so).
void raycast_page_sleep(int milliseconds);

// ---- Reporting

// A modal box over the page; returns 1 for OK, 2 for Cancel (closing a box with a Cancel
// button cancels it, closing one without answers OK).
int raycast_page_message_box(std::int32_t owner, const char* text, int textLength, const char* caption,
                             int captionLength, int withCancel, int icon);
void raycast_page_debug_output(const char* text, int length);
void raycast_page_cursor_position(std::int32_t* x, std::int32_t* y);

// ---- Walks (page/walks.js): the run recorded, or a walk the page was given replayed

// The walk the page was given to replay, its bytes into buffer; returns its length (which
// may exceed capacity: nothing is written then), 0 when there is none.
int raycast_page_walk_to_replay(char* buffer, int capacity);
// The walk was refused, or its replay ended (complete or not): one line for the page.
void raycast_page_walk_report(const char* text, int length, int complete);
// A line of the walk being recorded, without its newline.
void raycast_page_walk_line(const char* text, int length);
// Frames presented so far, after every Present.
void raycast_page_walk_presented(int frames);
// Whether the page wants a digest of every presented frame (its address has "digests"),
// and one digest line.
int raycast_page_walk_wants_digests();
void raycast_page_walk_digest(const char* text, int length);

}  // extern "C"
