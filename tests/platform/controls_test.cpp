// The predefined controls driven by the scripted user: clicks at the shared geometry, keys.

#include <gtest/gtest.h>

#include <string>

#include "app/settings_layout.h"
#include "platform/portable/include/controls.h"
#include "platform/portable/user32/driver_host.h"
#include "tests/platform/platform_test_support.h"

using namespace platform_test;
namespace controls = portable::controls;

namespace {

// The controls where the settings window puts its first list and its Go! button, the list
// filled with the colour list's items.
constexpr settings_layout::Place comboPlace = settings_layout::resolutionList;
constexpr settings_layout::Place buttonPlace = settings_layout::goButton;
constexpr RECT buttonArea = buttonPlace.Area();

// Filled by Parent below. The list and the sender list are globals because a window procedure has
// no access to the fixture, so tests clear them before the part they check.
std::vector<int> g_commands;  // notification codes the parent received, in order
std::vector<LPARAM> g_senders;

// Records each WM_COMMAND as one number. BN_CLICKED is 0, so a click is noted as the negated
// control id and the Go! button (id 1) gives -1; a combo box's code is kept as it is, such as
// CBN_SELCHANGE, which is 1. The sign keeps the two apart.
LRESULT CALLBACK Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        g_commands.push_back(HIWORD(wParam) == 0 ? -static_cast<int>(LOWORD(wParam)) : HIWORD(wParam));
        g_senders.push_back(lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The closed box only. The child window is created with comboPlace.height, but its field is just
// comboFieldHeight high.
constexpr RECT comboField = controls::ComboFieldRect(comboPlace.x, comboPlace.y, comboPlace.width);

POINT FieldCentre() { return controls::Centre(comboField); }

// Counts rows on the screen, not items: once the list is scrolled by three, row 0 shows item 3. It
// also takes the list to be below its box.
POINT ItemCentre(int row) { return controls::Centre(controls::ComboItemRect(comboField, row)); }

std::vector<headless::Event> ClickAt(POINT p) { return headless::Click("Settings", p.x, p.y); }

// Lays several scripts end to end, so a case can mix whole clicks, key presses and single events
// in one sequence.
std::vector<headless::Event> Join(std::initializer_list<std::vector<headless::Event>> parts)
{
    std::vector<headless::Event> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// More items than an open list shows.
const char* const twelveItems[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};

// Gives each test a shown window with a combo box on its first item and a Go! button. Tests queue
// input with headless::Play and run it with Pump; messages sent with SendMessageA take effect at
// once.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanSlate();
        // The records outlive a test, so what an earlier one left has to go before the new window
        // can report anything.
        g_commands.clear();
        g_senders.clear();
        settings = MakeWindow("Settings", settings_layout::windowWidth, settings_layout::windowHeight, Parent);
        // The order of creation matters: the tests ask the driver host for the combo box as
        // control 0 and the button as control 1. The ids 0 and 1 are separate from that and reach
        // Parent through WM_COMMAND.
        combo = MakeChild("ComboBox", "", settings, 0, comboPlace.x, comboPlace.y, comboPlace.width, comboPlace.height,
                          CBS_DROPDOWNLIST);
        button = MakeChild("Button", "Go!", settings, 1, buttonPlace.x, buttonPlace.y, buttonPlace.width,
                           buttonPlace.height);
        for (const char* item : settings_layout::colourItems)
            SendMessageA(combo, CB_ADDSTRING, 255, reinterpret_cast<LPARAM>(item));
        // Comes after the items are added, because an index can be selected only once the list
        // holds it.
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        ShowWindow(settings, SW_SHOW);
        Pump();
    }
    void TearDown() override { CleanSlate(); }

    // Gives CB_ERR, which is -1, when nothing is selected.
    LRESULT Selection() const { return SendMessageA(combo, CB_GETCURSEL, 0, 0); }

    // Gives the list these items (each added with `addParam` as CB_ADDSTRING's unused
    // wParam) and selects one.
    template <typename Items>
    void Refill(const Items& items, int selected, WPARAM addParam = 255)
    {
        // Emptying the list drops the selection with it, so what a previous case selected cannot
        // carry over.
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        for (const auto& item : items) SendMessageA(combo, CB_ADDSTRING, addParam, reinterpret_cast<LPARAM>(Text(item)));
        // A `selected` of -1 becomes the all-ones WPARAM by which CB_SETCURSEL clears the
        // selection.
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }
    // The two overloads let Refill take arrays of literals as well as vectors of strings. The
    // pointer is needed just for the duration of the message, while the item is still alive.
    static const char* Text(const char* item) { return item; }
    static const char* Text(const std::string& item) { return item.c_str(); }

    // Plays the script with no notification recorded yet: afterwards every event has been
    // taken, and the list is closed on `selection`.
    void PlayThenExpectClosedOn(const std::vector<headless::Event>& script, LRESULT selection)
    {
        // Drops what the preparation caused, such as CBN_SETFOCUS from a SetFocus call. The
        // senders are not cleared here; a test that checks them does that itself.
        g_commands.clear();
        headless::Play(script);
        Pump();
        // An event left in the queue would be played into the next case.
        EXPECT_EQ(headless::PendingEvents(), 0u);
        EXPECT_EQ(Selection(), selection);
        EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    }

    HWND settings = nullptr;
    HWND combo = nullptr;
    HWND button = nullptr;
};

}  // namespace

TEST_F(Controls, ComboBoxHandlesTheUsersClicksAndKeys)
{
    const int selectionChanged = CBN_SELCHANGE;
    // Every case starts from item 0 with the focus on the parent window, so the first click on the
    // box also yields CBN_SETFOCUS.
    struct Case {
        const char* what;
        std::vector<headless::Event> script;
        LRESULT selection;
        std::vector<int> notifications;
    };
    // The place of CBN_SELCHANGE depends on the input. A mouse pick reports it once, after the
    // list has closed; a key in the open list reports it at each move, before CBN_SELENDOK. After
    // a cancel it appears once more only if keys had moved the selection: open, Down, Escape goes
    // 0, 1, 0 and reports two changes.
    const Case cases[] = {
        {"click the box, then an item",
         Join({ClickAt(FieldCentre()), ClickAt(ItemCentre(2))}),
         2,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, selectionChanged}},
        {"click the box, then the item already selected",
         Join({ClickAt(FieldCentre()), ClickAt(ItemCentre(0))}),
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
        {"click the box, then elsewhere",
         Join({ClickAt(FieldCentre()), ClickAt(POINT{300, 130})}),
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"click the box twice",
         Join({ClickAt(FieldCentre()), ClickAt(FieldCentre())}),
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"open, Down, Down, Return",
         Join({ClickAt(FieldCentre()), headless::KeyPress(VK_DOWN), headless::KeyPress(VK_DOWN),
               headless::KeyPress(VK_RETURN)}),
         2,
         {CBN_SETFOCUS, CBN_DROPDOWN, selectionChanged, selectionChanged, CBN_SELENDOK, CBN_CLOSEUP}},
        {"open, Down, Escape restores",
         Join({ClickAt(FieldCentre()), headless::KeyPress(VK_DOWN), headless::KeyPress(VK_ESCAPE)}),
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, selectionChanged, CBN_SELENDCANCEL, CBN_CLOSEUP, selectionChanged}},
        {"press on the box, release over an item",
         Join({{headless::MouseDown("Settings", FieldCentre().x, FieldCentre().y),
                headless::MouseMove("Settings", ItemCentre(3).x, ItemCentre(3).y),
                headless::MouseUp("Settings", ItemCentre(3).x, ItemCentre(3).y)}}),
         3,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, selectionChanged}},
        // In the closed list a key's new selection is ended at once; Down at the last item
        // changes nothing.
        {"pick an item, then Down and Up on the closed focused list",
         Join({ClickAt(FieldCentre()), ClickAt(ItemCentre(3)), headless::KeyPress(VK_DOWN),
               headless::KeyPress(VK_UP)}),
         2,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, selectionChanged, CBN_SELENDOK, selectionChanged}},
        {"click an item area while the list is closed hits the other control or nothing",
         ClickAt(ItemCentre(1)),
         0,
         {}},
        // The window manager moving the window takes the mouse: the list closes as it was.
        {"open, the window is moved",
         Join({ClickAt(FieldCentre()), {headless::Moved("Settings", 40, 60)}}),
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {"open, Down, the window is moved: the selection goes back",
         Join({ClickAt(FieldCentre()), headless::KeyPress(VK_DOWN), {headless::Moved("Settings", 0, 0)}}),
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, selectionChanged, CBN_SELENDCANCEL, CBN_CLOSEUP, selectionChanged}},
        {"press on the box, the window is moved, release over an item",
         {headless::MouseDown("Settings", FieldCentre().x, FieldCentre().y), headless::Moved("Settings", 40, 60),
          headless::MouseMove("Settings", ItemCentre(3).x, ItemCentre(3).y),
          headless::MouseUp("Settings", ItemCentre(3).x, ItemCentre(3).y)},
         0,
         {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        // Takes the focus off the list, so that clicking it gives the focus anew in every case.
        SetFocus(settings);
        PlayThenExpectClosedOn(c.script, c.selection);
        // Focus leaving the list cancels the selection and tells the parent too; drop that
        // tail for the comparison.
        SetFocus(settings);
        const std::size_t count = g_commands.size();
        // Both codes must match, in this order, so a case whose own script ends in a cancel keeps
        // its CBN_SELENDCANCEL. The test for two entries comes first because `count - 2` would
        // wrap round on a shorter list.
        if (count >= 2 && g_commands[count - 2] == CBN_SELENDCANCEL && g_commands[count - 1] == CBN_KILLFOCUS)
            g_commands.resize(count - 2);
        EXPECT_EQ(g_commands, c.notifications);
    }
}

// Opens the list and moves the pointer over row 2 without clicking, then compares what a driver is
// told with the geometry the clicks were aimed at.
TEST_F(Controls, OpenListIsVisibleToDriversAtTheSharedGeometry)
{
    headless::Play(ClickAt(FieldCentre()));
    headless::Play(headless::MouseMove("Settings", ItemCentre(2).x, ItemCentre(2).y));
    Pump();
    portable::DriverHost& host = portable::Host();
    ASSERT_EQ(host.ControlCount(settings), 2);
    portable::ControlView view;
    ASSERT_TRUE(host.GetControl(settings, 0, view));
    EXPECT_EQ(view.window, combo);
    EXPECT_EQ(view.kind, portable::ControlKind::ComboBox);
    EXPECT_EQ(view.rect.top, comboPlace.y);
    // The rectangle of the box stays that of the closed field while its list is open; the rows
    // have a rectangle of their own.
    EXPECT_EQ(view.rect.bottom, comboPlace.y + controls::comboFieldHeight);
    EXPECT_EQ(view.rect.right, comboPlace.x + comboPlace.width);
    EXPECT_TRUE(view.dropped);
    EXPECT_TRUE(view.focused);
    EXPECT_TRUE(view.visible);
    // Hovering moves the highlight alone. The selection, and with it the text in the box, stays at
    // item 0 until a row is picked.
    EXPECT_EQ(view.highlight, 2);
    EXPECT_EQ(view.selection, 0);
    EXPECT_EQ(view.text, "Zorble Colors");
    EXPECT_EQ(view.visibleItems, 4);
    ASSERT_EQ(view.items.size(), 4u);
    EXPECT_EQ(view.items[3], "Blue");
    ASSERT_TRUE(host.GetControl(settings, 1, view));
    EXPECT_EQ(view.kind, portable::ControlKind::Button);
    EXPECT_EQ(view.text, "Go!");
    EXPECT_EQ(view.rect.left, buttonArea.left);
    EXPECT_EQ(view.rect.bottom, buttonArea.bottom);
    // One past the last control: asking for it fails, which ends a walk over the controls.
    EXPECT_FALSE(host.GetControl(settings, 2, view));
    RECT client{};
    GetClientRect(combo, &client);
    // Neither the full height given at creation nor the open list enlarges the window's client
    // area.
    EXPECT_EQ(client.bottom, controls::comboFieldHeight);
}

TEST_F(Controls, ButtonClicksOnReleaseOverIt)
{
    const POINT centre = controls::Centre(buttonArea);
    struct Case {
        const char* what;
        std::vector<headless::Event> script;
        int clicks;
    };
    // A click needs both press and release over the button, with the mouse held in between;
    // leaving and coming back is allowed, but a move of the window ends it. The space bar case
    // expects 2: the mouse click counts as one and gives the button the focus, and the key adds
    // the second.
    const Case cases[] = {
        {"click", ClickAt(centre), 1},
        {"press, leave, release outside",
         {headless::MouseDown("Settings", centre.x, centre.y), headless::MouseMove("Settings", 10, 130),
          headless::MouseUp("Settings", 10, 130)},
         0},
        {"press, leave, come back, release",
         {headless::MouseDown("Settings", centre.x, centre.y), headless::MouseMove("Settings", 10, 130),
          headless::MouseMove("Settings", centre.x, centre.y), headless::MouseUp("Settings", centre.x, centre.y)},
         1},
        {"space bar on the focused button", Join({ClickAt(centre), headless::KeyPress(VK_SPACE)}), 2},
        {"a right click does nothing", headless::Click("Settings", centre.x, centre.y, 1), 0},
        {"press, the window is moved, release over it",
         {headless::MouseDown("Settings", centre.x, centre.y), headless::Moved("Settings", 40, 60),
          headless::MouseUp("Settings", centre.x, centre.y)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(settings);
        g_commands.clear();
        g_senders.clear();
        headless::Play(c.script);
        Pump();
        // One -1 for each click, so two clicks expect {-1, -1} and none expects an empty list.
        std::vector<int> expected(static_cast<std::size_t>(c.clicks), -1);  // id 1, BN_CLICKED
        EXPECT_EQ(g_commands, expected);
        for (LPARAM sender : g_senders) EXPECT_EQ(sender, reinterpret_cast<LPARAM>(button));
    }
}

TEST_F(Controls, ComboBoxMessages)
{
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // CB_ADDSTRING answers with the new item's index, which shows that "320x240" went behind
    // "640x480" although it sorts before it.
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 255, reinterpret_cast<LPARAM>("640x480")), 0);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 255, reinterpret_cast<LPARAM>("320x240")), 1);  // not sorted
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    char text[16] = {};
    // The answer is the length without the terminating null: 7 characters, so 8 bytes of the
    // buffer are written.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_STREQ(text, "320x240");
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0), 7);
    // Clearing the selection answers CB_ERR even though it works, so the next line asks for the
    // selection to confirm it.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(g_commands.empty());  // the program's own changes notify nobody
}

// Opens the list on item 2, moves to item 3 by key, lets the program edit the items and then
// presses Escape. The cancel must return to the item the list was opened on, wherever the edit has
// moved it, or to no selection if that item is gone.
TEST_F(Controls, CancelledListKeepsItsSelectionInsideTheList)
{
    struct Case {
        const char* what;
        void (*edit)(HWND combo);  // done by the program while the list is open
        LRESULT selection;         // after the list is cancelled
        const char* text;          // of the selected item, shown in the closed box
    };
    // The remembered index follows the edits: deleting item 0 turns 2 into 1, inserting at 0 turns
    // it into 3, and deleting item 2 itself leaves CB_ERR. Adding a new item after emptying the
    // list does not bring a selection back.
    static const Case cases[] = {
        {"nothing changes", [](HWND) {}, 2, "Green"},
        {"the item the list moved to is deleted", [](HWND c) { SendMessageA(c, CB_DELETESTRING, 3, 0); }, 2,
         "Green"},
        {"an item before the one it opened with is deleted", [](HWND c) { SendMessageA(c, CB_DELETESTRING, 0, 0); }, 1,
         "Green"},
        {"the item it opened with is deleted", [](HWND c) { SendMessageA(c, CB_DELETESTRING, 2, 0); }, CB_ERR, ""},
        {"the last two items are deleted",
         [](HWND c) {
             // The higher index goes first. Deleting item 2 first would move "Blue" down to 2, and
             // index 3 would no longer name an item.
             SendMessageA(c, CB_DELETESTRING, 3, 0);
             SendMessageA(c, CB_DELETESTRING, 2, 0);
         },
         CB_ERR, ""},
        {"the list is emptied", [](HWND c) { SendMessageA(c, CB_RESETCONTENT, 0, 0); }, CB_ERR, ""},
        {"the list is emptied and filled again",
         [](HWND c) {
             SendMessageA(c, CB_RESETCONTENT, 0, 0);
             SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Red"));
         },
         CB_ERR, ""},
        {"an item is inserted before it",
         [](HWND c) { SendMessageA(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Black")); }, 3, "Green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Refill(settings_layout::colourItems, 2);
        SetFocus(settings);
        // Opened on "Green", moved to "Blue" by the keyboard.
        headless::Play(Join({ClickAt(FieldCentre()), headless::KeyPress(VK_DOWN)}));
        Pump();
        // A key in the open list moves the real selection, not just the highlight, so there is
        // something for Escape to undo.
        ASSERT_EQ(Selection(), 3);
        // Called straight from the test between two pumps, while the list is still open.
        c.edit(combo);
        headless::Play(headless::KeyPress(VK_ESCAPE));
        Pump();
        ASSERT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        const LRESULT selection = Selection();
        EXPECT_EQ(selection, c.selection);
        // Holds for CB_ERR as well: with an emptied list it compares -1 with 0.
        EXPECT_LT(selection, SendMessageA(combo, CB_GETCOUNT, 0, 0));
        portable::ControlView view;
        ASSERT_TRUE(portable::Host().GetControl(settings, 0, view));
        EXPECT_EQ(view.text, c.text);
    }
}

TEST_F(Controls, OpenListShrunkFromBelowStillShowsItems)
{
    Refill(twelveItems, 0, 0);
    const int shown = controls::ComboVisibleItems(comboPlace.height, 12);
    // The test needs a list that scrolls; if all twelve items fitted, topItem would stay 0 and
    // nothing would be checked.
    ASSERT_LT(shown, 12);
    SetFocus(settings);
    headless::Play(ClickAt(FieldCentre()));
    // Eleven steps take the highlight from item 0 to item 11, which pulls the visible rows down to
    // the end.
    for (int i = 0; i < 11; ++i) headless::Play(headless::KeyPress(VK_DOWN));
    Pump();
    portable::ControlView view;
    ASSERT_TRUE(portable::Host().GetControl(settings, 0, view));
    ASSERT_TRUE(view.dropped);
    ASSERT_EQ(view.topItem, 12 - shown);  // scrolled to the end

    // Items go from the end while the list shows it; every row still shows an item.
    for (int count = 11; count >= 1; --count) {
        SCOPED_TRACE(count);
        // `count` is the index of the last item and also the number left after it is deleted: the
        // first pass deletes item 11 and leaves 11, the final one leaves item 0 alone.
        ASSERT_EQ(SendMessageA(combo, CB_DELETESTRING, static_cast<WPARAM>(count), 0), count);
        ASSERT_TRUE(portable::Host().GetControl(settings, 0, view));
        EXPECT_EQ(view.items.size(), static_cast<std::size_t>(count));
        // The list keeps its full number of rows until fewer items remain than it can show, then
        // shrinks with them.
        EXPECT_EQ(view.visibleItems, std::min(shown, count));
        EXPECT_GE(view.topItem, 0);
        // As items go, the scroll position has to move back too. A topItem left at 12 - shown
        // would put rows past the last item after the very first deletion.
        EXPECT_LE(view.topItem + view.visibleItems, count);
        EXPECT_LT(view.highlight, count);
        EXPECT_LT(view.selection, count);
    }
    headless::Play(headless::KeyPress(VK_ESCAPE));
    Pump();
    // Escape goes back to item 0, on which the list was opened and which the loop did not delete.
    EXPECT_EQ(Selection(), 0);
}

namespace {

// The keys that type text into the focused control: letters and digits as their virtual
// keys, capitals with Shift held.
std::vector<headless::Event> Type(std::string_view text)
{
    std::vector<headless::Event> events;
    for (const char c : text) {
        const bool capital = c >= 'A' && c <= 'Z';
        // Letter and digit keys have the codes of the capital letters and digits themselves, so
        // 'g' becomes 'G' (0x47) and '3' stays 0x33. Other characters do not map this way: '.' is
        // 0x2E, which is the Delete key.
        const UINT key = c >= 'a' && c <= 'z' ? static_cast<UINT>(c - 'a' + 'A') : static_cast<UINT>(c);
        // Shift is pressed and released around each capital by itself, so it does not stay down
        // for a small letter that follows.
        if (capital) events.push_back(headless::KeyDown(VK_SHIFT));
        events.push_back(headless::KeyDown(key));
        events.push_back(headless::KeyUp(key));
        if (capital) events.push_back(headless::KeyUp(VK_SHIFT));
    }
    return events;
}

}  // namespace

TEST_F(Controls, ComboBoxSelectsTheNextItemStartingWithATypedCharacter)
{
    const std::vector<std::string> colours{"Zorble Colors", "Red", "Green", "Blue"};
    const std::vector<std::string> reds{"Red", "Rose", "green", "Ruby"};
    const std::vector<std::string> sizes{"320x240", "640x480"};
    const int selectionChanged = CBN_SELCHANGE;
    // In the closed list each new selection is ended at once, then reported.
    const int ended = CBN_SELENDOK;
    struct Case {
        const char* what;
        // A reference to one of the lists above, which therefore have to be declared before the
        // cases and outlive them.
        const std::vector<std::string>& items;
        int selected;  // before the keys; -1 none
        std::vector<headless::Event> script;
        LRESULT selection;
        std::vector<int> notifications;
    };
    // The search begins after the current item and wraps round. On the second list "rrr" goes from
    // 0 to "Rose" (1), to "Ruby" (3) and back to "Red" (0), three changes in all. When the search
    // comes round to the item already selected, nothing is reported.
    const Case cases[] = {
        {"g on the closed list picks Green", colours, 0, Type("g"), 2, {ended, selectionChanged}},
        {"a capital picks the same", colours, 0, Type("G"), 2, {ended, selectionChanged}},
        {"b goes forward past the others", colours, 1, Type("b"), 3, {ended, selectionChanged}},
        {"z goes round past the end", colours, 3, Type("z"), 0, {ended, selectionChanged}},
        {"a letter no item starts with changes nothing", colours, 1, Type("x"), 1, {}},
        {"the only item with its letter stays, without a notification", colours, 2, Type("g"), 2, {}},
        {"the same letter again walks through its items and round", reds, 0, Type("rrr"), 0,
         {ended, selectionChanged, ended, selectionChanged, ended, selectionChanged}},
        {"capitals and small letters are one", reds, 0, Type("G"), 2, {ended, selectionChanged}},
        {"without a selection the first item with the letter", reds, -1, Type("r"), 0, {ended, selectionChanged}},
        {"digits too", sizes, 1, Type("3"), 0, {ended, selectionChanged}},
        {"space and other keys without an item do nothing", colours, 1, headless::KeyPress(VK_SPACE), 1, {}},
        {"in the open list a letter moves the highlight; Return takes it", colours, 0,
         Join({ClickAt(FieldCentre()), Type("b"), headless::KeyPress(VK_RETURN)}), 3,
         {CBN_DROPDOWN, selectionChanged, CBN_SELENDOK, CBN_CLOSEUP}},
        {"in the open list Escape undoes the letter", colours, 0,
         Join({ClickAt(FieldCentre()), Type("r"), headless::KeyPress(VK_ESCAPE)}), 0,
         {CBN_DROPDOWN, selectionChanged, CBN_SELENDCANCEL, CBN_CLOSEUP, selectionChanged}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Refill(c.items, c.selected);
        // Focus is given before the script runs and its notification is then cleared, so the cases
        // that click the box expect no CBN_SETFOCUS.
        SetFocus(combo);
        Pump();
        PlayThenExpectClosedOn(c.script, c.selection);
        EXPECT_EQ(g_commands, c.notifications);
        // Every notification came from the list.
        for (LPARAM sender : g_senders) EXPECT_EQ(sender, reinterpret_cast<LPARAM>(combo));
        // PlayThenExpectClosedOn clears the codes but not the senders, so they are dropped here
        // for the next case.
        g_senders.clear();
    }
}

TEST_F(Controls, ComboBoxListAndWheelTurnOneItemPerNotch)
{
    const int selectionChanged = CBN_SELCHANGE;
    // Each notch's new selection in the closed list is ended at once, then reported.
    const int ended = CBN_SELENDOK;
    struct Case {
        const char* what;
        std::vector<int> turns;  // WM_MOUSEWHEEL deltas, positive away from the user
        LRESULT selection;       // from "Zorble Colors" (0)
        std::vector<int> notifications;
    };
    // Parts of a notch add up to WHEEL_DELTA (120) as long as the direction stays the same: four
    // times -30 is one item. In the last case 30 discards the -90 before it, and the next -90
    // discards the 30; a plain sum of -150 would have moved one item. Turns past either end report
    // nothing for the missing items.
    const Case cases[] = {
        {"one notch towards the user: the next item", {-WHEEL_DELTA}, 1, {ended, selectionChanged}},
        {"one notch away at the first item: nothing", {WHEEL_DELTA}, 0, {}},
        {"down two, up one", {-WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA}, 1,
         {ended, selectionChanged, ended, selectionChanged, ended, selectionChanged}},
        {"two notches at once are two items, each told", {-2 * WHEEL_DELTA}, 2, {ended, selectionChanged, ended, selectionChanged}},
        {"past the last item it stops there", {-10 * WHEEL_DELTA}, 3,
         {ended, selectionChanged, ended, selectionChanged, ended, selectionChanged}},
        {"quarter notches add up to one", {-30, -30, -30, -30}, 1, {ended, selectionChanged}},
        {"three quarters are not a notch", {-30, -30, -30}, 0, {}},
        {"turning back forgets the other way's part", {-90, 30, -90}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        // A fresh focus starts with no part of a notch left over.
        SetFocus(settings);
        // Focus goes to the parent and back because focusing a list that already has the focus
        // would change nothing and leave the part of a notch in place.
        SetFocus(combo);
        Pump();
        // The focus changes above have reported to the parent as well; the cases list what the
        // wheel causes.
        g_commands.clear();
        for (int turn : c.turns) headless::Play(headless::Wheel(turn));
        Pump();
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(g_commands, c.notifications);
    }
}

TEST_F(Controls, WheelScrollsTheOpenListAndLeavesItsSelection)
{
    Refill(twelveItems, 1, 0);
    const int shown = controls::ComboVisibleItems(comboPlace.height, 12);
    // Leaves at least three positions to scroll to, enough for the steps to top items 1 and 2 and
    // for the three notches at the end.
    ASSERT_LT(shown, 12 - 2);
    headless::Play(ClickAt(FieldCentre()));
    Pump();
    g_commands.clear();
    struct Step {
        int turn;
        int topItem;
    };
    // The steps run on from each other without a reset. The turns of a hundred notches check both
    // limits: the last full page at 12 - shown, and 0.
    const Step steps[] = {{-WHEEL_DELTA, 1}, {-WHEEL_DELTA, 2}, {WHEEL_DELTA, 1}, {-100 * WHEEL_DELTA, 12 - shown},
                          {100 * WHEEL_DELTA, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.turn);
        headless::Play(headless::Wheel(step.turn));
        Pump();
        portable::ControlView view;
        ASSERT_TRUE(portable::Host().GetControl(settings, 0, view));
        EXPECT_TRUE(view.dropped);
        EXPECT_EQ(view.topItem, step.topItem);
        // The highlight belongs to the item and not to the row, so it stays on item 1 even when
        // that item has scrolled out of sight.
        EXPECT_EQ(view.highlight, 1);
        EXPECT_EQ(Selection(), 1);
    }
    EXPECT_TRUE(g_commands.empty());
    // The item under the pointer is the one the scrolled list shows there.
    headless::Play(headless::Wheel(-3 * WHEEL_DELTA));
    headless::Play(ClickAt(ItemCentre(0)));
    Pump();
    EXPECT_EQ(Selection(), 3);
}

TEST_F(Controls, OpenListIsAPopUpThatMayReachPastTheParent)
{
    // A list near the bottom of its window: its rows go on below the client area, as the
    // system's pop-up list does, and can be chosen there.
    constexpr int lowY = 110;
    // The third child of the window, hence control 2 for the driver host. The fixture's own combo
    // box stays closed throughout.
    HWND low = MakeChild("ComboBox", "", settings, 5, comboPlace.x, lowY, comboPlace.width, comboPlace.height, CBS_DROPDOWNLIST);
    for (const char* item : {"Zorble Colors", "Red", "Green", "Blue"})
        SendMessageA(low, CB_ADDSTRING, 255, reinterpret_cast<LPARAM>(item));
    SendMessageA(low, CB_SETCURSEL, 0, 0);
    RECT client{};
    GetClientRect(settings, &client);
    const RECT field = controls::ComboFieldRect(comboPlace.x, lowY, comboPlace.width);
    headless::Play(ClickAt(controls::Centre(field)));
    Pump();
    portable::ControlView view;
    ASSERT_TRUE(portable::Host().GetControl(settings, 2, view));
    ASSERT_EQ(view.window, low);
    ASSERT_TRUE(view.dropped);
    EXPECT_EQ(view.list.left, field.left);
    EXPECT_EQ(view.list.right, field.right);
    EXPECT_EQ(view.list.top, field.bottom);
    EXPECT_EQ(view.list.bottom, field.bottom + 4 * controls::comboItemHeight);
    // Confirms that the list really reaches past the client area; with a taller window the rest of
    // the test would prove nothing.
    EXPECT_GT(view.list.bottom, client.bottom);

    // The last row lies wholly below the window.
    const RECT lastRow = controls::ComboItemRect(field, 3);
    // With the row's top at or below the client area's bottom, no part of the click target lies
    // inside the parent.
    ASSERT_GE(lastRow.top, client.bottom);
    // Leaves out the focus and drop-down codes from opening, so the pick alone is compared.
    g_commands.clear();
    headless::Play(ClickAt(controls::Centre(lastRow)));
    Pump();
    EXPECT_EQ(SendMessageA(low, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(g_commands, (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    ASSERT_TRUE(portable::Host().GetControl(settings, 2, view));
    EXPECT_FALSE(view.dropped);
    EXPECT_EQ(view.list.bottom, 0);  // no list while closed

    // Below the list, and beside it, the click closes it as it was.
    const POINT below{controls::Centre(lastRow).x, lastRow.bottom + 5}, beside{field.right + 5, lastRow.top};
    for (const POINT outside : {below, beside}) {
        // The list has to be opened afresh for each point, since the click outside closes it.
        headless::Play(ClickAt(controls::Centre(field)));
        headless::Play(ClickAt(outside));
        Pump();
        EXPECT_EQ(SendMessageA(low, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        EXPECT_EQ(SendMessageA(low, CB_GETCURSEL, 0, 0), 3);
    }
}

TEST_F(Controls, OpenListGoesAboveItsBoxWhereTheScreenHasNoRoomBelow)
{
    // The settings window's client area at (100, y) of a screen 800 wide whose usable part
    // ends at screenBottom; the list of four rows below the box needs 4 * comboItemHeight.
    const int listHeight = 4 * controls::comboItemHeight;
    // From this top the box and a list of four rows end exactly at 560, the last position with
    // room below. Subtracting comboPlace.y turns it into the window's position, and one pixel more
    // forces the list above.
    const int lastBoxTop = 560 - controls::comboFieldHeight - listHeight;  // on the screen, still room below
    struct Case {
        const char* what;
        int screenBottom;
        int windowY;
        bool above;
    };
    const Case cases[] = {
        {"room below to the screen's last row", 560, lastBoxTop - comboPlace.y, false},
        {"a row short below, room above", 560, lastBoxTop - comboPlace.y + 1, true},
        {"a short screen: no room on either side, below has more", 150, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen and the window's place are set before the click that opens the list, since
        // the side is chosen from the room around the box.
        headless::SetScreen(RECT{0, 0, 800, c.screenBottom});
        headless::Play(headless::Moved("Settings", 100, c.windowY));
        headless::Play(ClickAt(FieldCentre()));
        Pump();
        portable::ControlView view;
        ASSERT_TRUE(portable::Host().GetControl(settings, 0, view));
        ASSERT_TRUE(view.dropped);
        EXPECT_EQ(view.listAbove, c.above);
        const RECT expected = controls::ComboListRect(comboField, 4, c.above);
        EXPECT_EQ(view.list.top, expected.top);
        EXPECT_EQ(view.list.bottom, expected.bottom);
        // On either side the list touches the box: its bottom meets the box's top when it is
        // above, its top the box's bottom otherwise.
        EXPECT_EQ(c.above ? view.list.bottom : view.list.top, c.above ? comboField.top : comboField.bottom);

        // A click on its third row takes "Green", wherever the list is; a click where the
        // list would have been on the other side of the box takes nothing.
        const RECT other = controls::ComboListRect(comboField, 4, !c.above);
        g_commands.clear();
        headless::Play(ClickAt(controls::Centre(controls::ComboRowRect(other, 2))));
        Pump();
        EXPECT_EQ(Selection(), 0);
        // The click on the empty side counts as a click outside and closes the list, which is why
        // it is opened again below.
        EXPECT_EQ(g_commands, (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
        headless::Play(ClickAt(FieldCentre()));
        // The rectangle was read at the first opening and still holds, as neither the window nor
        // the screen has changed since.
        headless::Play(ClickAt(controls::Centre(controls::ComboRowRect(view.list, 2))));
        Pump();
        EXPECT_EQ(Selection(), 2);
        // The next case expects selection 0 after its cancelled click, so the pick of "Green" is
        // undone.
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
    }
    // The screen size was set on the driver and not on the window, so the driver is reset once the
    // cases are done.
    headless::Reset();
}
