// The process entry for programs on the sdl driver: the program's own entry is WinMain.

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
    // Windows hands WinMain the command line without the program name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
