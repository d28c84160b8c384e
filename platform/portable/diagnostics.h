#pragma once
// What every service of the layer shares about going wrong and being watched: how it stops
// when it reaches a state it must never reach, how a test driver watches it and makes one of
// its calls fail, and how no exception of the layer's own ever reaches the program.

#include <string_view>
#include <utility>

namespace portable {

class LayerObserver;

// The linked driver's observer (frame and call records, failing calls), or one that
// watches nothing and fails nothing.
LayerObserver& Observer();

// Ends the process with a message: for states the layer itself must never reach.
[[noreturn]] void Fatal(const char* what);

// Asked once at every platform call that can fail, before it changes anything; true makes
// the call fail as the platform would (see LayerObserver::ShouldFail).
bool ShouldFail(std::string_view name, std::string_view detail = {});

// Called from the handler where an exception leaves a window procedure of the program:
// the exception is the program's own, and the layer passes it on.
void NoteProgramException();
// Called from a handler: rethrows the exception being handled if it is the program's.
void PassOnProgramException();

// No Win32 function or COM method throws, and neither does any public entry of the layer:
// each runs its work through Guarded, so that what the layer's own work throws (an
// allocation that fails, or a test driver's injected one) becomes the failure its API
// documents. What a window procedure of the program throws goes on through the layer to
// the program, which relies on it (an exception thrown in WM_CREATE leaves
// CreateWindowExA).
//
//     HWND WINAPI GetFocus(VOID)
//     {
//         return Guarded<HWND>(nullptr, [&]() -> HWND { ... });
//     }
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        PassOnProgramException();
        return failure;
    }
}

// The same for a function that reports no failure: what it could not do stays undone.
template <typename Body>
void Guarded(Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        PassOnProgramException();
    }
}

// For what only observes the layer for a test driver (the records of objects' lives,
// which destructors make): a report that cannot be made is lost, and nothing else.
template <typename Body>
void Observe(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace portable
