// The process entry for programs on the sdl driver: the program's own entry is WinMain.

#include <cstdio>
#include <new>
#include <string>

#include "platform/portable/drivers/sdl/sdl_driver.h"
#include "platform/services.h"

int main(int argc, char** argv)
{
    // Without a display the program could only wait for input that never comes: say so in
    // one line and stop before any of it runs.
    if (!portable::sdl::Driver().StartVideo()) {
        return 1;
    }
    // Windows hands WinMain the command line without the program name; a process that
    // cannot even hold it does not start, with one line instead of an exception.
    std::string commandLine;
    try {
        for (int i = 1; i < argc; ++i) {
            if (i > 1) commandLine += ' ';
            commandLine += argv[i];
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "not enough memory for the command line\n");
        return 1;
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
