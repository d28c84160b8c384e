// The process entry for programs on the sdl driver: the program's own entry is WinMain.

#include "platform/portable/drivers/native_entry.h"
#include "platform/portable/drivers/sdl/sdl_driver.h"

int main(int argc, char** argv)
{
    return portable::NativeEntry(argc, argv, [] { return portable::sdl::Driver().StartVideo(); });
}
