// The program's window procedures, checked as ordered message sequences: the events are
// scripted, every message a procedure receives is recorded, and the whole record is
// compared with an expected table, message for message. Windows are named by their
// titles, or by their classes when they have none (the lists).

#include <initializer_list>
#include <string>
#include <vector>

#include "program_harness.h"
#include "tests/support/sequence_check.h"

namespace {

using namespace program_test;
using namespace sequence_check;

using Sequence = std::vector<ExpectedMessage>;

constexpr WPARAM Command(int id, int code)
{
    return static_cast<WPARAM>((static_cast<unsigned>(code) << 16) | static_cast<unsigned>(id));
}

// A list's notification to the settings window.
ExpectedMessage ListNotification(int code)
{
    return {"Raycast Demo", WM_COMMAND, Command(0, code), WindowNamed("ComboBox")};
}

Sequence Join(std::initializer_list<Sequence> parts)
{
    Sequence joined;
    for (const Sequence& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Building the settings window: the window, its four controls in order, the lists filled
// and selected; then ShowWindow activates it and gives it the focus, and UpdateWindow
// paints it.
const Sequence settingsShown = {
    {"Raycast Demo", WM_CREATE, 0},
    {"ComboBox", WM_CREATE, 0},
    {"ComboBox", WM_CREATE, 0},
    {"Go!", WM_CREATE, 0},
    {"Cancel!", WM_CREATE, 0},
    {"ComboBox", CB_ADDSTRING, 255, Text("320x240")},
    {"ComboBox", CB_ADDSTRING, 255, Text("640x480")},
    {"ComboBox", CB_SETCURSEL, 1, 0},
    {"ComboBox", CB_ADDSTRING, 255, Text("Zorble Colors")},
    {"ComboBox", CB_ADDSTRING, 255, Text("Red")},
    {"ComboBox", CB_ADDSTRING, 255, Text("Green")},
    {"ComboBox", CB_ADDSTRING, 255, Text("Blue")},
    {"ComboBox", CB_SETCURSEL, 0, 0},
    {"Raycast Demo", WM_ACTIVATEAPP, 1},
    {"Raycast Demo", WM_ACTIVATE, WA_ACTIVE},
    {"Raycast Demo", WM_SETFOCUS, WindowNamed("none")},
    {"Raycast Demo", WM_PAINT, 0, 0},
};

// A click on a button: the button takes the focus from `focus` as the mouse goes down,
// and reports the click to the settings window as it comes up.
Sequence ButtonClicked(const char* button, int id, const char* focus)
{
    Sequence click = {
        {button, WM_MOUSEMOVE, 0},
        {button, WM_LBUTTONDOWN, MK_LBUTTON},
        {focus, WM_KILLFOCUS, WindowNamed(button)},
    };
    if (std::string(focus) == "ComboBox") {
        click.push_back(ListNotification(CBN_KILLFOCUS));
    }
    click.insert(click.end(), {
                                  {button, WM_SETFOCUS, WindowNamed(focus)},
                                  {button, WM_LBUTTONUP, 0},
                                  {"Raycast Demo", WM_COMMAND, Command(id, BN_CLICKED), WindowNamed(button)},
                              });
    return click;
}

// "Go!" reads the resolution list, then the colour list.
const Sequence listsRead = {
    {"ComboBox", CB_GETCURSEL, 0, 0},
    {"ComboBox", CB_GETCURSEL, 0, 0},
};

// Losing its only window deactivates the application, and the window with the focus
// loses it, before the window and then its controls are destroyed.
Sequence SettingsDestroyed(const char* focus)
{
    return {
        {"Raycast Demo", WM_ACTIVATE, WA_INACTIVE},
        {"Raycast Demo", WM_ACTIVATEAPP, 0},
        {focus, WM_KILLFOCUS, WindowNamed("none")},
        {"Raycast Demo", WM_DESTROY, 0},
        {"ComboBox", WM_DESTROY, 0},
        {"ComboBox", WM_DESTROY, 0},
        {"Go!", WM_DESTROY, 0},
        {"Cancel!", WM_DESTROY, 0},
    };
}

const Sequence renderWindowShown = {
    {"Zorble_Ray", WM_CREATE, 0},
    {"Zorble_Ray", WM_ACTIVATEAPP, 1},
    {"Zorble_Ray", WM_ACTIVATE, WA_ACTIVE},
    {"Zorble_Ray", WM_SETFOCUS, WindowNamed("none")},
    {"Zorble_Ray", WM_PAINT, 0, 0},
};

const Sequence renderWindowDeactivated = {
    {"Zorble_Ray", WM_ACTIVATE, WA_INACTIVE},
    {"Zorble_Ray", WM_ACTIVATEAPP, 0},
    {"Zorble_Ray", WM_KILLFOCUS, WindowNamed("none")},
};

// The close box: the default handling destroys the window.
const Sequence renderWindowClosed = Join({
    {{"Zorble_Ray", WM_CLOSE, 0, 0}},
    renderWindowDeactivated,
    {{"Zorble_Ray", WM_DESTROY, 0}},
});

TEST(MessageSequence, SelectionChangeIsIgnoredAndGoReadsBothListsThenStartsTheDemo)
{
    InFreshProcess([] {
        headless::RecordMessages(true);
        ChooseItem(colourField, 3);
        ClickSettings(goButton);
        headless::Play(headless::AfterFrames(1));
        headless::Play(headless::KeyPress(VK_LEFT));
        headless::Play(headless::KeyPress('A'));
        PlayFramesThenClose(1);
        RunWinMain();

        ExpectMessages(Join({settingsShown,
                             {
                                 // The click on the closed list gives it the focus and opens it.
                                 {"ComboBox", WM_MOUSEMOVE, 0},
                                 {"ComboBox", WM_LBUTTONDOWN, MK_LBUTTON},
                                 {"Raycast Demo", WM_KILLFOCUS, WindowNamed("ComboBox")},
                                 {"ComboBox", WM_SETFOCUS, WindowNamed("Raycast Demo")},
                                 ListNotification(CBN_SETFOCUS),
                                 ListNotification(CBN_DROPDOWN),
                                 {"ComboBox", WM_LBUTTONUP, 0},
                                 // The click on "Blue" closes it; choosing "Blue" notifies the
                                 // settings window, which does nothing.
                                 {"ComboBox", WM_MOUSEMOVE, 0},
                                 {"ComboBox", WM_LBUTTONDOWN, MK_LBUTTON},
                                 {"ComboBox", WM_LBUTTONUP, 0},
                                 ListNotification(CBN_SELENDOK),
                                 ListNotification(CBN_CLOSEUP),
                                 ListNotification(CBN_SELCHANGE),
                             },
                             ButtonClicked("Go!", goButtonId, "ComboBox"), listsRead, SettingsDestroyed("Go!"),
                             renderWindowShown,
                             {
                                 // An arrow moves the viewer; the letter also gets its WM_CHAR,
                                 // which is posted before the key comes up.
                                 {"Zorble_Ray", WM_KEYDOWN, VK_LEFT},
                                 {"Zorble_Ray", WM_KEYUP, VK_LEFT},
                                 {"Zorble_Ray", WM_KEYDOWN, 'A'},
                                 {"Zorble_Ray", WM_CHAR, 'a'},
                                 {"Zorble_Ray", WM_KEYUP, 'A'},
                             },
                             renderWindowClosed}),
                       "Go after choosing Blue");
        EXPECT_EQ(raycaster.solidColour, 0xFF0000FFu);
    });
}

TEST(MessageSequence, CancelDestroysTheSettingsWindowAndNothingElseIsCreated)
{
    InFreshProcess([] {
        headless::RecordMessages(true);
        ClickSettings(cancelButton);
        RunWinMain();
        ExpectMessages(Join({settingsShown, ButtonClicked("Cancel!", cancelButtonId, "Raycast Demo"),
                             SettingsDestroyed("Cancel!")}),
                       "Cancel");
    });
}

TEST(MessageSequence, CloseBoxGoesThroughDefaultHandlingWithoutReadingTheLists)
{
    InFreshProcess([] {
        headless::RecordMessages(true);
        headless::Play(headless::Close(settingsTitle));
        PlayFramesThenClose(1);
        RunWinMain();
        ExpectMessages(Join({settingsShown, {{"Raycast Demo", WM_CLOSE, 0, 0}}, SettingsDestroyed("Raycast Demo"),
                             renderWindowShown, renderWindowClosed}),
                       "close box");
    });
}

TEST(MessageSequence, RenderWindowTracksActivation)
{
    InFreshProcess([] {
        headless::RecordMessages(true);
        ClickSettings(goButton);
        headless::Play(headless::AfterFrames(1));
        headless::Play(headless::Deactivate());
        headless::Play(headless::Activate(renderTitle));
        PlayFramesThenClose(1);
        RunWinMain();
        ExpectMessages(Join({settingsShown, ButtonClicked("Go!", goButtonId, "Raycast Demo"), listsRead,
                             SettingsDestroyed("Go!"), renderWindowShown, renderWindowDeactivated,
                             {
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 1},
                                 {"Zorble_Ray", WM_ACTIVATE, WA_ACTIVE},
                                 {"Zorble_Ray", WM_SETFOCUS, WindowNamed("none")},
                             },
                             renderWindowClosed}),
                       "deactivate and activate");
        EXPECT_EQ(headless::PresentCount(), 2);
    });
}

}  // namespace
