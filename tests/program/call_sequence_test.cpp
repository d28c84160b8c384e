// The platform calls of each set-up path, compared in order and exactly with a table of the
// calls the program must make there, with the arguments that matter: the window classes
// and styles, every present parameter, the font, the input devices' formats and levels, the
// boxes' owners, texts and captions. A mismatch prints the expected call beside the actual.

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/demo_window.h"
#include "program_harness.h"
#include "tests/support/sequence_check.h"

namespace {

using namespace program_test;
using sequence_check::ExpectSameLines;

// Calls that say nothing of their own about a set-up path: the resource look-ups (what
// they give appears by name in the calls that use it), the message pump and the default
// window handling. The frame loop's tables keep PeekMessageA.
const std::set<std::string, std::less<>> pumpAndLookUps = {
    "GetModuleHandleA", "LoadIconA",       "LoadCursorA",      "GetStockObject", "DefWindowProcA",
    "GetMessageA",      "TranslateMessage", "DispatchMessageA", "PeekMessageA",   "WaitMessage",
};

std::string PointerText(const void* pointer)
{
    char text[24];
    const auto value = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer));
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

// The program's window procedures by name, so that a table can say which one a class has.
std::string WithProcedureNames(std::string arguments)
{
    const std::pair<const void*, const char*> procedures[] = {
        {reinterpret_cast<const void*>(&DemoWindowProc), "DemoWindowProc"},
        {reinterpret_cast<const void*>(&SettingsWindowProc), "SettingsWindowProc"},
        {reinterpret_cast<const void*>(&DefWindowProcA), "DefWindowProcA"},
    };
    for (const auto& [pointer, name] : procedures) {
        const std::string value = "=" + PointerText(pointer);
        for (std::size_t at = arguments.find(value); at != std::string::npos; at = arguments.find(value, at)) {
            const std::size_t end = at + value.size();
            if (end == arguments.size() || arguments[end] == ',') {
                arguments.replace(at + 1, value.size() - 1, name);
            }
            ++at;
        }
    }
    return arguments;
}

// A place in the record: the nth call of that name in the whole record (null: the start,
// or the end).
struct Mark {
    const char* call = nullptr;
    int nth = 1;
};

// The calls from `from` up to, not including, `until`, each as "call(arguments)", without
// the hidden ones.
std::vector<std::string> Recorded(Mark from, Mark until = {},
                                  const std::set<std::string, std::less<>>& hidden = pumpAndLookUps)
{
    const std::vector<headless::CallRecord>& calls = headless::Calls();
    std::size_t begin = from.call == nullptr ? 0 : calls.size();
    for (std::size_t i = 0, seen = 0; from.call != nullptr && i < calls.size(); ++i) {
        if (calls[i].call == from.call && ++seen == static_cast<std::size_t>(from.nth)) {
            begin = i;
            break;
        }
    }
    std::size_t end = calls.size();
    for (std::size_t i = 0, seen = 0; until.call != nullptr && i < calls.size(); ++i) {
        if (calls[i].call == until.call && ++seen == static_cast<std::size_t>(until.nth)) {
            end = std::max(i, begin);
            break;
        }
    }
    std::vector<std::string> lines;
    for (std::size_t i = begin; i < end; ++i) {
        if (hidden.count(calls[i].call) == 0) {
            lines.push_back(calls[i].call + "(" + WithProcedureNames(calls[i].arguments) + ")");
        }
    }
    return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> joined;
    for (const std::vector<std::string>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// ---- The tables

const std::vector<std::string> settingsCreation = {
    "RegisterClassExA(cbSize=sizeof(WNDCLASSEXA), style=0x3, lpfnWndProc=SettingsWindowProc, cbClsExtra=0, "
    "cbWndExtra=0, hInstance=module, hIcon=IDI_APPLICATION, hCursor=IDC_ARROW, hbrBackground=BLACK_BRUSH, "
    "lpszMenuName=null, lpszClassName=\"RayInit\", hIconSm=null)",
    "CreateWindowExA(exStyle=0x0, class=\"RayInit\", title=\"Raycast Demo\", style=0xa0000, x=0, y=0, width=350, "
    "height=150, parent=null, menu=0, instance=module, param=null)",
    // WM_CREATE: the four controls in order, then the lists filled and selected.
    "CreateWindowExA(exStyle=0x0, class=\"ComboBox\", title=\"\", style=0x50000003, x=10, y=10, width=200, "
    "height=200, parent=\"Raycast Demo\", menu=0, instance=module, param=null)",
    "CreateWindowExA(exStyle=0x0, class=\"ComboBox\", title=\"\", style=0x50000003, x=10, y=40, width=200, "
    "height=200, parent=\"Raycast Demo\", menu=0, instance=module, param=null)",
    "CreateWindowExA(exStyle=0x0, class=\"Button\", title=\"Go!\", style=0x50000000, x=100, y=80, width=100, "
    "height=25, parent=\"Raycast Demo\", menu=1, instance=module, param=null)",
    "CreateWindowExA(exStyle=0x0, class=\"Button\", title=\"Cancel!\", style=0x50000000, x=205, y=80, width=100, "
    "height=25, parent=\"Raycast Demo\", menu=2, instance=module, param=null)",
    "SendMessageA(window=ComboBox@10,10, message=CB_ADDSTRING, wParam=255, lParam=\"320x240\")",
    "SendMessageA(window=ComboBox@10,10, message=CB_ADDSTRING, wParam=255, lParam=\"640x480\")",
    "SendMessageA(window=ComboBox@10,10, message=CB_SETCURSEL, wParam=1, lParam=0)",
    "SendMessageA(window=ComboBox@10,40, message=CB_ADDSTRING, wParam=255, lParam=\"Zorble Colors\")",
    "SendMessageA(window=ComboBox@10,40, message=CB_ADDSTRING, wParam=255, lParam=\"Red\")",
    "SendMessageA(window=ComboBox@10,40, message=CB_ADDSTRING, wParam=255, lParam=\"Green\")",
    "SendMessageA(window=ComboBox@10,40, message=CB_ADDSTRING, wParam=255, lParam=\"Blue\")",
    "SendMessageA(window=ComboBox@10,40, message=CB_SETCURSEL, wParam=0, lParam=0)",
    "ShowWindow(window=\"Raycast Demo\", show=SW_SHOW)",
    "UpdateWindow(window=\"Raycast Demo\")",
};

// "Go!": the resolution list is read before the colour list.
const std::vector<std::string> goPressed = {
    "SendMessageA(window=ComboBox@10,10, message=CB_GETCURSEL, wParam=0, lParam=0)",
    "SendMessageA(window=ComboBox@10,40, message=CB_GETCURSEL, wParam=0, lParam=0)",
    "DestroyWindow(window=\"Raycast Demo\")",
    "PostQuitMessage(exitCode=0)",
};

const std::vector<std::string> cancelPressed = {
    "DestroyWindow(window=\"Raycast Demo\")",
    "PostQuitMessage(exitCode=0)",
};

// The close box destroys the window through the default handling; its WM_DESTROY ends the
// loop, and neither list is read.
const std::vector<std::string> settingsClosed = {
    "PostQuitMessage(exitCode=0)",
};

const std::vector<std::string> renderWindow = {
    "RegisterClassExA(cbSize=sizeof(WNDCLASSEXA), style=0x3, lpfnWndProc=DemoWindowProc, cbClsExtra=0, "
    "cbWndExtra=0, hInstance=module, hIcon=IDI_APPLICATION, hCursor=IDC_ARROW, hbrBackground=BLACK_BRUSH, "
    "lpszMenuName=null, lpszClassName=\"Zorble_Ray\", hIconSm=IDI_APPLICATION)",
    "CreateWindowExA(exStyle=0x0, class=\"Zorble_Ray\", title=\"Zorble_Ray\", style=0xa0000, x=0, y=0, "
    "width=640, height=480, parent=null, menu=0, instance=module, param=null)",
    "ShowWindow(window=\"Zorble_Ray\", show=SW_SHOW)",
    "UpdateWindow(window=\"Zorble_Ray\")",
};

const char* const createDevice640x480 =
    "IDirect3D9::CreateDevice(adapter=0, type=D3DDEVTYPE_HAL, focus=\"Zorble_Ray\", behaviour=0x20, "
    "BackBufferWidth=640, BackBufferHeight=480, BackBufferFormat=D3DFMT_A8R8G8B8, BackBufferCount=1, "
    "MultiSampleType=D3DMULTISAMPLE_NONE, MultiSampleQuality=0, SwapEffect=D3DSWAPEFFECT_COPY, "
    "hDeviceWindow=\"Zorble_Ray\", Windowed=1, EnableAutoDepthStencil=1, AutoDepthStencilFormat=D3DFMT_D16, "
    "Flags=0x1, FullScreen_RefreshRateInHz=0, PresentationInterval=D3DPRESENT_INTERVAL_IMMEDIATE)";

const char* const createFont =
    "D3DXCreateFontA(device=IDirect3DDevice9, height=-12, width=0, weight=700, mipLevels=1, italic=0, charSet=1, "
    "outputPrecision=0, quality=0, pitchAndFamily=0x0, faceName=\"Arial\")";

const std::vector<std::string> device = {
    "Direct3DCreate9(version=32)",
    createDevice640x480,
    "IDirect3DDevice9::GetBackBuffer(swapChain=0, backBuffer=0, type=D3DBACKBUFFER_TYPE_MONO)",
    createFont,
};

const char* const directInput =
    "DirectInput8Create(instance=module, version=0x800, interface=IID_IDirectInput8A, outer=null)";
const char* const keyboardDevice = "IDirectInput8::CreateDevice(guid=GUID_SysKeyboard, outer=null)";
const char* const keyboardFormat = "IDirectInputDevice8.keyboard::SetDataFormat(format=c_dfDIKeyboard)";
// Non-exclusive, foreground.
const char* const keyboardLevel = "IDirectInputDevice8.keyboard::SetCooperativeLevel(window=\"Zorble_Ray\", flags=0x6)";
const char* const mouseDevice = "IDirectInput8::CreateDevice(guid=GUID_SysMouse, outer=null)";
const char* const mouseFormat = "IDirectInputDevice8.mouse::SetDataFormat(format=c_dfDIMouse)";
// Non-exclusive, foreground, no Windows key.
const char* const mouseLevel = "IDirectInputDevice8.mouse::SetCooperativeLevel(window=\"Zorble_Ray\", flags=0x16)";
const char* const mouseRelease = "IDirectInputDevice8.mouse::Release()";

const std::vector<std::string> input = {directInput, keyboardDevice, keyboardFormat, keyboardLevel,
                                        mouseDevice, mouseFormat,    mouseLevel};

const char* const loopStart = "SetFocus(window=\"Zorble_Ray\")";

// A set-up box: owned by the window in front, which is the render window by then.
std::string SetUpBox(const std::string& escapedText)
{
    return "MessageBoxA(owner=\"Zorble_Ray\", text=\"" + escapedText + "\", caption=\"Error !\", style=0x10)";
}

const char* const launchFailedBox =
    "MessageBoxA(owner=null, text=\"Error initalizing Direct3D!\", caption=\"Error Exception Thrown!\", style=0x10)";

// ---- Settings window

TEST(CallSequence, SettingsWindowIsBuiltAsDescribed)
{
    InFreshProcess([] {
        headless::RecordCalls(true);
        ClickSettings(cancelButton);
        RunWinMain();
        ExpectSameLines(settingsCreation, Recorded({}, {"GetMessageA"}), "settings window");
    });
}

struct SettingsEndCase {
    const char* name;
    void (*script)();
    const std::vector<std::string>* expected;
    bool demoRuns;
};

void PrintTo(const SettingsEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsEnd : public ::testing::TestWithParam<SettingsEndCase> {};

// From the settings loop to the render window's class, or to the end.
TEST_P(SettingsEnd, EndsTheSettingsLoopAsDescribed)
{
    const SettingsEndCase& c = GetParam();
    InFreshProcess([&c] {
        headless::RecordCalls(true);
        c.script();
        if (c.demoRuns) {
            PlayFramesThenClose(1);
        }
        EXPECT_EQ(RunWinMain(), 0);
        ExpectSameLines(*c.expected, Recorded({"GetMessageA"}, {"RegisterClassExA", 2}), c.name);
        EXPECT_EQ(!Recorded({"RegisterClassExA", 2}).empty(), c.demoRuns);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Program, SettingsEnd,
    ::testing::Values(SettingsEndCase{"Go", [] { ClickSettings(goButton); }, &goPressed, true},
                      SettingsEndCase{"Cancel", [] { ClickSettings(cancelButton); }, &cancelPressed, false},
                      SettingsEndCase{"CloseBox", [] { headless::Play(headless::Close(settingsTitle)); },
                                      &settingsClosed, true}),
    [](const ::testing::TestParamInfo<SettingsEndCase>& row) { return row.param.name; });

// The settings loop's own calls: every message it reads from the whole queue (any window,
// every message) is translated, then dispatched, before the next read; the read that
// brings the quit ends it. Nothing else reads or waits.
TEST(CallSequence, SettingsLoopReadsTranslatesAndDispatchesEveryMessage)
{
    InFreshProcess([] {
        headless::RecordCalls(true);
        ClickSettings(colourField);
        headless::Play(headless::KeyPress('B'));
        headless::Play(headless::KeyPress(VK_RETURN));
        ClickSettings(goButton);
        PlayFramesThenClose(1);
        RunWinMain();

        const std::set<std::string, std::less<>> loopCalls = {"GetMessageA", "TranslateMessage", "DispatchMessageA",
                                                              "PeekMessageA", "WaitMessage"};
        std::set<std::string, std::less<>> others;
        for (const headless::CallRecord& call : headless::Calls()) {
            if (loopCalls.count(call.call) == 0) others.insert(call.call);
        }
        const std::vector<std::string> actual = Recorded({"GetMessageA"}, {"RegisterClassExA", 2}, others);
        const std::string read = "GetMessageA(window=null, first=WM_NULL, last=WM_NULL)";
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            // One read, then the message it brought twice over, as the record shows it.
            if (i % 3 == 0) {
                expected.push_back(read);
            } else if (i % 3 == 1) {
                const std::string prefix = "TranslateMessage(";
                expected.push_back(actual[i].rfind(prefix, 0) == 0 ? actual[i] : prefix + "...)");
            } else {
                const std::string& translated = expected[i - 1];
                expected.push_back("DispatchMessageA(" + translated.substr(translated.find('(') + 1));
            }
        }
        if (actual.size() % 3 != 1) expected.push_back(read);
        ExpectSameLines(expected, actual, "the settings loop");
        // The letter went down to the list, and the character the loop made of it came after.
        const auto keyAt = std::find(actual.begin(), actual.end(), "DispatchMessageA(window=ComboBox@10,40, message=WM_KEYDOWN)");
        const auto charAt = std::find(actual.begin(), actual.end(), "DispatchMessageA(window=ComboBox@10,40, message=WM_CHAR)");
        EXPECT_NE(keyAt, actual.end());
        EXPECT_NE(charAt, actual.end());
        EXPECT_LT(keyAt, charAt);
        EXPECT_EQ(raycaster.solidColour, 0xFF0000FFu);
    });
}

// Ends a run that must not render with a failure, instead of rendering for ever while the
// script waits for a window that is gone.
void FailOnFirstFrame(long)
{
    std::fprintf(stderr, "the demo started; the calls so far:\n");
    for (const std::string& line : Recorded({})) {
        std::fprintf(stderr, "    %s\n", line.c_str());
    }
    std::fflush(stderr);
    std::_Exit(1);
}

TEST(CallSequence, GoCommandWithANotificationCodeDoesNothing)
{
    InFreshProcess([] {
        headless::RecordCalls(true);
        headless::OnPresent(FailOnFirstFrame);
        for (const WORD code : {1, 0x100, 0xFFFF}) {
            headless::Play(headless::Post(settingsTitle, WM_COMMAND, MAKEWPARAM(goButtonId, code), 0));
        }
        headless::Play(headless::Post(settingsTitle, WM_COMMAND, MAKEWPARAM(cancelButtonId, 1), 0));
        ClickSettings(cancelButton);
        RunWinMain();
        ExpectSameLines(cancelPressed, Recorded({"GetMessageA"}), "commands with a notification code, then Cancel!");
        EXPECT_EQ(runDemo, 0);
    });
}

struct NoSelectionCase {
    const char* name;
    int clearedList;  // control index: 0 the resolution list, 1 the colour list
    int width;
    int height;
};

// An earlier choice of 320 by 240 in solid blue, then a list without a selection
// (CB_GETCURSEL answers CB_ERR) and "Go!" with the other list untouched. The colour list's
// untouched first item leaves the colouring alone as well.
TEST(CallSequence, ListWithoutSelectionLeavesItsChoiceUnchanged)
{
    static const NoSelectionCase cases[] = {
        {"resolution", 0, 320, 240},
        {"colour", 1, 640, 480},
    };
    for (const NoSelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        InFreshProcess([&c] {
            screenWidth = 320;
            screenHeight = 240;
            raycaster.noiseColours = 0;
            raycaster.solidColour = 0xFF0000FFu;
            headless::RecordCalls(true);
            headless::Play(headless::Post(settingsTitle, CB_SETCURSEL, static_cast<WPARAM>(-1), 0, c.clearedList));
            ClickSettings(goButton);
            PlayFramesThenClose(1);
            RunWinMain();

            ExpectSameLines(goPressed, Recorded({"GetMessageA"}, {"RegisterClassExA", 2}), c.name);
            EXPECT_EQ(Taken(), (TakenSettings{c.width, c.height, 0}));
            EXPECT_EQ(raycaster.solidColour, 0xFF0000FFu);
            const headless::Frame* frame = headless::LastFrame(renderTitle);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->width, c.width);
            EXPECT_EQ(frame->height, c.height);
        });
    }
}

// ---- Render window, device, font and input

TEST(CallSequence, DemoSetUpWithTheChosenSettings)
{
    InFreshProcess([] {
        headless::RecordCalls(true);
        ClickSettings(goButton);
        PlayFramesThenClose(1);
        RunWinMain();
        ExpectSameLines(Join({renderWindow, device, input, {loopStart}}),
                    Recorded({"RegisterClassExA", 2}, {"PeekMessageA"}), "render window, device, font and input");
        EXPECT_TRUE(RecordedBoxes().empty());
        // The font is kept, in opaque red, for the exit-time release.
        EXPECT_NE(renderHost.font.font, nullptr);
        EXPECT_EQ(renderHost.font.colour, 0xFFFF0000u);
    });
}

struct FailureCase {
    const char* name;
    const char* call;  // the call made to fail
    std::vector<std::string> expected;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each input set-up step that can fail: from DirectInput8Create to the start of the loop.
const std::vector<FailureCase>& InputFailures()
{
    static const std::vector<FailureCase> cases = {
        {"DirectInput", "DirectInput8Create",
         {directInput, "GetForegroundWindow()", SetUpBox("Error DirectInput could not be initialized\\n"), loopStart}},
        {"KeyboardDevice", "CreateDevice.keyboard",
         {directInput, keyboardDevice, "GetForegroundWindow()", SetUpBox("Error couldnt create the keyboard device."),
          mouseDevice, mouseFormat, mouseLevel, loopStart}},
        // The keyboard's set-up stops; its device stays.
        {"KeyboardFormat", "SetDataFormat.keyboard",
         {directInput, keyboardDevice, keyboardFormat, "GetForegroundWindow()",
          SetUpBox("Couldnt set the data format!\\n"), mouseDevice, mouseFormat, mouseLevel, loopStart}},
        {"KeyboardLevel", "SetCooperativeLevel.keyboard",
         {directInput, keyboardDevice, keyboardFormat, keyboardLevel, "GetForegroundWindow()",
          SetUpBox("Failed to set cooperative level!\\n"), mouseDevice, mouseFormat, mouseLevel, loopStart}},
        {"MouseDevice", "CreateDevice.mouse",
         {directInput, keyboardDevice, keyboardFormat, keyboardLevel, mouseDevice, "GetForegroundWindow()",
          SetUpBox("Error couldnt create mouse device!\\n"), loopStart}},
        // A mouse that failed a later step is released at once.
        {"MouseFormat", "SetDataFormat.mouse",
         {directInput, keyboardDevice, keyboardFormat, keyboardLevel, mouseDevice, mouseFormat, "GetForegroundWindow()",
          SetUpBox("Couldnt set the mouse data format!\\n"), mouseRelease, loopStart}},
        {"MouseLevel", "SetCooperativeLevel.mouse",
         {directInput, keyboardDevice, keyboardFormat, keyboardLevel, mouseDevice, mouseFormat, mouseLevel,
          "GetForegroundWindow()", SetUpBox("Couldnt set the coorperative level!\\n"), mouseRelease, loopStart}},
    };
    return cases;
}

// Each failure of the render window and the device: from the window's class to the end of
// the run. The set-up box comes first, then the launch's own box, which has no owner.
const std::vector<FailureCase>& RenderFailures()
{
    static const std::vector<FailureCase> cases = {
        {"RenderWindow", "CreateWindowExA.Zorble_Ray",
         {renderWindow[0], renderWindow[1], "GetForegroundWindow()",
          "MessageBoxA(owner=null, text=\"Couldnt create window!.\\n\", caption=\"Error !\", style=0x10)",
          launchFailedBox}},
        {"Direct3D", "Direct3DCreate9",
         Join({renderWindow,
               {"Direct3DCreate9(version=32)", "GetForegroundWindow()",
                SetUpBox("Error couldnt create Direct3D Device."), launchFailedBox}})},
        {"Device", "CreateDevice",
         Join({renderWindow,
               {"Direct3DCreate9(version=32)", createDevice640x480, "GetForegroundWindow()",
                SetUpBox("Error couldnt create Device.\\n"), launchFailedBox}})},
        {"BackBuffer", "GetBackBuffer",
         Join({renderWindow,
               {"Direct3DCreate9(version=32)", createDevice640x480,
                "IDirect3DDevice9::GetBackBuffer(swapChain=0, backBuffer=0, type=D3DBACKBUFFER_TYPE_MONO)",
                "GetForegroundWindow()", SetUpBox("Error couldnt retrive the back buffer!\\n"), launchFailedBox}})},
        // Without a font the set-up goes on.
        {"Font", "D3DXCreateFontA",
         Join({renderWindow, device, {"GetForegroundWindow()", SetUpBox("Error Couldnt create font")}, input,
               {loopStart}})},
    };
    return cases;
}

class InputFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InputFailure, ShowsItsBoxAndGoesOnAsDescribed)
{
    const FailureCase& c = GetParam();
    InFreshProcess([&c] {
        headless::RecordCalls(true);
        headless::FailCall(c.call);
        ClickSettings(goButton);
        PlayFramesThenClose(1);
        RunWinMain();
        ExpectSameLines(c.expected, Recorded({"DirectInput8Create"}, {"PeekMessageA"}), c.name);
    });
}

INSTANTIATE_TEST_SUITE_P(Program, InputFailure, ::testing::ValuesIn(InputFailures()),
                         [](const ::testing::TestParamInfo<FailureCase>& row) { return row.param.name; });

class RenderFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RenderFailure, ShowsItsBoxThenTheLaunchFailure)
{
    const FailureCase& c = GetParam();
    InFreshProcess([&c] {
        headless::RecordCalls(true);
        headless::FailCall(c.call);
        headless::OnPresent(c.expected.back() == loopStart ? nullptr : FailOnFirstFrame);
        ClickSettings(goButton);
        PlayFramesThenClose(1);
        EXPECT_EQ(RunWinMain(), 0);
        ExpectSameLines(c.expected, Recorded({"RegisterClassExA", 2}, {"PeekMessageA"}), c.name);
    });
}

INSTANTIATE_TEST_SUITE_P(Program, RenderFailure, ::testing::ValuesIn(RenderFailures()),
                         [](const ::testing::TestParamInfo<FailureCase>& row) { return row.param.name; });

// ---- Error boxes

// The layer running out of memory inside a call is that call's failure, never an exception
// of the program's: the program shows the box of the failure it reports, and the entry's
// box for other exceptions never appears.
TEST(CallSequence, AllocationFailingInsideACallIsThatCallsFailure)
{
    struct Case {
        const char* call;
        long nth;
        Mark from;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"CreateWindowExA.Zorble_Ray", 1, {"RegisterClassExA", 2},
         {renderWindow[0], renderWindow[1], "GetForegroundWindow()",
          "MessageBoxA(owner=null, text=\"Couldnt create window!.\\n\", caption=\"Error !\", style=0x10)",
          launchFailedBox}},
        // Inside the settings window's creation, the colour list's.
        {"CreateWindowExA.ComboBox", 2, {"CreateWindowExA", 3},
         {settingsCreation[3], "MessageBoxA(owner=null, text=\"Error creating combobox!\", caption=\"Error "
                               "Exception Thrown!\", style=0x10)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        InFreshProcess([&c] {
            headless::RecordCalls(true);
            headless::ThrowBadAlloc(c.call, c.nth);
            headless::OnPresent(FailOnFirstFrame);
            ClickSettings(goButton);
            EXPECT_EQ(RunWinMain(), 0);
            ExpectSameLines(c.expected, Recorded(c.from), c.call);
        });
    }
}

// A set-up box belongs to the window in front at the time, whichever it is.
TEST(CallSequence, SetUpBoxIsOwnedByTheForegroundWindow)
{
    InFreshProcess([] {
        ASSERT_TRUE(renderHost.CreateRenderWindow("Zorble_Ray", false, 0, 0, 320, 240, DefWindowProcA,
                                                  LoadIconA(nullptr, IDI_APPLICATION)));
        const HWND other = CreateWindowExA(0, "Zorble_Ray", "Another window", WS_SYSMENU, 400, 0, 100, 100, nullptr,
                                           nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(other, nullptr);
        ShowWindow(other, SW_SHOW);
        ASSERT_EQ(GetForegroundWindow(), other);
        headless::RecordCalls(true);
        headless::FailCall("D3DXCreateFontA");
        EXPECT_TRUE(renderHost.InitDevice(false, 32));
        ExpectSameLines({"GetForegroundWindow()",
                     "MessageBoxA(owner=\"Another window\", text=\"Error Couldnt create font\", caption=\"Error !\", "
                     "style=0x10)"},
                    Recorded({"GetForegroundWindow"}, {"DirectInput8Create"}), "font failure behind another window");
    });
}

// ---- Frame loop

TEST(CallSequence, FramePassesPollKeyboardThenMouseThenDrawAndTheEndReleasesInput)
{
    InFreshProcess([] {
        headless::RecordCalls(true);
        ClickSettings(goButton);
        headless::Play(headless::AfterFrames(1));
        headless::Play(headless::KeyDown(VK_LEFT));
        PlayFramesThenClose(1);
        RunWinMain();

        const std::vector<std::string> draw = {
            "IDirect3DDevice9::Clear(count=0, rects=null, flags=0x3, colour=0xff000000, z=1, stencil=0)",
            "IDirect3DSurface9::LockRect(rect=null, flags=0x0)",
            "IDirect3DSurface9::UnlockRect()",
            "IDirect3DDevice9::Present(source=null, destination=null, window=null, dirtyRegion=null)",
        };
        const std::string peek = "PeekMessageA(window=null, first=WM_NULL, last=WM_NULL, remove=0x1)";
        const std::vector<std::string> expected = Join({
            {loopStart, peek},
            // The first reads find the devices not acquired yet and take them.
            {"IDirectInputDevice8.keyboard::Poll()", "IDirectInputDevice8.keyboard::GetDeviceState(size=256)",
             "IDirectInputDevice8.keyboard::Acquire()", "IDirectInputDevice8.keyboard::Poll()",
             "IDirectInputDevice8.keyboard::GetDeviceState(size=256)", "IDirectInputDevice8.mouse::Poll()",
             "IDirectInputDevice8.mouse::GetDeviceState(size=16)", "IDirectInputDevice8.mouse::Acquire()",
             "IDirectInputDevice8.mouse::Poll()", "IDirectInputDevice8.mouse::GetDeviceState(size=16)"},
            draw,
            // One message per pass, and a frame only when none waits.
            {peek, "TranslateMessage(window=\"Zorble_Ray\", message=WM_KEYDOWN)",
             "DispatchMessageA(window=\"Zorble_Ray\", message=WM_KEYDOWN)", peek,
             "IDirectInputDevice8.keyboard::Poll()", "IDirectInputDevice8.keyboard::GetDeviceState(size=256)",
             "IDirectInputDevice8.mouse::Poll()", "IDirectInputDevice8.mouse::GetDeviceState(size=16)"},
            draw,
            {peek, "TranslateMessage(window=\"Zorble_Ray\", message=WM_SYSCOMMAND)",
             "DispatchMessageA(window=\"Zorble_Ray\", message=WM_SYSCOMMAND)", "PostQuitMessage(exitCode=0)", peek},
        });
        const std::set<std::string, std::less<>> lookUpsAndDefaults = {"DefWindowProcA"};
        ExpectSameLines(expected, Recorded({"SetFocus"}, {"IDirectInputDevice8.keyboard::Unacquire"}, lookUpsAndDefaults),
                    "two frame passes");
        // Each device is unacquired before it is released, the keyboard first, then the
        // DirectInput object.
        ExpectSameLines({"IDirectInputDevice8.keyboard::Unacquire()", "IDirectInputDevice8.keyboard::Release()",
                     "IDirectInputDevice8.mouse::Unacquire()", "IDirectInputDevice8.mouse::Release()",
                     "IDirectInput8::Release()"},
                    Recorded({"IDirectInputDevice8.keyboard::Unacquire"}), "input released when the loop ends");
    });
}

// The loop's result is the quit message's exit code.
TEST(CallSequence, FrameLoopReturnsTheQuitMessagesExitCode)
{
    InFreshProcess([] {
        ASSERT_TRUE(renderHost.CreateRenderWindow("Zorble_Ray", false, 0, 0, 320, 240, DefWindowProcA,
                                                  LoadIconA(nullptr, IDI_APPLICATION)));
        ASSERT_TRUE(renderHost.InitDevice(false, 32));
        PostQuitMessage(7);
        EXPECT_EQ(renderHost.RunFrameLoop(FrameCallback), 7);
    });
}

// ---- Back buffer formats and window styles

struct FormatCase {
    int bitsPerPixel;
    const char* format;
    const char* box;  // escaped, or null for none
};

// From Direct3DCreate9 to the device's creation, for a 320 by 240 window.
TEST(CallSequence, BitsPerPixelChooseTheBackBufferFormat)
{
    static const FormatCase cases[] = {
        {16, "D3DFMT_R5G6B5", nullptr},
        {24, "D3DFMT_X8R8G8B8", nullptr},
        {32, "D3DFMT_A8R8G8B8", nullptr},
        {8, "D3DFMT_UNKNOWN", "Invalid Format for BackBuffer you choose 8"},
        {15, "D3DFMT_UNKNOWN", "Invalid Format for BackBuffer you choose 15"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.bitsPerPixel);
        InFreshProcess([&c] {
            ASSERT_TRUE(renderHost.CreateRenderWindow("Zorble_Ray", false, 0, 0, 320, 240, DefWindowProcA,
                                                      LoadIconA(nullptr, IDI_APPLICATION)));
            headless::RecordCalls(true);
            renderHost.InitDevice(false, c.bitsPerPixel);
            std::vector<std::string> expected = {"Direct3DCreate9(version=32)"};
            if (c.box != nullptr) {
                expected.push_back("GetForegroundWindow()");
                expected.push_back(SetUpBox(c.box));
            }
            expected.push_back(
                std::string("IDirect3D9::CreateDevice(adapter=0, type=D3DDEVTYPE_HAL, focus=\"Zorble_Ray\", "
                            "behaviour=0x20, BackBufferWidth=320, BackBufferHeight=240, BackBufferFormat=") +
                c.format +
                ", BackBufferCount=1, MultiSampleType=D3DMULTISAMPLE_NONE, MultiSampleQuality=0, "
                "SwapEffect=D3DSWAPEFFECT_COPY, hDeviceWindow=\"Zorble_Ray\", Windowed=1, EnableAutoDepthStencil=1, "
                "AutoDepthStencilFormat=D3DFMT_D16, Flags=0x1, FullScreen_RefreshRateInHz=0, "
                "PresentationInterval=D3DPRESENT_INTERVAL_IMMEDIATE)");
            std::vector<std::string> actual = Recorded({});
            if (actual.size() > expected.size()) {
                actual.resize(expected.size());
            }
            ExpectSameLines(expected, actual, "InitDevice(false, " + std::to_string(c.bitsPerPixel) + ")");
        });
    }
}

// The interface's other choices, which the program itself never makes: a full screen gets
// a popup window and a device that is not windowed.
TEST(CallSequence, FullscreenGivesAPopupWindowAndAFullscreenDevice)
{
    InFreshProcess([] {
        headless::RecordCalls(true);
        const HICON hand = LoadIconA(nullptr, MAKEINTRESOURCEA(32513));  // IDI_HAND
        ASSERT_TRUE(renderHost.CreateRenderWindow("Full", true, 8, 16, 320, 240, DemoWindowProc, hand));
        renderHost.InitDevice(true, 32);
        const std::vector<std::string> expected = {
            "RegisterClassExA(cbSize=sizeof(WNDCLASSEXA), style=0x3, lpfnWndProc=DemoWindowProc, cbClsExtra=0, "
            "cbWndExtra=0, hInstance=module, hIcon=IDI_HAND, hCursor=IDC_ARROW, hbrBackground=BLACK_BRUSH, "
            "lpszMenuName=null, lpszClassName=\"Full\", hIconSm=IDI_HAND)",
            "CreateWindowExA(exStyle=0x0, class=\"Full\", title=\"Full\", style=0x80880000, x=8, y=16, width=320, "
            "height=240, parent=null, menu=0, instance=module, param=null)",
            "ShowWindow(window=\"Full\", show=SW_SHOW)",
            "UpdateWindow(window=\"Full\")",
            "Direct3DCreate9(version=32)",
            "IDirect3D9::CreateDevice(adapter=0, type=D3DDEVTYPE_HAL, focus=\"Full\", behaviour=0x20, "
            "BackBufferWidth=320, BackBufferHeight=240, BackBufferFormat=D3DFMT_A8R8G8B8, BackBufferCount=1, "
            "MultiSampleType=D3DMULTISAMPLE_NONE, MultiSampleQuality=0, SwapEffect=D3DSWAPEFFECT_COPY, "
            "hDeviceWindow=\"Full\", Windowed=0, EnableAutoDepthStencil=1, AutoDepthStencilFormat=D3DFMT_D16, "
            "Flags=0x1, FullScreen_RefreshRateInHz=0, PresentationInterval=D3DPRESENT_INTERVAL_IMMEDIATE)",
        };
        std::vector<std::string> actual = Recorded({"RegisterClassExA"});
        if (actual.size() > expected.size()) {
            actual.resize(expected.size());
        }
        ExpectSameLines(expected, actual, "fullscreen");
    });
}

// ---- Mouse snapshot

struct MouseSnapshot {
    std::int32_t lX, lY, lZ;
    std::uint8_t buttons[4];
    POINT cursor;
};

bool operator==(const MouseSnapshot& a, const MouseSnapshot& b)
{
    return a.lX == b.lX && a.lY == b.lY && a.lZ == b.lZ && std::equal(a.buttons, a.buttons + 4, b.buttons) &&
           a.cursor.x == b.cursor.x && a.cursor.y == b.cursor.y;
}

void PrintTo(const MouseSnapshot& m, std::ostream* out)
{
    *out << "{lX " << m.lX << ", lY " << m.lY << ", lZ " << m.lZ << ", buttons " << int(m.buttons[0]) << " "
         << int(m.buttons[1]) << " " << int(m.buttons[2]) << " " << int(m.buttons[3]) << ", cursor " << m.cursor.x
         << "," << m.cursor.y << "}";
}

std::vector<MouseSnapshot>& SnapshotsAfterFrames()
{
    static std::vector<MouseSnapshot> snapshots;
    return snapshots;
}

void KeepMouseSnapshot(long)
{
    const MouseInput& mouse = renderHost.input.mouse;
    MouseSnapshot snapshot{mouse.lX, mouse.lY, mouse.lZ, {}, mouse.cursor};
    std::copy(mouse.buttons, mouse.buttons + 4, snapshot.buttons);
    SnapshotsAfterFrames().push_back(snapshot);
}

// Between frames the user moves, clicks and turns the wheel; after each frame the snapshot
// holds the last read that had motion: its motion, its four buttons and the cursor then.
TEST(CallSequence, MouseSnapshotKeepsTheLastReadWithMotion)
{
    InFreshProcess([] {
        // The render window lies at the screen's origin; the Go! click left the cursor there.
        const POINT go = portable::controls::Centre(goButton);
        const std::uint8_t down = 0x80;
        struct Step {
            std::vector<headless::Event> events;
            MouseSnapshot after;
        };
        const Step steps[] = {
            // The first read acquires the mouse, which starts counting from there.
            {{}, {0, 0, 0, {0, 0, 0, 0}, {0, 0}}},
            {{headless::MouseMove(renderTitle, 20, 30), headless::Wheel(120),
              headless::MouseDown(renderTitle, 20, 30, 1)},
             {20 - go.x, 30 - go.y, 120, {0, down, 0, 0}, {20, 30}}},
            // A press and a wheel turn without motion are dropped.
            {{headless::MouseDown(renderTitle, 20, 30, 0), headless::Wheel(-120)},
             {20 - go.x, 30 - go.y, 120, {0, down, 0, 0}, {20, 30}}},
            // Motion along one axis only is motion.
            {{headless::MouseMotion(0, 7)}, {0, 7, 0, {down, down, 0, 0}, {20, 30}}},
            {{headless::MouseDown(renderTitle, 20, 30, 3), headless::MouseUp(renderTitle, 20, 30, 1),
              headless::MouseMotion(-4, 0)},
             {-4, 0, 0, {down, 0, 0, down}, {20, 30}}},
            {{headless::MouseDown(renderTitle, 20, 30, 2), headless::MouseMove(renderTitle, 60, 50)},
             {40, 20, 0, {down, 0, down, down}, {60, 50}}},
        };
        headless::RecordCalls(true);
        headless::OnPresent(KeepMouseSnapshot);
        ClickSettings(goButton);
        std::vector<MouseSnapshot> expected;
        for (const Step& step : steps) {
            headless::Play(step.events);
            headless::Play(headless::AfterFrames(1));
            expected.push_back(step.after);
        }
        headless::Play(headless::Close(renderTitle));
        RunWinMain();
        EXPECT_EQ(SnapshotsAfterFrames(), expected);

        // The cursor is read once for each read with motion, right after it.
        std::vector<std::string> reads;
        for (const std::string& line : Recorded({"SetFocus"})) {
            if (line.find("mouse::GetDeviceState") != std::string::npos || line.rfind("GetCursorPos", 0) == 0) {
                reads.push_back(line);
            }
        }
        const std::string read = "IDirectInputDevice8.mouse::GetDeviceState(size=16)";
        ExpectSameLines({read, read, read, "GetCursorPos()", read, read, "GetCursorPos()", read, "GetCursorPos()", read,
                     "GetCursorPos()"},
                    reads, "mouse reads");
    });
}

}  // namespace
