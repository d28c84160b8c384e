/*
 * Turns the windows messages and calls recorded by the headless driver into lines of text and
 * compares them with what a test expects. Each expected message becomes one line, and the record
 * at the same position is written in the same notation, so that plain string equality decides. A
 * difference is reported as a gtest failure that shows both sequences row by row.
 */
#include "tests/support/sequence_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/portable/drivers/headless/headless.h"

namespace sequence_check {

// Rows are paired by position and not realigned, so one missing line marks the rows after it too:
// expected A, B, C against actual A, C reports B against C, then C against "(nothing)". The
// failure is non-fatal, so the calling test goes on.
void ExpectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                     const std::string& context)
{
    if (actual == expected) {
        return;
    }
    std::ostringstream report;
    const std::size_t rows = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string& e = i < expected.size() ? expected[i] : std::string("(nothing)");
        const std::string& a = i < actual.size() ? actual[i] : std::string("(nothing)");
        if (e == a) {
            report << "    " << e << "\n";
        } else {
            report << "!!  expected " << e << "\n    actual   " << a << "\n";
        }
    }
    ADD_FAILURE() << context << ": sequences differ\n" << report.str();
}

std::string MessageName(UINT message)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},       {WM_DESTROY, "WM_DESTROY"},     {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},   {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},         {WM_QUIT, "WM_QUIT"},           {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_KEYDOWN, "WM_KEYDOWN"},     {WM_KEYUP, "WM_KEYUP"},         {WM_CHAR, "WM_CHAR"},
        {WM_COMMAND, "WM_COMMAND"},     {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"}, {CB_ADDSTRING, "CB_ADDSTRING"}, {CB_SETCURSEL, "CB_SETCURSEL"},
        {CB_GETCURSEL, "CB_GETCURSEL"}, {WM_USER, "WM_USER"},         {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    };
    const auto found = names.find(message);
    if (found != names.end()) {
        return found->second;
    }
    // A message outside the table is shown by number, padded to four hex digits: 0x113 gives
    // "0x0113".
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", message);
    return text;
}

namespace {

// A window without a title goes by its class name, so an expected message has to name it that way.
std::string Who(const headless::MessageRecord& record)
{
    return record.title.empty() ? record.windowClass : record.title;
}

// Values from -65535 to 65535 are written in decimal, others as 64-bit hex: 65536 gives "0x10000".
std::string NumberText(long long value)
{
    if (value >= -0xFFFF && value <= 0xFFFF) {
        return std::to_string(value);
    }
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string ExpectedText(const char* name, const Param& param)
{
    switch (param.kind) {
    case Param::Kind::number: return std::string(" ") + name + "=" + NumberText(param.number);
    case Param::Kind::window: return std::string(" ") + name + "=[" + param.name + "]";
    case Param::Kind::text: return std::string(" ") + name + "=\"" + param.name + "\"";
    // Kind any adds no text here or in ActualText, so such a parameter drops out of both lines and
    // cannot make them differ.
    case Param::Kind::any: break;
    }
    return {};
}

// The windows seen so far in the record, by handle, so that a parameter naming a window
// can be shown by its name.
using WindowNames = std::map<HWND, std::string>;

// A handle not yet seen in the record falls back to its number.
std::string WindowText(const WindowNames& names, long long value)
{
    if (value == 0) {
        return "none";
    }
    const auto found = names.find(reinterpret_cast<HWND>(static_cast<INT_PTR>(value)));
    return found != names.end() ? found->second : NumberText(value);
}

// The actual value as the expected parameter is written, so that the two lines compare
// exactly when the message is the one expected.
std::string ActualText(const char* name, const Param& expected, long long value, const WindowNames& names)
{
    switch (expected.kind) {
    case Param::Kind::number: return std::string(" ") + name + "=" + NumberText(value);
    case Param::Kind::window: return std::string(" ") + name + "=[" + WindowText(names, value) + "]";
    case Param::Kind::text: {
        // The value is read as a pointer to a terminated string, which must still be alive when
        // the check runs. Null is written without quotes, so it never equals an expected text.
        const char* text = reinterpret_cast<const char*>(static_cast<INT_PTR>(value));
        return std::string(" ") + name + (text != nullptr ? "=\"" + std::string(text) + "\"" : "=null");
    }
    case Param::Kind::any: break;
    }
    return {};
}

std::string ExpectedLine(const ExpectedMessage& e)
{
    return std::string(e.window) + " " + MessageName(e.message) + ExpectedText("wParam", e.wParam) +
           ExpectedText("lParam", e.lParam);
}

}  // namespace

void ExpectMessages(std::span<const ExpectedMessage> expected, const std::string& context)
{
    std::vector<std::string> wanted;
    for (const ExpectedMessage& e : expected) {
        wanted.push_back(ExpectedLine(e));
    }
    WindowNames names;
    std::vector<std::string> actual;
    for (const headless::MessageRecord& record : headless::Messages()) {
        // Entered before the parameters are written, so a message can refer to its own window. A
        // later record with the same handle replaces the name.
        names[record.window] = Who(record);
        const long long wParam = static_cast<long long>(record.wParam);
        const long long lParam = static_cast<long long>(record.lParam);
        std::string line = Who(record) + " " + MessageName(record.message);
        const std::size_t at = actual.size();
        // Only the same message at the same position is read the table's way; for another message
        // a parameter expected as text might not be a pointer at all, so both are printed as plain
        // numbers. The window is not compared here, as its name already stands in the line.
        if (at < expected.size() && expected[at].message == record.message) {
            // The parameters the table compares, read as the table reads them.
            line += ActualText("wParam", expected[at].wParam, wParam, names);
            line += ActualText("lParam", expected[at].lParam, lParam, names);
        } else {
            line += " wParam=" + NumberText(wParam) + " lParam=" + NumberText(lParam);
        }
        actual.push_back(line);
    }
    ExpectSameLines(wanted, actual, context);
}

// Lists the recorded calls in order, repeats included, as "call(arguments)". A call is left out
// only when its whole name equals an entry of hidden.
std::vector<std::string> CallLines(std::initializer_list<std::string_view> hidden)
{
    std::vector<std::string> lines;
    for (const headless::CallRecord& record : headless::Calls()) {
        if (std::find(hidden.begin(), hidden.end(), record.call) == hidden.end()) {
            lines.push_back(record.call + "(" + record.arguments + ")");
        }
    }
    return lines;
}

}  // namespace sequence_check
