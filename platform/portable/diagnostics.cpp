#include "platform/portable/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/portable/driver_host.h"

namespace portable {

void Fatal(const char* what)
{
    std::fprintf(stderr, "portable layer: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

bool ShouldFail(std::string_view name, std::string_view detail) { return Driver().ShouldFail(name, detail); }

namespace {

// The exception that last left a window procedure of the program. Told apart by identity:
// while it is held here its object cannot be freed, so no later exception can be taken
// for it. Never destroyed: exit-time releases still run guarded calls.
std::exception_ptr& ProgramException()
{
    static std::exception_ptr& exception = *new std::exception_ptr;
    return exception;
}

}  // namespace

void NoteProgramException()
{
    ProgramException() = std::current_exception();
}

void PassOnProgramException()
{
    const std::exception_ptr& program = ProgramException();
    if (program != nullptr && program == std::current_exception()) throw;
}

}  // namespace portable
