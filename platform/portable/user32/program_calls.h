#pragma once
// The program's calls of the layer, as a recording driver sees them.

#include <string>
#include <string_view>

#include "platform/services.h"

namespace portable {

// One public entry point of the layer while it runs. A call made while the program has
// control (no entry point running, or only ones that are running a program window
// procedure) is the program's own; when the driver records calls, Record() hands it the
// call with its arguments. The layer's calls of its own entry points are never recorded.
//
//     ProgramCall call("ShowWindow");
//     call.Window("window", hWnd).ShowCommand("show", nCmdShow).Record();
//
// Arguments are written name=value in the order given, separated by ", ". Record() comes
// before anything that could run program code, so that the records keep the program's order.
class ProgramCall {
public:
    explicit ProgramCall(const char* call);
    ~ProgramCall();
    ProgramCall(const ProgramCall&) = delete;
    ProgramCall& operator=(const ProgramCall&) = delete;

    ProgramCall& Number(const char* name, long long value);
    ProgramCall& Hex(const char* name, unsigned long long value);
    ProgramCall& Real(const char* name, double value);
    // Quoted, with control characters, quotes and backslashes escaped; null when none.
    ProgramCall& Text(const char* name, const char* text);
    // A class name or atom, a resource name or id.
    ProgramCall& NameOrAtom(const char* name, const char* text);
    ProgramCall& Symbol(const char* name, const char* symbol);
    // A top-level window by its quoted title, a child by class and position ("ComboBox@10,40").
    ProgramCall& Window(const char* name, HWND window);
    // null, the module, a system icon, cursor or stock object by its name, else the address.
    ProgramCall& Handle(const char* name, const void* handle);
    ProgramCall& Message(const char* name, UINT message);
    ProgramCall& ShowCommand(const char* name, int command);
    ProgramCall& Rect(const char* name, const RECT* rect);
    ProgramCall& Format(const char* name, D3DFORMAT format);
    ProgramCall& Guid(const char* name, const GUID& guid);
    ProgramCall& DataFormat(const char* name, const DIDATAFORMAT* format);
    ProgramCall& PresentParameters(const D3DPRESENT_PARAMETERS* parameters);

    void Record();

private:
    ProgramCall& Add(const char* name, std::string_view value);

    const char* entryPoint;
    bool recording;
    std::string arguments;  // filled only while recording
};

// Window procedures of the program run as program code: entry points they call are
// recorded. Builtin control procedures are the layer's own.
class ProgramCode {
public:
    explicit ProgramCode(bool program);
    ~ProgramCode();
    ProgramCode(const ProgramCode&) = delete;
    ProgramCode& operator=(const ProgramCode&) = delete;

private:
    bool enteredProgram;
    int saved;
};

}  // namespace portable
