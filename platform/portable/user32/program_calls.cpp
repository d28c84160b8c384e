// The program's calls as a recording driver sees them: each argument written by what it
// means (a window by its title, a format by its name), so that a record reads like the call.

#include "platform/portable/user32/program_calls.h"

#include <cstdio>

#include "platform/portable/diagnostics.h"
#include "platform/portable/drivers/layer_observer.h"
#include "platform/portable/user32/user32.h"

namespace portable {

namespace {

// Public entry points running since the program last had control. A plain int, which no
// destructor ends: exit-time releases still make calls.
int entryDepth = 0;

struct Named {
    unsigned long long value;
    const char* name;
};

// The first match wins, and nullptr means not listed, which leaves the choice of a decimal or hex
// fallback to the caller. The array size is deduced, so the tables need no end marker.
template <std::size_t count>
const char* Find(const Named (&names)[count], unsigned long long value)
{
    for (const Named& entry : names) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

// A message without a row here is still recorded, as its number in hex.
const Named messageNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
    {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {CB_GETEDITSEL, "CB_GETEDITSEL"},
    {CB_ADDSTRING, "CB_ADDSTRING"},
    {CB_DELETESTRING, "CB_DELETESTRING"},
    {CB_GETCOUNT, "CB_GETCOUNT"},
    {CB_GETCURSEL, "CB_GETCURSEL"},
    {CB_GETLBTEXT, "CB_GETLBTEXT"},
    {CB_GETLBTEXTLEN, "CB_GETLBTEXTLEN"},
    {CB_INSERTSTRING, "CB_INSERTSTRING"},
    {CB_RESETCONTENT, "CB_RESETCONTENT"},
    {CB_SETCURSEL, "CB_SETCURSEL"},
    {CB_SHOWDROPDOWN, "CB_SHOWDROPDOWN"},
    {CB_GETDROPPEDSTATE, "CB_GETDROPPEDSTATE"},
};

// Some SW_ constants share a value, and a record cannot tell them apart: SW_NORMAL is also 1 and
// is written as SW_SHOWNORMAL.
const Named showCommandNames[] = {
    {SW_HIDE, "SW_HIDE"},
    {SW_SHOWNORMAL, "SW_SHOWNORMAL"},
    {SW_SHOWMINIMIZED, "SW_SHOWMINIMIZED"},
    {SW_SHOWMAXIMIZED, "SW_SHOWMAXIMIZED"},
    {SW_SHOWNOACTIVATE, "SW_SHOWNOACTIVATE"},
    {SW_SHOW, "SW_SHOW"},
    {SW_MINIMIZE, "SW_MINIMIZE"},
    {SW_SHOWMINNOACTIVE, "SW_SHOWMINNOACTIVE"},
    {SW_SHOWNA, "SW_SHOWNA"},
    {SW_RESTORE, "SW_RESTORE"},
    {SW_SHOWDEFAULT, "SW_SHOWDEFAULT"},
};

// A format without a row is written in decimal, so D3DFMT_D24X8 appears as 77.
const Named formatNames[] = {
    {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
    {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},
    {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},
    {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {D3DFMT_D16, "D3DFMT_D16"},
    {D3DFMT_D24S8, "D3DFMT_D24S8"},
};

const Named swapEffectNames[] = {
    {D3DSWAPEFFECT_DISCARD, "D3DSWAPEFFECT_DISCARD"},
    {D3DSWAPEFFECT_FLIP, "D3DSWAPEFFECT_FLIP"},
    {D3DSWAPEFFECT_COPY, "D3DSWAPEFFECT_COPY"},
};

const Named intervalNames[] = {
    {D3DPRESENT_INTERVAL_DEFAULT, "D3DPRESENT_INTERVAL_DEFAULT"},
    {D3DPRESENT_INTERVAL_ONE, "D3DPRESENT_INTERVAL_ONE"},
    {D3DPRESENT_INTERVAL_IMMEDIATE, "D3DPRESENT_INTERVAL_IMMEDIATE"},
};

const Named multiSampleNames[] = {
    {D3DMULTISAMPLE_NONE, "D3DMULTISAMPLE_NONE"},
};

// Puts text in quotes and escapes line breaks, quotes and backslashes, so that an argument stays
// on one line and its end is unambiguous. Bytes of 0x80 and above pass through unchanged.
std::string Escaped(std::string_view text)
{
    std::string out = "\"";
    for (const char character : text) {
        // Where char is signed, a byte of 0x80 or more would be negative and count as below 0x20;
        // the cast keeps it out of the control character branch.
        const auto byte = static_cast<unsigned char>(character);
        if (character == '\n') {
            out += "\\n";
        } else if (character == '\r') {
            out += "\\r";
        } else if (character == '\t') {
            out += "\\t";
        } else if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += character;
        }
    }
    out += '"';
    return out;
}

std::string HexText(unsigned long long value)
{
    // The longest result is 0x, 16 digits and the terminator, 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

std::string NamedOrNumber(const char* name, unsigned long long value)
{
    return name != nullptr ? std::string(name) : std::to_string(value);
}

}  // namespace

ProgramCall::ProgramCall(const char* call) : entryPoint(call), recording(false)
{
    // Tested before the increment, so only the outermost entry point sees 0. When the program
    // calls one that calls another, the second sees 1 and stays silent.
    recording = entryDepth == 0 && Observer().RecordsCalls();
    // Counted whether or not this call records, because the destructor takes one off
    // unconditionally.
    ++entryDepth;
}

ProgramCall::~ProgramCall() { --entryDepth; }

// Does not test recording itself; the public methods do so first, which saves the formatting work
// when nobody records. Two arguments come out as window="Main", show=SW_SHOW.
ProgramCall& ProgramCall::Add(const char* name, std::string_view value)
{
    if (!arguments.empty()) {
        arguments += ", ";
    }
    arguments += name;
    arguments += '=';
    arguments += value;
    return *this;
}

ProgramCall& ProgramCall::Number(const char* name, long long value)
{
    return recording ? Add(name, std::to_string(value)) : *this;
}

ProgramCall& ProgramCall::Hex(const char* name, unsigned long long value)
{
    return recording ? Add(name, HexText(value)) : *this;
}

ProgramCall& ProgramCall::Real(const char* name, double value)
{
    if (!recording) {
        return *this;
    }
    char text[32];
    // %g keeps six significant digits, so a float 0.1 widened to double reads 0.1, and 1234567
    // reads 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", value);
    return Add(name, text);
}

ProgramCall& ProgramCall::Text(const char* name, const char* text)
{
    if (!recording) {
        return *this;
    }
    // A null pointer is written as a bare null and the word itself in quotes, so the two stay
    // distinct.
    return Add(name, text != nullptr ? Escaped(text) : std::string("null"));
}

ProgramCall& ProgramCall::NameOrAtom(const char* name, const char* text)
{
    if (!recording) {
        return *this;
    }
    // An atom or id is a small number in a pointer's place and must not be read as text. Null is
    // excluded first because it also satisfies IS_INTRESOURCE and would be written as 0 instead of
    // null.
    if (text != nullptr && IS_INTRESOURCE(text)) {
        return Add(name, std::to_string(reinterpret_cast<ULONG_PTR>(text)));
    }
    return Text(name, text);
}

ProgramCall& ProgramCall::Symbol(const char* name, const char* symbol)
{
    return recording ? Add(name, symbol) : *this;
}

ProgramCall& ProgramCall::Window(const char* name, HWND window)
{
    if (!recording) {
        return *this;
    }
    if (window == nullptr) {
        return Add(name, "null");
    }
    const std::optional<user32::WindowFacts> facts = user32::FindWindowFacts(window);
    // A handle that matches no window, such as one already destroyed, is written as its address,
    // so the record still shows what was passed.
    if (!facts) {
        return Add(name, HexText(reinterpret_cast<std::uintptr_t>(window)));
    }
    if (facts->topLevel) {
        return Add(name, Escaped(facts->title));
    }
    // The position tells apart children of the same class.
    return Add(name, std::string(facts->className) + "@" + std::to_string(facts->x) + "," + std::to_string(facts->y));
}

ProgramCall& ProgramCall::Handle(const char* name, const void* handle)
{
    if (!recording) {
        return *this;
    }
    if (handle == nullptr) {
        return Add(name, "null");
    }
    if (const char* known = user32::ResourceName(handle)) {
        return Add(name, known);
    }
    return Add(name, HexText(reinterpret_cast<std::uintptr_t>(handle)));
}

ProgramCall& ProgramCall::Message(const char* name, UINT message)
{
    // Hex rather than decimal for unlisted messages, since private ones are counted from WM_USER:
    // WM_USER + 1 reads 0x401.
    return recording ? Add(name, Find(messageNames, message) ? Find(messageNames, message) : HexText(message)) : *this;
}

ProgramCall& ProgramCall::ShowCommand(const char* name, int command)
{
    return recording ? Add(name, NamedOrNumber(Find(showCommandNames, static_cast<unsigned>(command)), command))
                     : *this;
}

ProgramCall& ProgramCall::Rect(const char* name, const RECT* rect)
{
    if (!recording) {
        return *this;
    }
    if (rect == nullptr) {
        return Add(name, "null");
    }
    char text[64];
    // The casts make the arguments match %d whatever type LONG is. Four numbers of up to 11
    // characters with braces, commas and terminator need 50 bytes at most.
    std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", static_cast<int>(rect->left), static_cast<int>(rect->top),
                  static_cast<int>(rect->right), static_cast<int>(rect->bottom));
    return Add(name, text);
}

ProgramCall& ProgramCall::Format(const char* name, D3DFORMAT format)
{
    return recording ? Add(name, NamedOrNumber(Find(formatNames, static_cast<unsigned>(format)), format)) : *this;
}

ProgramCall& ProgramCall::Guid(const char* name, const GUID& guid)
{
    if (!recording) {
        return *this;
    }
    // Well-known identifiers are written by name; others take the usual braced form, which needs
    // 39 of the 48 bytes below.
    if (guid == GUID_SysKeyboard) {
        return Add(name, "GUID_SysKeyboard");
    }
    if (guid == GUID_SysMouse) {
        return Add(name, "GUID_SysMouse");
    }
    if (guid == IID_IDirectInput8A) {
        return Add(name, "IID_IDirectInput8A");
    }
    char text[48];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return Add(name, text);
}

ProgramCall& ProgramCall::DataFormat(const char* name, const DIDATAFORMAT* format)
{
    if (!recording) {
        return *this;
    }
    if (format == nullptr) {
        return Add(name, "null");
    }
    // Compared by address, not by content: a program's own copy of the keyboard format is written
    // by its data size instead.
    if (format == &c_dfDIKeyboard) {
        return Add(name, "c_dfDIKeyboard");
    }
    if (format == &c_dfDIMouse) {
        return Add(name, "c_dfDIMouse");
    }
    return Add(name, "{dataSize=" + std::to_string(format->dwDataSize) + "}");
}

ProgramCall& ProgramCall::PresentParameters(const D3DPRESENT_PARAMETERS* parameters)
{
    if (!recording) {
        return *this;
    }
    if (parameters == nullptr) {
        return Add("parameters", "null");
    }
    const D3DPRESENT_PARAMETERS& values = *parameters;
    Number("BackBufferWidth", values.BackBufferWidth);
    Number("BackBufferHeight", values.BackBufferHeight);
    Format("BackBufferFormat", values.BackBufferFormat);
    Number("BackBufferCount", values.BackBufferCount);
    // Add is called directly here and below, which is allowed only because recording was checked
    // at the top.
    Add("MultiSampleType", NamedOrNumber(Find(multiSampleNames, values.MultiSampleType), values.MultiSampleType));
    Number("MultiSampleQuality", values.MultiSampleQuality);
    Add("SwapEffect", NamedOrNumber(Find(swapEffectNames, values.SwapEffect), values.SwapEffect));
    Window("hDeviceWindow", values.hDeviceWindow);
    Number("Windowed", values.Windowed);
    Number("EnableAutoDepthStencil", values.EnableAutoDepthStencil);
    Format("AutoDepthStencilFormat", values.AutoDepthStencilFormat);
    Hex("Flags", values.Flags);
    Number("FullScreen_RefreshRateInHz", values.FullScreen_RefreshRateInHz);
    // The interval values are flag bits, D3DPRESENT_INTERVAL_IMMEDIATE being 0x80000000, so an
    // unlisted one is easier to read in hex.
    return Add("PresentationInterval", Find(intervalNames, values.PresentationInterval)
                                           ? Find(intervalNames, values.PresentationInterval)
                                           : HexText(values.PresentationInterval));
}

void ProgramCall::Record()
{
    if (!recording) {
        return;
    }
    // Cleared before the handover, so a call is reported at most once and arguments added later
    // are ignored. An entry that never reaches Record() reports nothing.
    recording = false;
    Observer().CallMade(entryPoint, arguments);
}

// Sets the depth to 0 while a program procedure runs, so that its calls count as the program's
// own. If ShowWindow at depth 1 runs such a procedure, 1 is saved, a call inside sees 0 and is
// recorded, and the destructor puts 1 back. For a builtin procedure the depth stays as it is.
// These scopes must end in reverse order of their start, or a wrong depth is restored.
ProgramCode::ProgramCode(bool program) : enteredProgram(program), saved(0)
{
    if (!program) {
        return;
    }
    saved = entryDepth;
    entryDepth = 0;
}

ProgramCode::~ProgramCode()
{
    if (enteredProgram) {
        entryDepth = saved;
    }
}

}  // namespace portable
