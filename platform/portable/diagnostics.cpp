#include "platform/portable/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/portable/drivers/display_driver.h"

namespace portable {

void Fatal(const char* what)
{
    std::fprintf(stderr, "portable layer: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

LayerObserver& Observer()
{
    // A driver without test machinery: every call goes ahead, and nothing is recorded.
    struct WatchesNothing final : LayerObserver {};
    static LayerObserver& observer = []() -> LayerObserver& {
        LayerObserver* given = GetDisplayDriver().Observer();
        return given != nullptr ? *given : *new WatchesNothing;
    }();
    return observer;
}

bool ShouldFail(std::string_view name, std::string_view detail) { return Observer().ShouldFail(name, detail); }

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
    if (program != nullptr && program == std::current_exception()) {
        throw;
    }
}

}  // namespace portable
