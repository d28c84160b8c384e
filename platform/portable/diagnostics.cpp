/*
 * Prints a message and aborts on an impossible state, and passes questions about simulated
 * failures on to the current driver.
 */
#include "platform/portable/diagnostics.h"

#include <cstdio>
#include <cstdlib>

#include "platform/portable/driver_host.h"

namespace portable {

void Fatal(const char* what)
{
    std::fprintf(stderr, "portable layer: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

bool ShouldFail(std::string_view name, std::string_view detail) { return Driver().ShouldFail(name, detail); }

}  // namespace portable
