#pragma once
// What every service of the layer shares about going wrong: how it stops when it reaches a
// state it must never reach, and how a test driver makes one of its calls fail.

#include <string_view>

namespace portable {

// Ends the process with a message: for states the layer itself must never reach.
[[noreturn]] void Fatal(const char* what);

// Asked once at every platform call that can fail, before it changes anything; true makes
// the call fail as the platform would (see DisplayDriver::ShouldFail).
bool ShouldFail(std::string_view name, std::string_view detail = {});

}  // namespace portable
