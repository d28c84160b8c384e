// Where the settings window's controls are, and whether a capture of the window shows
// them there.
//
//   e2e-settings-layout point NAME
//       prints "X Y", the client coordinates to click: resolution, colour (the closed
//       lists), resolution.item.N, colour.item.N (row N of the open list), go, cancel
//   e2e-settings-layout rect NAME
//       prints "X Y WIDTH HEIGHT", the rectangle a control is created with: resolution,
//       colour (a list's height includes its drop-down part), go, cancel
//   e2e-settings-layout items LIST
//       prints the texts of LIST (resolution or colour), one a line, in list order
//   e2e-settings-layout check CAPTURE.ppm [LIST HIGHLIGHTED | pressed BUTTON]
//       the capture shows a black window with the four controls at their places, each
//       with its text, the buttons raised (lit from the top left); with LIST (resolution
//       or colour) that list is open below its box, one text per row, with row
//       HIGHLIGHTED in a colour of its own; with "pressed BUTTON" (go or cancel) that
//       button is pushed in
//
// The layout is the one the settings window creates its controls with (app/settings_layout.h);
// the geometry of a combo box's parts comes from the layer's controls.h, as the layer's hit
// testing does.

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings_layout.h"
#include "platform/portable/include/controls.h"
#include "tests/e2e/ppm_image.h"

namespace {

namespace geometry = portable::controls;

struct List {
    const char* name;
    settings_layout::Place place;
    const char* const* items;
    int itemCount;

    RECT Field() const { return geometry::ComboFieldRect(place.x, place.y, place.width); }
    int VisibleItems() const { return geometry::ComboVisibleItems(place.height, itemCount); }
};

struct Button {
    const char* name;
    settings_layout::Place place;
    RECT area;
};

constexpr int resolutionItemCount = static_cast<int>(std::size(settings_layout::resolutionItems));
constexpr int colourItemCount = static_cast<int>(std::size(settings_layout::colourItems));
constexpr List lists[] = {
    {"resolution", settings_layout::resolutionList, settings_layout::resolutionItems, resolutionItemCount},
    {"colour", settings_layout::colourList, settings_layout::colourItems.data(), colourItemCount},
};
constexpr Button buttons[] = {
    {"go", settings_layout::goButton, settings_layout::goButton.Area()},
    {"cancel", settings_layout::cancelButton, settings_layout::cancelButton.Area()},
};

const List* FindList(const std::string& name)
{
    for (const List& list : lists) {
        if (name == list.name) {
            return &list;
        }
    }
    return nullptr;
}

int Point(const std::string& name)
{
    for (const Button& button : buttons) {
        if (name == button.name) {
            const POINT centre = geometry::Centre(button.area);
            std::printf("%ld %ld\n", static_cast<long>(centre.x), static_cast<long>(centre.y));
            return 0;
        }
    }
    for (const List& list : lists) {
        if (name == list.name) {
            const POINT centre = geometry::Centre(list.Field());
            std::printf("%ld %ld\n", static_cast<long>(centre.x), static_cast<long>(centre.y));
            return 0;
        }
        const std::string itemPrefix = std::string(list.name) + ".item.";
        if (name.rfind(itemPrefix, 0) == 0) {
            const int row = std::atoi(name.c_str() + itemPrefix.size());
            if (row < 0 || row >= list.VisibleItems()) {
                break;
            }
            const POINT centre = geometry::Centre(geometry::ComboItemRect(list.Field(), row));
            std::printf("%ld %ld\n", static_cast<long>(centre.x), static_cast<long>(centre.y));
            return 0;
        }
    }
    std::fprintf(stderr, "e2e-settings-layout: no point named '%s'\n", name.c_str());
    return 2;
}

int Rect(const std::string& name)
{
    const settings_layout::Place* place = nullptr;
    for (const Button& button : buttons) {
        place = name == button.name ? &button.place : place;
    }
    for (const List& list : lists) {
        place = name == list.name ? &list.place : place;
    }
    if (place == nullptr) {
        std::fprintf(stderr, "e2e-settings-layout: no control named '%s'\n", name.c_str());
        return 2;
    }
    std::printf("%d %d %d %d\n", place->x, place->y, place->width, place->height);
    return 0;
}

int Items(const std::string& name)
{
    const List* list = FindList(name);
    if (list == nullptr) {
        std::fprintf(stderr, "e2e-settings-layout: no list named '%s'\n", name.c_str());
        return 2;
    }
    for (int i = 0; i < list->itemCount; ++i) {
        std::printf("%s\n", list->items[i]);
    }
    return 0;
}

RECT Inset(const RECT& r, int left, int top, int right, int bottom)
{
    return RECT{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

std::uint32_t MostCommonColour(const PpmImage& image, const RECT& area)
{
    return MostCommonColour(image, area.left, area.top, area.right, area.bottom);
}

int Luminance(std::uint32_t colour)
{
    return 299 * static_cast<int>((colour >> 16) & 0xFF) + 587 * static_cast<int>((colour >> 8) & 0xFF) +
           114 * static_cast<int>(colour & 0xFF);
}

// Pixels that differ from the area's background: the strokes of a text.
int InkPixels(const PpmImage& image, const RECT& area)
{
    const std::uint32_t background = MostCommonColour(image, area);
    int ink = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            ink += image.At(x, y) != background ? 1 : 0;
        }
    }
    return ink;
}

class Checker {
public:
    explicit Checker(const PpmImage& capture) : image(capture) {}

    bool failed = false;

    void Fail(const std::string& what)
    {
        std::printf("%s\n", what.c_str());
        failed = true;
    }

    // A drawn rectangle: its outline (inset by `inset`) has no black pixel.
    void Outline(const std::string& name, const RECT& area, int inset)
    {
        const RECT r = Inset(area, inset, inset, inset, inset);
        for (int x = r.left; x < r.right; ++x) {
            for (const int y : {static_cast<int>(r.top), static_cast<int>(r.bottom - 1)}) {
                if (image.At(x, y) == 0) {
                    return Fail(name + ": its edge is black at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                }
            }
        }
        for (int y = r.top; y < r.bottom; ++y) {
            for (const int x : {static_cast<int>(r.left), static_cast<int>(r.right - 1)}) {
                if (image.At(x, y) == 0) {
                    return Fail(name + ": its edge is black at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                }
            }
        }
    }

    void HasText(const std::string& name, const RECT& area, int minimum)
    {
        const int ink = InkPixels(image, area);
        if (ink < minimum) {
            Fail(name + ": no text (" + std::to_string(ink) + " pixels of ink)");
        }
    }

    // Everything outside the drawn rectangles is the window's black background.
    void BlackOutside(const std::vector<RECT>& drawn)
    {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                bool inside = false;
                for (const RECT& r : drawn) {
                    inside = inside || geometry::Contains(r, x, y);
                }
                if (!inside && image.At(x, y) != 0) {
                    return Fail("the background is " + ColourName(image.At(x, y)) + " at (" + std::to_string(x) + ", " +
                                std::to_string(y) + ")");
                }
            }
        }
    }

private:
    const PpmImage& image;
};

int Check(const char* path, const List* open, int highlighted, const Button* pressed)
{
    PpmImage image;
    if (const std::string error = ReadPpm(path, image); !error.empty()) {
        std::fprintf(stderr, "e2e-settings-layout: %s\n", error.c_str());
        return 2;
    }
    if (image.width != settings_layout::windowWidth || image.height != settings_layout::windowHeight) {
        std::printf("the window is %dx%d, not %dx%d\n", image.width, image.height, settings_layout::windowWidth,
                    settings_layout::windowHeight);
        return 1;
    }
    Checker check(image);
    std::vector<RECT> drawn;
    for (const Button& button : buttons) {
        drawn.push_back(button.area);
        // Inside the focus rectangle, where only the caption is.
        if (open == nullptr || !geometry::Contains(geometry::ComboListRect(open->Field(), open->VisibleItems()),
                                                   button.area.left, button.area.top)) {
            check.Outline(button.name, button.area, 0);
            check.HasText(button.name, Inset(button.area, 5, 5, 5, 5), 10);
            // Raised, the top left edge is lighter than the face; pushed in, darker.
            const std::uint32_t face = MostCommonColour(image, Inset(button.area, 2, 2, 2, 2));
            const bool lit = Luminance(image.At(button.area.left, button.area.top)) > Luminance(face);
            if (lit == (&button == pressed)) {
                check.Fail(std::string(button.name) + (lit ? " is not pushed in" : " is not raised"));
            }
        }
    }
    for (const List& list : lists) {
        const RECT field = list.Field();
        drawn.push_back(field);
        const bool covered = open != nullptr && open != &list &&
                             geometry::Contains(geometry::ComboListRect(open->Field(), open->VisibleItems()),
                                                field.left, field.top);
        if (!covered) {
            check.Outline(list.name, field, 0);
            // The text box left of the drop-down button, inside the sunken edge and the
            // focus rectangle.
            check.HasText(list.name, Inset(field, 4, 4, 2 + 16 + 2, 4), 10);
        }
    }
    if (open != nullptr) {
        const RECT field = open->Field();
        const int rows = open->VisibleItems();
        const RECT listArea = geometry::ComboListRect(field, rows);
        drawn.push_back(listArea);
        // The open list's own frame is black like the background; the rows inside are not.
        check.Outline(std::string(open->name) + " list", listArea, 1);
        std::uint32_t rowBackground[16] = {};
        for (int row = 0; row < rows && row < 16; ++row) {
            const RECT cell = Inset(geometry::ComboItemRect(field, row), 2, 1, 2, 1);
            check.HasText(std::string(open->name) + " row " + std::to_string(row), cell, 5);
            rowBackground[row] = MostCommonColour(image, cell);
        }
        // The rows that are not highlighted share one background; the highlighted row's
        // is darker, as a selection colour behind light text is.
        const int plainRow = highlighted == 0 ? 1 : 0;
        for (int row = 0; row < rows && row < 16; ++row) {
            if (row == highlighted) {
                if (rows > 1 && Luminance(rowBackground[row]) >= Luminance(rowBackground[plainRow])) {
                    check.Fail(std::string(open->name) + " row " + std::to_string(row) + " is not highlighted");
                }
            } else if (rowBackground[row] != rowBackground[plainRow]) {
                check.Fail(std::string(open->name) + " row " + std::to_string(row) + " looks highlighted");
            }
        }
    }
    check.BlackOutside(drawn);
    if (!check.failed) {
        std::printf("settings window: controls in place%s\n", open != nullptr ? ", list open" : "");
    }
    return check.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "point" && argc == 3) {
        return Point(argv[2]);
    }
    if (command == "rect" && argc == 3) {
        return Rect(argv[2]);
    }
    if (command == "items" && argc == 3) {
        return Items(argv[2]);
    }
    if (command == "check" && argc == 3) {
        return Check(argv[2], nullptr, -1, nullptr);
    }
    if (command == "check" && argc == 5 && std::string(argv[3]) == "pressed") {
        for (const Button& button : buttons) {
            if (std::string(argv[4]) == button.name) {
                return Check(argv[2], nullptr, -1, &button);
            }
        }
        std::fprintf(stderr, "e2e-settings-layout: no button '%s'\n", argv[4]);
        return 2;
    }
    if (command == "check" && argc == 5) {
        const List* open = FindList(argv[3]);
        const int highlighted = std::atoi(argv[4]);
        if (open == nullptr || highlighted < 0 || highlighted >= open->VisibleItems()) {
            std::fprintf(stderr, "e2e-settings-layout: no list '%s' with a row %s\n", argv[3], argv[4]);
            return 2;
        }
        return Check(argv[2], open, highlighted, nullptr);
    }
    std::fputs("usage: e2e-settings-layout point NAME\n"
               "       e2e-settings-layout rect resolution|colour|go|cancel\n"
               "       e2e-settings-layout items resolution|colour\n"
               "       e2e-settings-layout check CAPTURE.ppm [resolution|colour HIGHLIGHTED-ROW | pressed go|cancel]\n",
               stderr);
    return 2;
}
