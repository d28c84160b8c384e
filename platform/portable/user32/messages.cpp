// The one message queue: posted messages first, then the quit message, then input, as
// Windows orders them; input is taken from the driver one event at a time, only when
// nothing else waits.

#include <algorithm>
#include <chrono>

#include "platform/portable/diagnostics.h"
#include "platform/portable/user32/driver_host.h"
#include "platform/portable/user32/program_calls.h"
#include "platform/portable/user32/user32_private.h"

namespace portable::user32 {

namespace {

// Windows refuses a post once a thread's queue holds this many posted messages (the
// default USERPostMessageLimit); without a limit a runaway poster grows the process
// without bound. The quit message is a flag beside the queue and is never refused.
constexpr std::size_t postedMessageLimit = 10000;

DWORD MessageTime()
{
    using namespace std::chrono;
    // Set on the first call, so times count milliseconds from the first message made, not from
    // system start. The DWORD wraps to 0 after about 49.7 days.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG made{};
    made.hwnd = window;
    made.message = message;
    made.wParam = wParam;
    made.lParam = lParam;
    made.time = MessageTime();
    made.pt = Driver().CursorPosition();
    return made;
}

bool Matches(const MSG& queued, HWND window, UINT first, UINT last)
{
    if (window != nullptr && !IsDescendant(queued.hwnd, window)) {
        return false;
    }
    if (first == 0 && last == 0) {
        return true;
    }
    return queued.message >= first && queued.message <= last;
}

bool TakeFrom(std::deque<MSG>& queue, LPMSG out, HWND window, UINT first, UINT last, bool remove)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, first, last)) {
            continue;
        }
        *out = *it;
        if (remove) {
            queue.erase(it);
        }
        return true;
    }
    return false;
}

// The next message for the caller, if one waits.
bool Take(LPMSG out, HWND window, UINT first, UINT last, bool remove)
{
    State& state = TheState();
    if (TakeFrom(state.posted, out, window, first, last, remove)) {
        return true;
    }
    if (state.quitPosted) {
        *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
        if (remove) {
            state.quitPosted = false;
        }
        return true;
    }
    return TakeFrom(state.input, out, window, first, last, remove);
}

bool AnythingQueued()
{
    const State& state = TheState();
    return !state.posted.empty() || state.quitPosted || !state.input.empty();
}

// A wait that fails returns at once, and the loop around it waits again at once: without a
// pause in between, a failure that lasts would make the loop spin. So a failed wait first
// backs off, for longer while the failures go on, and a wait that works starts afresh.
constexpr int firstBackOff = 10;     // ms
constexpr int longestBackOff = 100;  // ms, how late input may then be noticed
int nextBackOff = firstBackOff;

BOOL AfterWait(BOOL result, BOOL failure)
{
    if (result != failure) {
        nextBackOff = firstBackOff;
        return result;
    }
    Guarded([] { Driver().BackOff(nextBackOff); });
    nextBackOff = std::min(nextBackOff * 2, longestBackOff);
    return result;
}

}  // namespace

// Input has a queue of its own so that posted messages can overtake it. The limit on posted
// messages is not applied here.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TheState().input.push_back(MakeMessage(window, message, wParam, lParam));
}

namespace {

// The character a key gives through TranslateMessage, 0 for none.
char CharacterForKey(UINT virtualKey, bool shift)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[virtualKey - '0'] : static_cast<char>(virtualKey);
    }
    switch (virtualKey) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    default: return 0;
    }
}

// The item text of the list messages that carry one, else the number.
void DescribeMessage(ProgramCall& entry, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    entry.Window("window", window).Message("message", message).Number("wParam", static_cast<long long>(wParam));
    // Only for these two is lParam known to be text to read. With CB_GETLBTEXT, for instance, it
    // is a buffer the call has yet to fill, so it is recorded as a number.
    const bool text = message == CB_ADDSTRING || message == CB_INSERTSTRING;
    if (text) {
        entry.Text("lParam", reinterpret_cast<const char*>(lParam));
    } else {
        entry.Number("lParam", lParam);
    }
    entry.Record();
}

void DescribeMessage(ProgramCall& entry, const MSG* message)
{
    if (message == nullptr) {
        entry.Symbol("msg", "null").Record();
        return;
    }
    entry.Window("window", message->hwnd).Message("message", message->message).Record();
}

}  // namespace

}  // namespace portable::user32

using namespace portable;
using namespace portable::user32;

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    const BOOL result = Guarded<BOOL>(-1, [&]() -> BOOL {
        ProgramCall entry("GetMessageA");
        entry.Window("window", hWnd).Message("first", wMsgFilterMin).Message("last", wMsgFilterMax).Record();
        if (lpMsg == nullptr) {
            return -1;
        }
        if (hWnd != nullptr && Lookup(hWnd) == nullptr) {
            return -1;  // ERROR_INVALID_WINDOW_HANDLE
        }
        LayerCall call;
        if (ShouldFail("GetMessageA")) {
            return -1;
        }
        for (;;) {
            if (Take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
                return lpMsg->message == WM_QUIT ? 0 : 1;
            }
            if (!Driver().PollEvent() && !Driver().WaitEvent("GetMessageA")) {
                return -1;
            }
        }
    });
    return AfterWait(result, -1);
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("PeekMessageA");
        entry.Window("window", hWnd)
            .Message("first", wMsgFilterMin)
            .Message("last", wMsgFilterMax)
            .Hex("remove", wRemoveMsg)
            .Record();
        if (lpMsg == nullptr) {
            return FALSE;
        }
        if (hWnd != nullptr && Lookup(hWnd) == nullptr) {
            return FALSE;
        }
        LayerCall call;
        const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
        for (;;) {
            if (Take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) {
                return TRUE;
            }
            if (!Driver().PollEvent()) {
                return FALSE;
            }
        }
    });
}

BOOL WINAPI WaitMessage(VOID)
{
    const BOOL result = Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("WaitMessage");
        entry.Record();
        LayerCall call;
        if (ShouldFail("WaitMessage")) {
            return FALSE;
        }
        if (AnythingQueued()) {
            return TRUE;
        }
        // Any event counts, also one that only sent a message (an activation).
        while (!Driver().PollEvent()) {
            if (!Driver().WaitEvent("WaitMessage")) {
                return FALSE;
            }
        }
        return TRUE;
    });
    return AfterWait(result, FALSE);
}

BOOL WINAPI TranslateMessage(CONST MSG* lpMsg)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("TranslateMessage");
        DescribeMessage(entry, lpMsg);
        if (lpMsg == nullptr) {
            return FALSE;
        }
        if (lpMsg->message == WM_KEYUP) {
            return TRUE;
        }
        if (lpMsg->message != WM_KEYDOWN) {
            return FALSE;
        }
        if (char character = CharacterForKey(static_cast<UINT>(lpMsg->wParam), TheState().ShiftDown());
            character != 0) {
            PostMessageA(lpMsg->hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(character)),
                         lpMsg->lParam);
        }
        return TRUE;
    });
}

LRESULT WINAPI DispatchMessageA(CONST MSG* lpMsg)
{
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        ProgramCall entry("DispatchMessageA");
        DescribeMessage(entry, lpMsg);
        if (lpMsg == nullptr || lpMsg->hwnd == nullptr) {
            return 0;
        }
        return CallProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    });
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        ProgramCall entry("PostMessageA");
        DescribeMessage(entry, hWnd, Msg, wParam, lParam);
        if (hWnd != nullptr && Lookup(hWnd) == nullptr) {
            return FALSE;
        }
        std::deque<MSG>& posted = TheState().posted;
        if (posted.size() >= postedMessageLimit) {
            return FALSE;  // ERROR_NOT_ENOUGH_QUOTA
        }
        posted.push_back(MakeMessage(hWnd, Msg, wParam, lParam));
        return TRUE;
    });
}

VOID WINAPI PostQuitMessage(int nExitCode)
{
    Guarded([&] {
        ProgramCall entry("PostQuitMessage");
        entry.Number("exitCode", nExitCode).Record();
        State& state = TheState();
        state.quitPosted = true;
        state.quitCode = nExitCode;
    });
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        ProgramCall entry("SendMessageA");
        DescribeMessage(entry, hWnd, Msg, wParam, lParam);
        return CallProcedure(hWnd, Msg, wParam, lParam);
    });
}
