// The process entry of the browser build. WinMain's status leaves through exit(), which
// runs the program's exit-time handlers and tells the page (Module.onExit): main itself
// returned to the browser the first time the program waited, so what it returns later
// reaches no one.

#include <cstdlib>

#include "platform/portable/drivers/web/site/live_map.h"
#include "platform/services.h"

int main()
{
    live_map::Start();
    char commandLine[] = "";
    std::exit(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT));
}
