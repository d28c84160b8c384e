// The drivers' one control painter, on a surface of pixels in memory: above all, what it
// draws when the surface has no font of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/portable/drivers/builtin_font.h"
#include "platform/portable/drivers/control_painter.h"
#include "platform/portable/include/controls.h"

namespace {

namespace drivers = portable::drivers;
namespace classic = portable::drivers::classic;
namespace controls = portable::controls;

// A pixel that nothing paints keeps kBackground, so comparing two surfaces pixel by pixel also
// covers the area around the control.
constexpr int kWidth = 350, kHeight = 250;
constexpr std::uint32_t kBackground = 0x123456;

// Pixels in memory; with a font, texts are only noted, as a driver's own font draws them.
class PixelSurface final : public drivers::PaintSurface {
public:
    explicit PixelSurface(bool withFont) : hasFont(withFont), pixels(kWidth * kHeight, kBackground) {}

    // An empty or reversed rectangle fails the running test, but one that reaches past the surface
    // is clipped: {-5, 10, 20, 300} fills x 0 to 19 and y 10 to 249. The expectations come before
    // the clipping because clipping could itself make a valid rectangle empty.
    void Fill(const RECT& area, std::uint32_t colour) override
    {
        EXPECT_LT(area.left, area.right);
        EXPECT_LT(area.top, area.bottom);
        const int top = std::max(0, static_cast<int>(area.top)), bottom = std::min(kHeight, static_cast<int>(area.bottom));
        const int left = std::max(0, static_cast<int>(area.left)), right = std::min(kWidth, static_cast<int>(area.right));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) pixels[static_cast<std::size_t>(y * kWidth + x)] = colour;
    }
    // The text is noted whether or not there is a font. Returning false tells the painter that
    // nothing was written, and it then draws the built-in glyphs through Fill; returning true
    // leaves the pixels untouched.
    bool Text(const RECT&, std::string_view text, std::uint32_t, drivers::TextAlign) override
    {
        texts.emplace_back(text);
        return hasFont;
    }

    // The point must lie on the surface. Row and column fold into one index, so x = 350 on row 0
    // would read the first pixel of row 1.
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }

    bool hasFont;
    std::vector<std::uint32_t> pixels;
    std::vector<std::string> texts;  // asked of the surface, in order
};

// The pixels of one colour inside an area, as points.
std::set<std::pair<int, int>> Ink(const PixelSurface& surface, const RECT& area, std::uint32_t colour)
{
    // A set of points ignores the order of painting, so two drawings can be compared, stored or
    // shifted as whole values.
    std::set<std::pair<int, int>> ink;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (surface.At(x, y) == colour) ink.insert({x, y});
    return ink;
}

// Right and bottom lie one past the last pixel, as in any RECT: points (3, 4) and (5, 4) give {3,
// 4, 6, 5}. The start value is inside out so that the first point sets all four sides; with no ink
// it comes back as {350, 250, -1, -1}, which fails the comparisons made with it.
RECT Bounds(const std::set<std::pair<int, int>>& ink)
{
    RECT r{kWidth, kHeight, -1, -1};
    for (const auto& [x, y] : ink) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
    }
    return r;
}

// Shrinks the rectangle on all four sides: kButton by 5 is {105, 85, 195, 100}. It does not check
// that anything is left.
RECT Inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

constexpr RECT kButton{100, 80, 200, 105};

// Fields not set here keep the view's own defaults. A test that needs another state changes the
// returned view before painting it, as the pressed-button test does.
portable::ControlView Button(std::string_view caption, const RECT& area = kButton)
{
    portable::ControlView view;
    view.kind = portable::ControlKind::Button;
    view.rect = area;
    view.visible = true;
    view.text = caption;
    return view;
}

// Paints the control first and its open list second on one surface, so a combo box's own text
// comes before its rows in `texts`. For a button the second call adds no text.
PixelSurface Painted(const portable::ControlView& view, bool withFont = false)
{
    PixelSurface surface(withFont);
    drivers::ControlPainter painter(surface);
    painter.PaintControl(view);
    painter.PaintOpenList(view);
    return surface;
}

}  // namespace

TEST(ControlPainter, ButtonsWithoutAFontShowTheirCaptionsInTheBuiltInFont)
{
    // Inside the edges and clear of where the focus rectangle goes.
    const RECT label = Inset(kButton, 5);
    // Holds the ink of the captions painted so far. A painter that drew the same box or
    // placeholder for every caption would fail at the second insertion.
    std::set<std::set<std::pair<int, int>>> seen;
    for (const char* caption : {"Go!", "Cancel!", "OK", "Zorble Colors"}) {
        SCOPED_TRACE(caption);
        const PixelSurface surface = Painted(Button(caption));
        EXPECT_EQ(surface.texts, std::vector<std::string>{caption});  // the surface was asked first
        // The whole button is searched, not just the label, so that a stray text-coloured pixel
        // near the edge widens the bounds and fails the checks below.
        const auto ink = Ink(surface, kButton, classic::windowText);
        // A loose lower limit of eight pixels a character: "Go!" needs at least 24, "Zorble
        // Colors" 104.
        EXPECT_GE(ink.size(), 8u * std::string_view(caption).size());
        const RECT bounds = Bounds(ink);
        EXPECT_GE(bounds.left, label.left);
        EXPECT_LE(bounds.right, label.right);
        EXPECT_GE(bounds.top, label.top);
        EXPECT_LE(bounds.bottom, label.bottom);
        // Centred across the button (each caption starts with a glyph that fills its first
        // column), one line of capitals high.
        const int leftMargin = bounds.left - kButton.left;
        // The right margin is reckoned from the text's nominal width instead of bounds.right,
        // because a last glyph need not put ink in its last column.
        const int rightMargin = kButton.right - (bounds.left + drivers::BuiltinTextWidth(caption));
        // An odd remainder cannot be halved: 83 spare pixels leave 41 on one side and 42 on the
        // other.
        EXPECT_LE(std::abs(leftMargin - rightMargin), 1);
        // The seven rows hold because each of the four captions has a capital and none has a
        // letter that hangs below the line. A new caption with a g or a y would need another
        // height.
        EXPECT_EQ(bounds.bottom - bounds.top, 7);
        EXPECT_TRUE(seen.insert(ink).second) << "another caption drew the same pixels";
    }
}

TEST(ControlPainter, PressedButtonsCaptionSinksByOnePixel)
{
    // The three outer pixels are left out so that the button's edge does not count as caption. The
    // caption still fits after it sinks: the test above keeps it within 5 of the edge, so one
    // pixel further is within 4.
    const auto raised = Ink(Painted(Button("Go!")), Inset(kButton, 3), classic::windowText);
    portable::ControlView pressedView = Button("Go!");
    pressedView.pressed = true;
    const auto pressed = Ink(Painted(pressedView), Inset(kButton, 3), classic::windowText);
    std::set<std::pair<int, int>> moved;
    // Every raised pixel goes one right and one down. Comparing whole sets also catches pixels
    // lost or added on the way, which comparing bounds would miss.
    for (const auto& [x, y] : raised) moved.insert({x + 1, y + 1});
    EXPECT_EQ(pressed, moved);
}

TEST(ControlPainter, TextsThatDoNotFitAreCutAtTheirBox)
{
    // A narrow button with a long caption draws exactly what an empty one draws outside its
    // label box.
    const RECT narrow{100, 80, 160, 105};
    // The empty button supplies the expected edge and face, so the test needs no knowledge of how
    // they are drawn.
    const PixelSurface bare = Painted(Button("", narrow));
    const PixelSurface crowded = Painted(Button("A caption far too long for its button", narrow));
    const RECT label = Inset(narrow, 2);
    int inside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (controls::Contains(label, x, y)) {
                inside += crowded.At(x, y) != bare.At(x, y) ? 1 : 0;
            } else {
                // Stops at the first wrong pixel; a caption that spilled over could otherwise
                // report a failure for each pixel it touched.
                ASSERT_EQ(crowded.At(x, y), bare.At(x, y)) << "at (" << x << ", " << y << ")";
            }
        }
    // Without this the test would also pass if the long caption were not drawn at all.
    EXPECT_GT(inside, 50);
}

TEST(ControlPainter, ComboBoxAndItsOpenListWithoutAFont)
{
    const std::vector<std::string> items{"Zorble Colors", "Red", "Green", "Blue"};
    portable::ControlView view;
    view.kind = portable::ControlKind::ComboBox;
    view.rect = controls::ComboFieldRect(10, 40, 200);
    view.visible = true;
    view.items = items;
    // The view is filled by hand, so selection and text have to be kept in step here: item 2 is
    // "Green".
    view.selection = 2;
    view.text = items[2];
    view.visibleItems = 4;
    // The text box inside the sunken edge, left of the drop-down button.
    const RECT textBox{view.rect.left + 3, view.rect.top + 3, view.rect.right - 3 - drivers::scrollBarWidth,
                       view.rect.bottom - 3};

    {
        SCOPED_TRACE("closed, not focused: black on white, from the left");
        const PixelSurface surface = Painted(view);
        const RECT bounds = Bounds(Ink(surface, textBox, classic::windowText));
        EXPECT_EQ(bounds.left, textBox.left + drivers::textIndent);
        // The bounds can equal the nominal width because the ink of "Green" reaches both the first
        // and the last column of the text.
        EXPECT_EQ(bounds.right - bounds.left, drivers::BuiltinTextWidth("Green"));
    }
    {
        SCOPED_TRACE("focused: white on the selection colour");
        // The blocks share one view and build on each other: focus set here is still set when the
        // list is opened below.
        view.focused = true;
        const PixelSurface surface = Painted(view);
        const RECT inner = Inset(textBox, 1);  // inside the focus rectangle
        EXPECT_GE(Ink(surface, inner, classic::selectionText).size(), 30u);
        EXPECT_TRUE(Ink(surface, inner, classic::windowText).empty());
    }
    {
        SCOPED_TRACE("open: every row its text, the highlighted one white");
        view.dropped = true;
        // The highlight (row 1) differs from the selection (row 2) on purpose: the white text must
        // follow the highlight.
        view.highlight = 1;
        const PixelSurface surface = Painted(view);
        // The first "Green" is the closed box's own text; the four after it are the rows from top
        // to bottom.
        EXPECT_EQ(surface.texts, (std::vector<std::string>{"Green", "Zorble Colors", "Red", "Green", "Blue"}));
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            const RECT cell = Inset(controls::ComboItemRect(view.rect, row), 1);
            const std::uint32_t ink = row == 1 ? classic::selectionText : classic::windowText;
            const auto pixels = Ink(surface, cell, ink);
            EXPECT_GE(pixels.size(), 15u);
            EXPECT_EQ(Bounds(pixels).left, cell.left + drivers::textIndent);
        }
    }
}

TEST(ControlPainter, SurfaceWithAFontWritesEveryText)
{
    // The built-in font draws nothing then: the button's pixels are those of an empty one.
    const PixelSurface withFont = Painted(Button("Go!"), true);
    EXPECT_EQ(withFont.texts, std::vector<std::string>{"Go!"});
    // The reference is painted without a font and with an empty caption, so any glyph drawn beside
    // the surface's own font would show as a difference.
    EXPECT_EQ(withFont.pixels, Painted(Button("")).pixels);
}

// A top-level window's controls as the layer hands them to a driver.
class ControlsHost final : public portable::DriverHost {
public:
    ControlsHost(HWND topLevel, std::vector<portable::ControlView> shown) : window(topLevel), views(std::move(shown))
    {
    }

    void KeyEvent(bool, UINT, UINT, bool, bool) override {}
    void MouseMove(HWND, int, int, int, int) override {}
    void MouseMotion(int, int) override {}
    void MouseButton(HWND, int, bool, int, int) override {}
    void MouseWheel(int) override {}
    void CloseRequest(HWND) override {}
    void FocusChange(HWND, bool) override {}
    void MovedOrMinimised(HWND) override {}
    std::string_view WindowTitle(HWND) const override { return {}; }
    std::string_view WindowClass(HWND) const override { return {}; }
    HWND FindTopLevelWindow(std::string_view) const override { return nullptr; }
    // Another window's handle gets no controls at all, so a painter that asked about the wrong
    // window would paint nothing.
    int ControlCount(HWND topLevel) const override { return topLevel == window ? static_cast<int>(views.size()) : 0; }
    // The view is written only when the answer is true; for a foreign window or an index outside
    // the list the caller's view stays as it was.
    bool GetControl(HWND topLevel, int index, portable::ControlView& view) const override
    {
        if (topLevel != window || index < 0 || index >= static_cast<int>(views.size())) {
            return false;
        }
        view = views[static_cast<std::size_t>(index)];
        return true;
    }

private:
    HWND window;
    std::vector<portable::ControlView> views;
};

TEST(ControlPainter, WindowControlsUnderTheirOpenListsAndOneListForAPopUp)
{
    // An invented handle is enough, since the host does nothing with it but compare it.
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x40});
    const std::vector<std::string> colours{"Red", "Green"};
    const std::vector<std::string> sizes{"Big"};
    const auto openBox = [](const std::vector<std::string>& items, int top) {
        portable::ControlView view;
        view.kind = portable::ControlKind::ComboBox;
        view.rect = controls::ComboFieldRect(10, top, 150);
        view.visible = true;
        view.items = items;
        view.selection = 0;
        view.text = items[0];
        view.dropped = true;
        view.visibleItems = static_cast<int>(items.size());
        return view;
    };
    const portable::ControlView ok = Button("OK");
    const portable::ControlView colour = openBox(colours, 10);
    const portable::ControlView size = openBox(sizes, 120);
    portable::ControlView hiddenColour = colour;
    hiddenColour.visible = false;
    // Still marked as dropped, but with no rows to show: the mark alone must not make it the list
    // that pops up.
    portable::ControlView colourWithoutRows = colour;
    colourWithoutRows.visibleItems = 0;

    struct Case {
        const char* name;
        std::vector<portable::ControlView> controls;
        bool popUp;
        // Index of the control whose list is left to a pop-up, or -1 when there is none.
        int listed;
        std::vector<std::string> texts;  // in the order painted
    };
    // In the first case the controls are 0, 1 and 2. The result 1 names the colour box, so its
    // rows "Red" and "Green" are missing from the texts, while the second open list still adds its
    // row "Big" after all the boxes. A hidden control keeps its index, which is why the size box
    // is 1 in the third case.
    const Case cases[] = {
        {"the first open list pops up, a second stays inside", {ok, colour, size}, true, 1, {"OK", "Red", "Big", "Big"}},
        {"where pop-ups fail, every list stays inside", {ok, colour, size}, false, -1, {"OK", "Red", "Big", "Red", "Green", "Big"}},
        {"a hidden box and its list are left out", {hiddenColour, size}, true, 1, {"Big"}},
        {"a list that shows no rows is none to pop up", {colourWithoutRows, size}, true, 1, {"Red", "Big"}},
        {"a window without controls", {}, true, -1, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ControlsHost host(window, test.controls);
        // With a font of its own the surface notes the texts in painting order, which is all these
        // cases compare.
        PixelSurface surface(true);
        EXPECT_EQ(drivers::PaintWindowControls(host, window, surface, test.popUp), test.listed);
        EXPECT_EQ(surface.texts, test.texts);
    }
}

TEST(BuiltinFont, EveryPrintableCharacterHasAGlyphOfItsOwn)
{
    // Flattens a character's cell row by row into one list of bits, so glyphs can be compared and
    // kept in a set.
    auto glyph = [](unsigned char c) {
        std::vector<bool> ink;
        for (int row = 0; row < drivers::builtinGlyphRows; ++row)
            for (int column = 0; column < drivers::builtinGlyphWidth; ++column)
                ink.push_back(drivers::BuiltinGlyphInk(c, column, row));
        return ink;
    };
    const std::vector<bool> blank(drivers::builtinGlyphRows * drivers::builtinGlyphWidth, false);
    // 0x7F lies just past the printable range and serves as the sample of the glyph drawn for
    // characters the font lacks.
    const std::vector<bool> missing = glyph(0x7F);
    std::set<std::vector<bool>> seen;
    for (int c = 0x20; c <= 0x7E; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        const std::vector<bool> ink = glyph(static_cast<unsigned char>(c));
        // Works both ways: the space must be blank, and no other printable character may be.
        EXPECT_EQ(ink == blank, c == ' ');
        EXPECT_NE(ink, missing);
        EXPECT_TRUE(seen.insert(ink).second) << "the same glyph as another character";
        // Nothing outside the glyph's part of its cell.
        EXPECT_FALSE(drivers::BuiltinGlyphInk(static_cast<unsigned char>(c), drivers::builtinGlyphWidth, 0));
        EXPECT_FALSE(drivers::BuiltinGlyphInk(static_cast<unsigned char>(c), 0, drivers::builtinGlyphRows));
    }
    // Characters the font lacks: controls and the upper half of the code page.
    for (const unsigned char c : {0x01, 0x1F, 0x80, 0xE9, 0xFF}) EXPECT_EQ(glyph(c), missing);
    // A character the font lacks must leave a visible mark and not pass for a space.
    EXPECT_NE(missing, blank);
    EXPECT_EQ(drivers::BuiltinTextWidth(""), 0);
    // The gap after the last character does not count, so n characters take n cells less one
    // pixel; an empty text is 0 wide, not -1.
    EXPECT_EQ(drivers::BuiltinTextWidth("Go!"), 3 * drivers::builtinCellWidth - 1);
}
