// The process entry for the portable build: the program's own entry is WinMain.

#include <string>

#include "platform/services.h"

int main(int argc, char** argv)
{
    // Windows hands WinMain the command line without the program name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
