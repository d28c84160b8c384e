#include "platform/portable/drivers/sdl/box_font.h"

#include <clocale>

#include <X11/Xlib.h>

namespace portable::sdl {

namespace {

// The font pattern of SDL's X11 message boxes: twelve points, any face.
constexpr char boxFontPattern[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

}  // namespace

struct X11BoxFont::Native {
    Display* display = nullptr;
    XFontSet fontSet = nullptr;

    ~Native()
    {
        if (fontSet != nullptr) {
            XFreeFontSet(display, fontSet);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

X11BoxFont::X11BoxFont(std::unique_ptr<Native> openedFont, int fontLineHeight, std::string locale)
    : native(std::move(openedFont)), lineHeight(fontLineHeight), savedLocale(std::move(locale))
{
}

X11BoxFont::~X11BoxFont()
{
    native.reset();
    std::setlocale(LC_ALL, savedLocale.c_str());
}

std::unique_ptr<X11BoxFont> X11BoxFont::Open()
{
    // The box picks its fonts for the user's locale, so the measuring must too; the
    // program's own locale comes back when the font is closed.
    const char* current = std::setlocale(LC_ALL, nullptr);
    std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_ALL, "");
    auto restore = [&saved] { std::setlocale(LC_ALL, saved.c_str()); };

    auto native = std::make_unique<Native>();
    native->display = XOpenDisplay(nullptr);
    if (native->display == nullptr) {
        native.reset();
        restore();
        return nullptr;
    }
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    native->fontSet = XCreateFontSet(native->display, boxFontPattern, &missing, &missingCount, &fallback);
    if (missing != nullptr) {
        XFreeStringList(missing);
    }
    const XFontSetExtents* extents = native->fontSet != nullptr ? XExtentsOfFontSet(native->fontSet) : nullptr;
    if (extents == nullptr || extents->max_logical_extent.height <= 0) {
        native.reset();
        restore();
        return nullptr;
    }
    const int lineHeight = extents->max_logical_extent.height;
    return std::unique_ptr<X11BoxFont>(new X11BoxFont(std::move(native), lineHeight, std::move(saved)));
}

int X11BoxFont::Width(std::string_view utf8) const
{
    XRectangle ink{};
    XRectangle logical{};
    // The escapement, an int: the rectangles' 16-bit widths overflow on a long text.
    const int escapement =
        Xutf8TextExtents(native->fontSet, utf8.data(), static_cast<int>(utf8.size()), &ink, &logical);
    return escapement > logical.width ? escapement : logical.width;
}

}  // namespace portable::sdl
