#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/portable/drivers/sdl/ansi_text.h"
#include "platform/portable/drivers/sdl/box_font.h"
#include "platform/portable/drivers/sdl/sdl_driver.h"
#include "platform/portable/drivers/sdl/text_wrap.h"

namespace portable::sdl {

namespace {

constexpr UINT buttonsMask = 0x0F;
constexpr UINT iconMask = 0xF0;

Uint32 IconFlags(UINT style)
{
    switch (style & iconMask) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

// Without a display the box cannot be shown, but its text must not be lost: it goes to
// stderr and the call returns as though the user had closed the box.
int WriteInstead(const std::string& text, const std::string& caption, int answer)
{
    std::fprintf(stderr, "%s: %s%s", caption.c_str(), text.c_str(),
                 !text.empty() && text.back() == '\n' ? "" : "\n");
    std::fflush(stderr);
    return answer;
}

// Where the box's font cannot be asked, a common interface font is assumed: 16 pixels a
// line and 8 a character on average.
constexpr int assumedLineHeight = 16;
constexpr int assumedCharacterWidth = 8;

int AssumedWidth(std::string_view utf8)
{
    int characters = 0;
    for (const char byte : utf8) {
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return characters * assumedCharacterWidth;
}

// The text with its long lines broken so that the box fits the screen it appears on (the
// owner's, else the first).
std::string FitToScreen(const std::string& text, SDL_Window* owner)
{
    const int display = owner != nullptr ? SDL_GetWindowDisplayIndex(owner) : 0;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0 || bounds.w <= 0) {
        return text;
    }
    const char* video = SDL_GetCurrentVideoDriver();
    if (video != nullptr && std::strcmp(video, "x11") == 0) {
        if (const std::unique_ptr<X11BoxFont> font = X11BoxFont::Open()) {
            return WrapText(text, BoxTextWidth(bounds.w, font->LineHeight()),
                            [&font](std::string_view line) { return font->Width(line); });
        }
    }
    return WrapText(text, BoxTextWidth(bounds.w, assumedLineHeight), AssumedWidth);
}

}  // namespace

int SdlDriver::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    const std::string utf8Text = AnsiToUtf8(text);
    const std::string utf8Caption = AnsiToUtf8(caption);
    const bool withCancel = (style & buttonsMask) == MB_OKCANCEL;
    // Closing a box that has a Cancel button cancels it; other styles show OK only.
    const int dismissed = withCancel ? IDCANCEL : IDOK;

    if (!OpenDisplay()) {
        return WriteInstead(utf8Text, utf8Caption, dismissed);
    }

    SDL_MessageBoxButtonData buttons[2];
    int buttonCount = 0;
    buttons[buttonCount++] = SDL_MessageBoxButtonData{
        static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) |
            (withCancel ? 0u : static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT)),
        IDOK, "OK"};
    if (withCancel) {
        buttons[buttonCount++] = SDL_MessageBoxButtonData{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
    }
    NativeWindow* parent = owner != nullptr ? windows.Find(owner) : nullptr;
    SDL_Window* const parentWindow = parent != nullptr ? parent->window : nullptr;
    const std::string shownText = FitToScreen(utf8Text, parentWindow);
    const SDL_MessageBoxData box{IconFlags(style) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 parentWindow,
                                 utf8Caption.c_str(),
                                 shownText.c_str(),
                                 buttonCount,
                                 buttons,
                                 nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        std::fprintf(stderr, "%s: cannot show a message box: %s\n", program_invocation_short_name, SDL_GetError());
        return WriteInstead(utf8Text, utf8Caption, dismissed);
    }
    // -1: the box was closed without a button (its close box, under a window manager).
    return answer == IDOK || answer == IDCANCEL ? answer : dismissed;
}

}  // namespace portable::sdl
