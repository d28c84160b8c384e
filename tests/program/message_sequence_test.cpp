// The program's window procedures, checked as ordered message sequences: the events are
// scripted, every message a procedure receives is recorded, and the messages that carry the
// program's behaviour are compared with an expected table.

#include <sstream>
#include <string>
#include <vector>

#include "program_harness.h"

namespace {

using namespace program_test;

struct Expected {
    const char* windowClass;
    UINT message;
    WPARAM wParam;
    const char* text;  // the item text of CB_ADDSTRING, else null
};

bool Interesting(const headless::MessageRecord& record)
{
    switch (record.message) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case CB_ADDSTRING:
    case CB_SETCURSEL:
    case CB_GETCURSEL:
        return true;
    case WM_COMMAND:
        // Button clicks and the selection change; the other list notifications are the
        // control's own business.
        return HIWORD(record.wParam) == BN_CLICKED || HIWORD(record.wParam) == CBN_SELCHANGE;
    default:
        return false;
    }
}

std::string Describe(const char* windowClass, UINT message, WPARAM wParam, const char* text)
{
    std::ostringstream out;
    out << windowClass << " 0x" << std::hex << message << " wParam=0x" << wParam;
    if (text != nullptr) {
        out << " \"" << text << "\"";
    }
    return out.str();
}

// Compares the recorded sequence with the expected one, printing both side by side.
void ExpectSequence(const std::vector<Expected>& expected, const char* context)
{
    std::vector<std::string> actual;
    for (const headless::MessageRecord& record : headless::Messages()) {
        if (!Interesting(record)) {
            continue;
        }
        const char* text = record.message == CB_ADDSTRING ? reinterpret_cast<const char*>(record.lParam) : nullptr;
        actual.push_back(Describe(record.windowClass.c_str(), record.message, record.wParam, text));
    }
    std::vector<std::string> wanted;
    for (const Expected& e : expected) {
        wanted.push_back(Describe(e.windowClass, e.message, e.wParam, e.text));
    }
    if (actual != wanted) {
        std::ostringstream report;
        const std::size_t rows = std::max(actual.size(), wanted.size());
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string& w = i < wanted.size() ? wanted[i] : std::string("-");
            const std::string& a = i < actual.size() ? actual[i] : std::string("-");
            report << (w == a ? "   " : "!! ") << w << "  |  " << a << "\n";
        }
        ADD_FAILURE() << context << ": expected | actual\n" << report.str();
    }
}

constexpr WPARAM Command(int id, int code)
{
    return static_cast<WPARAM>((static_cast<unsigned>(code) << 16) | static_cast<unsigned>(id));
}

// Building the settings window: the window, its four controls in order, the lists filled
// and selected, then its first activation.
const std::vector<Expected> settingsCreation = {
    {"RayInit", WM_CREATE, 0, nullptr},
    {"ComboBox", WM_CREATE, 0, nullptr},
    {"ComboBox", WM_CREATE, 0, nullptr},
    {"Button", WM_CREATE, 0, nullptr},
    {"Button", WM_CREATE, 0, nullptr},
    {"ComboBox", CB_ADDSTRING, 255, "320x240"},
    {"ComboBox", CB_ADDSTRING, 255, "640x480"},
    {"ComboBox", CB_SETCURSEL, 1, nullptr},
    {"ComboBox", CB_ADDSTRING, 255, "Zorble Colors"},
    {"ComboBox", CB_ADDSTRING, 255, "Red"},
    {"ComboBox", CB_ADDSTRING, 255, "Green"},
    {"ComboBox", CB_ADDSTRING, 255, "Blue"},
    {"ComboBox", CB_SETCURSEL, 0, nullptr},
    {"RayInit", WM_ACTIVATEAPP, 1, nullptr},
};

// Losing its only window deactivates the application before the window goes.
const std::vector<Expected> settingsDestruction = {
    {"RayInit", WM_ACTIVATEAPP, 0, nullptr},
    {"RayInit", WM_DESTROY, 0, nullptr},
    {"ComboBox", WM_DESTROY, 0, nullptr},
    {"ComboBox", WM_DESTROY, 0, nullptr},
    {"Button", WM_DESTROY, 0, nullptr},
    {"Button", WM_DESTROY, 0, nullptr},
};

std::vector<Expected> Join(std::initializer_list<std::vector<Expected>> parts)
{
    std::vector<Expected> joined;
    for (const std::vector<Expected>& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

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

        ExpectSequence(Join({settingsCreation,
                             {
                                 // Choosing "Blue" notifies the parent, which does nothing.
                                 {"RayInit", WM_COMMAND, Command(0, CBN_SELCHANGE), nullptr},
                                 {"RayInit", WM_COMMAND, Command(goButtonId, BN_CLICKED), nullptr},
                                 {"ComboBox", CB_GETCURSEL, 0, nullptr},
                                 {"ComboBox", CB_GETCURSEL, 0, nullptr},
                             },
                             settingsDestruction,
                             {
                                 {"Zorble_Ray", WM_CREATE, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 1, nullptr},
                                 {"Zorble_Ray", WM_KEYDOWN, VK_LEFT, nullptr},
                                 {"Zorble_Ray", WM_KEYDOWN, 'A', nullptr},
                                 {"Zorble_Ray", WM_CLOSE, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 0, nullptr},
                                 {"Zorble_Ray", WM_DESTROY, 0, nullptr},
                             }}),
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
        ExpectSequence(Join({settingsCreation,
                             {{"RayInit", WM_COMMAND, Command(cancelButtonId, BN_CLICKED), nullptr}},
                             settingsDestruction}),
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
        ExpectSequence(Join({settingsCreation,
                             {{"RayInit", WM_CLOSE, 0, nullptr}},
                             settingsDestruction,
                             {
                                 {"Zorble_Ray", WM_CREATE, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 1, nullptr},
                                 {"Zorble_Ray", WM_CLOSE, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 0, nullptr},
                                 {"Zorble_Ray", WM_DESTROY, 0, nullptr},
                             }}),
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
        ExpectSequence(Join({settingsCreation,
                             {
                                 {"RayInit", WM_COMMAND, Command(goButtonId, BN_CLICKED), nullptr},
                                 {"ComboBox", CB_GETCURSEL, 0, nullptr},
                                 {"ComboBox", CB_GETCURSEL, 0, nullptr},
                             },
                             settingsDestruction,
                             {
                                 {"Zorble_Ray", WM_CREATE, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 1, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 1, nullptr},
                                 {"Zorble_Ray", WM_CLOSE, 0, nullptr},
                                 {"Zorble_Ray", WM_ACTIVATEAPP, 0, nullptr},
                                 {"Zorble_Ray", WM_DESTROY, 0, nullptr},
                             }}),
                       "deactivate and activate");
        EXPECT_EQ(headless::PresentCount(), 2);
    });
}

}  // namespace
