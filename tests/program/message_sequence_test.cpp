// The program's window procedures, checked as ordered message sequences: the events are
// scripted, every message a procedure receives is recorded, and the whole record is
// compared with an expected table, message for message. Windows are named by their
// titles, or by their classes when they have none (the lists).

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/demo_window.h"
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
        // The list cancels its selection as another control takes the focus.
        click.push_back(ListNotification(CBN_SELENDCANCEL));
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

// The close box: a system command, whose default handling sends WM_CLOSE, whose default
// handling destroys the window.
const Sequence renderWindowClosed = Join({
    {{"Zorble_Ray", WM_SYSCOMMAND, SC_CLOSE, 0}, {"Zorble_Ray", WM_CLOSE, 0, 0}},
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
        ExpectMessages(Join({settingsShown, {{"Raycast Demo", WM_SYSCOMMAND, SC_CLOSE, 0}, {"Raycast Demo", WM_CLOSE, 0, 0}},
                             SettingsDestroyed("Raycast Demo"),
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

// ---- What each procedure leaves to the default handling

namespace default_handling {

// The calls a procedure made for one message, and what it answered.
struct Handled {
    std::vector<std::string> calls;
    LRESULT result;
};

Handled Deliver(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    headless::ClearCalls();
    const LRESULT result = procedure(window, message, wParam, lParam);
    return {CallLines(), result};
}

// What passing the message on looks like: the default handling's own call, as the layer
// records it, and its answer.
Handled PassedOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Deliver(DefWindowProcA, window, message, wParam, lParam);
}

// Every message number a window can get from the system, the controls or another
// program, with parameters that tell a passed-on message from a changed one.
std::vector<UINT> EveryMessage()
{
    std::vector<UINT> messages;
    for (UINT message = 0; message < WM_USER + 0x10; ++message) {
        messages.push_back(message);
    }
    for (const UINT message : {0x7FFFu, 0x8000u, 0x8001u, 0xBFFFu, 0xC000u, 0xC123u, 0xFFFFu}) {
        messages.push_back(message);
    }
    return messages;
}

WPARAM SomeWParam(UINT message)
{
    return static_cast<WPARAM>(0x00A50000u | (message & 0xFFFFu));
}

LPARAM SomeLParam(UINT message)
{
    return static_cast<LPARAM>(0x005A0000 + static_cast<LPARAM>(message) * 3);
}

void ExpectPassedOn(WNDPROC procedure, HWND window, const std::vector<UINT>& handled, const char* name)
{
    for (const UINT message : EveryMessage()) {
        if (std::find(handled.begin(), handled.end(), message) != handled.end() || message == WM_CLOSE) {
            continue;
        }
        const WPARAM wParam = SomeWParam(message);
        const LPARAM lParam = SomeLParam(message);
        const Handled expected = PassedOn(window, message, wParam, lParam);
        const Handled actual = Deliver(procedure, window, message, wParam, lParam);
        EXPECT_EQ(actual.calls, expected.calls) << name << ", message 0x" << std::hex << message;
        EXPECT_EQ(actual.result, expected.result) << name << ", message 0x" << std::hex << message;
    }
    // The one the default handling acts on, last: it destroys the window.
    const Handled closed = Deliver(procedure, window, WM_CLOSE, 0, 0);
    ASSERT_FALSE(closed.calls.empty()) << name;
    EXPECT_EQ(closed.calls.front(), "DefWindowProcA(window=\"" + std::string(name) +
                                        "\", message=WM_CLOSE, wParam=0x0, lParam=0)");
    EXPECT_FALSE(IsWindow(window)) << name;
}

HWND MakeWindow(const char* className, const char* title)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
    const HWND window = CreateWindowExA(0, className, title, WS_SYSMENU, 0, 0, 320, 240, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

}  // namespace default_handling

// The render window keeps its three messages and hands every other one, parameters
// unchanged, to the default handling, whose answer it returns: key-ups, characters and
// system keys included, and the close box, which the default handling turns into the
// window's destruction.
TEST(MessageSequence, RenderWindowPassesOnEverythingButDestroyActivationAndKeyDowns)
{
    using namespace default_handling;
    InFreshProcess([] {
        const HWND window = MakeWindow("Zorble_Ray", "Zorble_Ray");
        headless::RecordCalls(true);
        ASSERT_EQ(PassedOn(window, WM_GETTEXTLENGTH, 0, 0).result, 10) << "a default answer to pass back";
        ExpectPassedOn(DemoWindowProc, window, {WM_DESTROY, WM_ACTIVATEAPP, WM_KEYDOWN}, "Zorble_Ray");
    });
}

// Every key that goes down, arrow or not, first press or auto-repeat, ends in the render
// window's procedure with 0; only the four arrows move the viewer, each by its own step.
TEST(MessageSequence, RenderWindowKeepsEveryKeyDownAndOnlyArrowsMove)
{
    using namespace default_handling;
    InFreshProcess([] {
        const HWND window = MakeWindow("Zorble_Ray", "Zorble_Ray");
        headless::RecordCalls(true);
        RandomGenerator random;
        auto reference = std::make_unique<Raycaster>(random);
        reference->posX = raycaster.posX;
        reference->posY = raycaster.posY;
        reference->heading = raycaster.heading;
        for (const LPARAM lParam : {LPARAM{0x00010001}, LPARAM{0x40010001}}) {
            for (UINT key = 0; key < 256; ++key) {
                const Handled handled = Deliver(DemoWindowProc, window, WM_KEYDOWN, key, lParam);
                EXPECT_TRUE(handled.calls.empty()) << "key 0x" << std::hex << key;
                EXPECT_EQ(handled.result, 0) << "key 0x" << std::hex << key;
                switch (key) {
                case VK_LEFT: reference->Move(Raycaster::turnLeft); break;
                case VK_UP: reference->Move(Raycaster::moveForward); break;
                case VK_RIGHT: reference->Move(Raycaster::turnRight); break;
                case VK_DOWN: reference->Move(Raycaster::moveBackward); break;
                default: break;
                }
                ASSERT_EQ(raycaster.posX, reference->posX) << "key 0x" << std::hex << key;
                ASSERT_EQ(raycaster.posY, reference->posY) << "key 0x" << std::hex << key;
                ASSERT_EQ(raycaster.heading, reference->heading) << "key 0x" << std::hex << key;
            }
        }
        // Left, Up, Right, Down: a step along a turned heading and one back along the
        // first, which does not end where the walk began.
        EXPECT_NE(raycaster.posY, 128.0);

        // Activation is recorded as given, and destruction ends the loop, both answered 0
        // without the default handling.
        for (const WPARAM active : {WPARAM{1}, WPARAM{0}, WPARAM{7}}) {
            const Handled handled = Deliver(DemoWindowProc, window, WM_ACTIVATEAPP, active, 0x1234);
            EXPECT_TRUE(handled.calls.empty());
            EXPECT_EQ(handled.result, 0);
            EXPECT_EQ(renderHost.active, static_cast<std::int32_t>(active));
        }
        const Handled destroyed = Deliver(DemoWindowProc, window, WM_DESTROY, 0, 0);
        EXPECT_EQ(destroyed.calls, std::vector<std::string>{"PostQuitMessage(exitCode=0)"});
        EXPECT_EQ(destroyed.result, 0);
    });
}

// The settings window keeps creation, destruction and commands, and answers each with 0
// without the default handling; the rest goes on. Commands that carry a notification
// code, or another control's id, do nothing at all.
TEST(MessageSequence, SettingsWindowPassesOnEverythingButCreationDestructionAndCommands)
{
    using namespace default_handling;
    InFreshProcess([] {
        headless::RecordCalls(true);
        const HWND window = MakeWindow("RayInit", "Raycast Demo");
        const Handled created = Deliver(SettingsWindowProc, window, WM_CREATE, 0, 0);
        EXPECT_EQ(created.result, 0);
        EXPECT_EQ(std::count_if(created.calls.begin(), created.calls.end(),
                                [](const std::string& call) { return call.rfind("CreateWindowExA(", 0) == 0; }),
                  4);
        for (const std::string& call : created.calls) {
            EXPECT_NE(call.rfind("DefWindowProcA(", 0), 0u) << call;
        }
        for (const WPARAM command : {Command(goButtonId, 1), Command(goButtonId, 0x100), Command(cancelButtonId, 5),
                                     Command(cancelButtonId, 0xFFFF), Command(0, 0), Command(3, 0), Command(0xFFFF, 0)}) {
            const Handled handled = Deliver(SettingsWindowProc, window, WM_COMMAND, command, 0);
            EXPECT_TRUE(handled.calls.empty()) << "command 0x" << std::hex << command;
            EXPECT_EQ(handled.result, 0);
        }
        EXPECT_EQ(runDemo, 1);
        const Handled go = Deliver(SettingsWindowProc, window, WM_COMMAND, Command(goButtonId, BN_CLICKED), 0);
        // The test's window has the default procedure for its own, which then gets the
        // destruction.
        const std::string destroyedByDefault =
            "DefWindowProcA(window=\"Raycast Demo\", message=WM_DESTROY, wParam=0x0, lParam=0)";
        const std::vector<std::string> goCalls = {
            "SendMessageA(window=ComboBox@10,10, message=CB_GETCURSEL, wParam=0, lParam=0)",
            "SendMessageA(window=ComboBox@10,40, message=CB_GETCURSEL, wParam=0, lParam=0)",
            "DestroyWindow(window=\"Raycast Demo\")",
            destroyedByDefault,
        };
        EXPECT_EQ(go.calls, goCalls);
        EXPECT_EQ(go.result, 0);
        EXPECT_EQ(runDemo, 1);

        ExpectPassedOn(SettingsWindowProc, MakeWindow("RayInit", "Raycast Demo"), {WM_CREATE, WM_DESTROY, WM_COMMAND},
                       "Raycast Demo");

        const Handled cancel = Deliver(SettingsWindowProc, MakeWindow("RayInit", "Raycast Demo"), WM_COMMAND,
                                       Command(cancelButtonId, BN_CLICKED), 0);
        EXPECT_EQ(cancel.calls, (std::vector<std::string>{"DestroyWindow(window=\"Raycast Demo\")", destroyedByDefault}));
        EXPECT_EQ(cancel.result, 0);
        EXPECT_EQ(runDemo, 0);

        const Handled destroyed = Deliver(SettingsWindowProc, window, WM_DESTROY, 0, 0);
        EXPECT_EQ(destroyed.calls, std::vector<std::string>{"PostQuitMessage(exitCode=0)"});
        EXPECT_EQ(destroyed.result, 0);
    });
}
