// program-message-record SCENARIO
//
// Runs the whole program under the headless driver through one of the scripted runs that
// the Wine suite also plays on raycast.exe (tests/wine/program-messages), and prints what
// the program's own windows received, one line a message, in the form that
// tests/wine/compare-messages reads from Wine's message spy:
//
//     CLASS MESSAGE [PARAMETER] [default]
//     quit
//
// for the settings window ("RayInit") and the render window ("Zorble_Ray") only, and only
// the messages that the program handles or that change what it does: creation and
// destruction, commands with their control and notification code, activation and focus,
// keys and characters, the close request and the system command that brings it. "default"
// marks a message the window procedure handed to DefWindowProcA; "quit" is the program
// taking the quit message out of the queue.
//
// Scenarios (the Wine suite plays the same):
//   cancel          Cancel!
//   lists_go        the resolution list by mouse ("320x240"), the colour list by a letter
//                   ("g", Return) and one wheel notch down, Go!; in the render window Up,
//                   Right, "a" and Escape; the focus to another application and back;
//                   the close box
//   settings_close  the settings window's close box, then the render window's

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/program_script.h"

namespace {

using namespace program_script;

void PlayCancel()
{
    ClickSettings(cancelButton);
}

void PlayListsGo()
{
    ChooseItem(resolutionField, resolution320x240);
    ClickSettings(colourField);
    headless::Play(headless::KeyPress('G'));
    headless::Play(headless::KeyPress(VK_RETURN));
    headless::Play(headless::Wheel(-WHEEL_DELTA));
    ClickSettings(goButton);
    headless::Play(headless::AfterFrames(1));
    for (const UINT key : {UINT{VK_UP}, UINT{VK_RIGHT}, UINT{'A'}, UINT{VK_ESCAPE}}) {
        headless::Play(headless::KeyPress(key));
    }
    headless::Play(headless::AfterFrames(1));
    headless::Play(headless::Deactivate());
    headless::Play(headless::Activate(renderTitle));
    PlayFramesThenClose(1);
}

void PlaySettingsClose()
{
    headless::Play(headless::Close(settingsTitle));
    PlayFramesThenClose(1);
}

// System keys and system commands, which the layer itself never sends.
constexpr UINT kSysKeyDown = 0x0104;
constexpr UINT kSysKeyUp = 0x0105;
constexpr UINT kSysChar = 0x0106;
constexpr UINT kSysCommand = 0x0112;

const char* MessageName(UINT message)
{
    switch (message) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    case kSysKeyDown: return "WM_SYSKEYDOWN";
    case kSysKeyUp: return "WM_SYSKEYUP";
    case kSysChar: return "WM_SYSCHAR";
    case WM_COMMAND: return "WM_COMMAND";
    case kSysCommand: return "WM_SYSCOMMAND";
    default: return nullptr;
    }
}

// One line of the headless driver's log: a message delivered or a call made.
struct LogLine {
    bool message = false;
    std::string title, windowClass;
    UINT number = 0;
    unsigned long long wParam = 0;
    long long lParam = 0;
    std::string call;  // "DefWindowProcA(window=..., message=..., ...)"
};

std::vector<LogLine> ReadLog(std::FILE* log)
{
    std::vector<LogLine> lines;
    std::rewind(log);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, log) != nullptr) {
        const std::string_view text(buffer);
        LogLine line;
        if (text.rfind("message \"", 0) == 0) {
            // message "TITLE" CLASS 0xNUMBER WPARAM LPARAM
            const std::size_t titleEnd = text.find("\" ", 9);
            if (titleEnd == std::string_view::npos) continue;
            line.message = true;
            line.title = std::string(text.substr(9, titleEnd - 9));
            char windowClass[256];
            unsigned number = 0;
            if (std::sscanf(buffer + titleEnd + 2, "%255s 0x%x %llu %lld", windowClass, &number, &line.wParam,
                            &line.lParam) != 4)
                continue;
            line.windowClass = windowClass;
            line.number = number;
        } else if (text.rfind("call ", 0) == 0) {
            line.call = std::string(text.substr(5, text.find_last_not_of('\n') - 4));
        } else {
            continue;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string Hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

const char* NotificationName(unsigned code, const std::string& control)
{
    if (control == "Go!" || control == "Cancel!") {
        return code == 0 ? "BN_CLICKED" : nullptr;
    }
    switch (code) {
    case 1: return "CBN_SELCHANGE";
    case 3: return "CBN_SETFOCUS";
    case 4: return "CBN_KILLFOCUS";
    case 7: return "CBN_DROPDOWN";
    case 8: return "CBN_CLOSEUP";
    case 9: return "CBN_SELENDOK";
    case 10: return "CBN_SELENDCANCEL";
    default: return nullptr;
    }
}

// The settings window's controls by the names the comparison uses.
std::map<HWND, std::string> ControlNames()
{
    std::map<HWND, std::string> names;
    int lists = 0;
    for (const headless::MessageRecord& record : headless::Messages()) {
        if (record.message != WM_CREATE || names.count(record.window) != 0) continue;
        if (record.windowClass == "ComboBox") {
            names[record.window] = ++lists == 1 ? "resolution-list" : "colour-list";
        } else if (record.windowClass == "Button") {
            names[record.window] = record.title;
        }
    }
    return names;
}

std::string Parameter(const LogLine& line, const std::map<HWND, std::string>& controls)
{
    switch (line.number) {
    case WM_ACTIVATEAPP: return line.wParam != 0 ? "1" : "0";
    case WM_ACTIVATE: {
        const unsigned state = line.wParam & 0xFFFF;
        return state == WA_INACTIVE ? "WA_INACTIVE" : state == WA_ACTIVE ? "WA_ACTIVE" : "WA_CLICKACTIVE";
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case kSysKeyDown:
    case kSysKeyUp:
    case WM_CHAR:
    case kSysChar: return Hex(line.wParam);
    case kSysCommand: return Hex(line.wParam & 0xFFF0);
    case WM_COMMAND: {
        const auto found = controls.find(reinterpret_cast<HWND>(static_cast<std::intptr_t>(line.lParam)));
        const std::string control = found != controls.end() ? found->second : Hex(static_cast<unsigned long long>(line.lParam));
        const unsigned code = static_cast<unsigned>(line.wParam >> 16) & 0xFFFF;
        const char* name = NotificationName(code, control);
        return control + " id=" + std::to_string(line.wParam & 0xFFFF) + " " + (name != nullptr ? name : Hex(code));
    }
    default: return "";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: program-message-record cancel|lists_go|settings_close\n", stderr);
        return 2;
    }
    const std::string scenario = argv[1];
    if (scenario == "cancel") {
        PlayCancel();
    } else if (scenario == "lists_go") {
        PlayListsGo();
    } else if (scenario == "settings_close") {
        PlaySettingsClose();
    } else {
        std::fprintf(stderr, "program-message-record: unknown scenario '%s'\n", argv[1]);
        return 2;
    }

    std::FILE* log = std::tmpfile();
    if (log == nullptr) {
        std::perror("program-message-record: no log file");
        return 1;
    }
    headless::RecordFrames(false);
    headless::RecordMessages(true);
    headless::RecordCalls(true);
    headless::LogTo(fileno(log));
    const int status = RunWinMain();
    headless::LogTo(-1);
    std::fflush(log);

    const std::map<HWND, std::string> controls = ControlNames();
    const std::vector<LogLine> lines = ReadLog(log);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LogLine& line = lines[i];
        if (!line.message) {
            // The frame loop's and the settings loop's quit: posted in WM_DESTROY, taken by
            // the loop once the destruction is over. Nothing the program compares happens in
            // between, so the post stands for the taking.
            if (line.call.rfind("PostQuitMessage(", 0) == 0) std::puts("quit");
            continue;
        }
        if (line.windowClass != "RayInit" && line.windowClass != "Zorble_Ray") continue;
        const char* name = MessageName(line.number);
        if (name == nullptr) continue;
        // The procedure's first call, if it hands the message on (the record names the
        // messages it knows, and gives the others as numbers).
        const std::string& next = i + 1 < lines.size() && !lines[i + 1].message ? lines[i + 1].call : std::string();
        const bool passedOn = next.rfind("DefWindowProcA(", 0) == 0 &&
                              (next.find(std::string("message=") + name + ",") != std::string::npos ||
                               next.find("message=" + Hex(line.number) + ",") != std::string::npos);
        std::string text = line.windowClass + " " + name;
        const std::string parameter = Parameter(line, controls);
        if (!parameter.empty()) text += " " + parameter;
        if (passedOn) text += " default";
        std::puts(text.c_str());
    }
    std::fflush(stdout);
    return status;
}
