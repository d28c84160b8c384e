// Windows, the message queue and activation, as the message sequences they produce.

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <stdexcept>

#include "tests/platform/platform_test_support.h"
#include "tests/support/sequence_check.h"

using namespace platform_test;
using namespace sequence_check;

namespace {

// Checks creation, painting, activation and the message queue, mostly by comparing the recorded
// messages with a fixed sequence. A test gives MakeWindow one of the procedures below, which
// refuse, throw or quit at a chosen message, then acts through API calls or through events
// scripted with headless::Play. Recording starts at the RecordMessages call, so its place in a
// test decides where the expected sequence begins. The procedures report back through the globals,
// which a test sets before it creates its window.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override { CleanSlate(); }
    void TearDown() override { CleanSlate(); }
};

// Set by the test around MakeWindow and read by the procedure, to show that WM_CREATE arrives
// while the creating call is still running.
bool g_createReturned = false;
bool g_createSeenBeforeReturn = false;
HWND g_childMadeInCreate = nullptr;
// The only way for the test to learn the handle when creation throws and so returns nothing.
HWND g_windowInCreate = nullptr;

LRESULT CALLBACK ParentWithChild(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        g_createSeenBeforeReturn = !g_createReturned;
        // The window must already be valid as a parent here, although the call creating it has not
        // returned.
        g_childMadeInCreate = MakeChild("Button", "Go", window, 1, 10, 10, 50, 20);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ThrowsInCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        g_windowInCreate = window;
        // The child is made before the throw so that the cleanup has more than the window itself
        // to remove.
        g_childMadeInCreate = MakeChild("ComboBox", "", window, 0, 10, 10, 100, 100, CBS_DROPDOWNLIST);
        throw std::runtime_error("refused");
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Throws what the layer's own work would throw when it runs out of memory, from the
// messages a test sends it, as a program's procedure may.
LRESULT CALLBACK ThrowsOnMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // One message for each way into the procedure: WM_USER is sent or dispatched by the test,
    // WM_PAINT comes from UpdateWindow, and WM_COMMAND from a button being clicked.
    if (message == WM_USER || message == WM_PAINT || message == WM_COMMAND) throw std::bad_alloc();
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK RefusesCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An answer of -1 to WM_CREATE refuses the creation, and the creating call then returns null.
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK QuitsOnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // The code 7 comes back as wParam of WM_QUIT.
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(WindowMessages, CreateShowUpdateDestroy)
{
    // Go is created inside Main's WM_CREATE and so follows it. On the way out the window loses
    // activation and focus before its WM_DESTROY, and the parent hears of the destruction before
    // the child.
    static const ExpectedMessage sequence[] = {
        {"Main", WM_CREATE},
        {"Go", WM_CREATE},
        {"Main", WM_ACTIVATEAPP, TRUE, 0},
        {"Main", WM_ACTIVATE, WA_ACTIVE, 0},
        {"Main", WM_SETFOCUS, 0},
        {"Main", WM_PAINT},
        {"Main", WM_ACTIVATE, WA_INACTIVE},
        {"Main", WM_ACTIVATEAPP, FALSE},
        {"Main", WM_KILLFOCUS, 0},
        {"Main", WM_DESTROY},
        {"Go", WM_DESTROY},
    };
    // Has to come before MakeWindow, or the two WM_CREATE messages would be missing.
    headless::RecordMessages(true);
    g_createReturned = false;
    HWND main = MakeWindow("Main", 300, 200, ParentWithChild);
    g_createReturned = true;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(g_createSeenBeforeReturn);
    // A window that was created but not shown does not become active.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    ShowWindow(main, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    UpdateWindow(main);
    UpdateWindow(main);  // painted already: nothing more
    EXPECT_TRUE(DestroyWindow(main));
    ExpectMessages(sequence, "create, show, update, destroy");
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(g_childMadeInCreate));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// Whatever the program's procedure throws is the program's: it leaves every call that ran
// the procedure, also through a control of the layer's, although it is of the very type
// that the layer turns into a failure when its own work throws it.
TEST_F(WindowMessages, ProgramsExceptionsLeaveTheCallsThatRanItsProcedure)
{
    HWND window = MakeWindow("Thrower", 300, 200, ThrowsOnMessages);
    ASSERT_NE(window, nullptr);
    HWND button = MakeChild("Button", "Go", window, 1, 10, 10, 50, 20);
    ShowWindow(window, SW_SHOW);
    // The newly shown window still has to be painted, so UpdateWindow sends WM_PAINT straight to
    // the procedure.
    EXPECT_THROW(UpdateWindow(window), std::bad_alloc);
    EXPECT_THROW(SendMessageA(window, WM_USER, 0, 0), std::bad_alloc);
    // Filled in by hand: DispatchMessageA goes by the handle in the structure and needs no message
    // from the queue.
    MSG msg{};
    msg.hwnd = window;
    msg.message = WM_USER;
    EXPECT_THROW(DispatchMessageA(&msg), std::bad_alloc);
    // The button's click notifies the window, from inside the button's own procedure.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The click is complete only on release, so the button-down above passes quietly. The point 5,
    // 5 lies inside the 50 by 20 button both times.
    EXPECT_THROW(SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)), std::bad_alloc);
    msg.hwnd = button;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_SPACE;
    // Space presses the button and its release clicks it; only the key-up may throw. The structure
    // is reused, so handle and key carry over.
    DispatchMessageA(&msg);
    msg.message = WM_KEYUP;
    EXPECT_THROW(DispatchMessageA(&msg), std::bad_alloc);
    // The layer's own failures are still its failures, and the layer still works.
    headless::ThrowBadAlloc("CreateWindowExA");
    // The same exception type as above, but from the layer's own work, so the call returns null
    // instead of throwing.
    EXPECT_EQ(MakeChild("Button", "Other", window, 2, 70, 10, 50, 20), nullptr);
    EXPECT_TRUE(IsWindow(button));
    EXPECT_TRUE(DestroyWindow(window));
}

// A wait that keeps failing returns at once, and a loop that waits again at once would spin:
// the layer backs off first, so such a loop sleeps. Counted over half a second, a loop
// that spins makes hundreds of thousands of calls; one that backs off, a handful.
TEST_F(WindowMessages, WaitsThatKeepFailingSleepInsteadOfSpinning)
{
    HWND window = MakeWindow("Waiting");
    ShowWindow(window, SW_SHOW);
    // Empties the queue, so that the waits below find nothing that could end them.
    Pump();
    struct Case {
        const char* call;
        BOOL (*wait)();
        BOOL failure;
    };
    static const Case cases[] = {
        {"GetMessageA",
         []() -> BOOL {
             MSG msg;
             return GetMessageA(&msg, nullptr, 0, 0);
         },
         -1},
        {"WaitMessage", []() -> BOOL { return WaitMessage(); }, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Makes the call fail every time until ClearFaults.
        headless::FailCall(c.call, 1, headless::always);
        const auto start = std::chrono::steady_clock::now();
        long calls = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
            ASSERT_EQ(c.wait(), c.failure);
            ++calls;
        }
        // Fewer than 50 calls in 500 ms means that each took more than 10 ms on average.
        EXPECT_LT(calls, 50);
        // Without this the check below would still meet the fault.
        headless::ClearFaults();
        // A wait that works again waits as before.
        PostMessageA(window, WM_USER, 0, 0);
        EXPECT_NE(c.wait(), c.failure);
        // WaitMessage leaves the posted message in the queue, while GetMessageA has taken it;
        // either way the next row starts with an empty one.
        Pump();
    }
}

TEST_F(WindowMessages, ExceptionFromCreateLeavesNoWindow)
{
    headless::RecordMessages(true);
    // Handles left by an earlier test would otherwise pass for ones made here.
    g_windowInCreate = g_childMadeInCreate = nullptr;
    EXPECT_THROW(MakeWindow("Thrower", 300, 200, ThrowsInCreate), std::runtime_error);
    // Proves that the procedure was reached; without a handle the checks below would say nothing.
    ASSERT_NE(g_windowInCreate, nullptr);
    EXPECT_FALSE(IsWindow(g_windowInCreate));
    EXPECT_FALSE(IsWindow(g_childMadeInCreate));
    // Neither window gets a WM_DESTROY: after the exception both vanish silently, unlike a window
    // whose procedure returned -1.
    static const ExpectedMessage sequence[] = {{"Thrower", WM_CREATE}, {"ComboBox", WM_CREATE}};
    ExpectMessages(sequence, "no message after the exception");
    // The layer is still usable.
    HWND next = MakeWindow("After");
    EXPECT_TRUE(IsWindow(next));
}

TEST_F(WindowMessages, CreateRefusedByItsProcedureIsDestroyed)
{
    headless::RecordMessages(true);
    EXPECT_EQ(MakeWindow("Refused", 100, 100, RefusesCreate), nullptr);
    // A refusal is an orderly answer, so the window still receives its WM_DESTROY before the call
    // returns null.
    static const ExpectedMessage sequence[] = {{"Refused", WM_CREATE}, {"Refused", WM_DESTROY}};
    ExpectMessages(sequence, "WM_CREATE returning -1");
}

TEST_F(WindowMessages, CloseBoxDestroysThroughDefWindowProcAndEndsTheLoop)
{
    HWND main = MakeWindow("Main", 300, 200, QuitsOnDestroy);
    ShowWindow(main, SW_SHOW);
    headless::Play(headless::Close("Main"));
    // Starts after ShowWindow, which keeps the activation messages of showing out of the sequence.
    headless::RecordMessages(true);
    MSG msg;
    int loops = 0;
    // Ends on 0, which GetMessageA returns for WM_QUIT; msg still holds that message afterwards.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++loops;
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // Only WM_SYSCOMMAND passes through the loop. DefWindowProcA sends WM_CLOSE from inside that
    // dispatch, and the destruction follows from there.
    EXPECT_EQ(loops, 1);
    static const ExpectedMessage sequence[] = {
        {"Main", WM_SYSCOMMAND, SC_CLOSE},
        {"Main", WM_CLOSE},
        {"Main", WM_ACTIVATE, WA_INACTIVE},
        {"Main", WM_ACTIVATEAPP, FALSE},
        {"Main", WM_KILLFOCUS},
        {"Main", WM_DESTROY},
    };
    ExpectMessages(sequence, "close box");
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(WindowMessages, QueueOrderIsPostedThenQuitThenInput)
{
    HWND main = MakeWindow("Main");
    ShowWindow(main, SW_SHOW);
    // Scripted first but read last: the posted message and the quit both go ahead of input,
    // whatever the order they were made in.
    headless::Play(headless::KeyPress('A'));
    PostMessageA(main, WM_USER, 1, 2);
    PostQuitMessage(3);
    MSG msg;
    // PM_NOREMOVE leaves the message in place, so the next peek returns the same one.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(msg.hwnd, main);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(msg.lParam, 0x001E0001);  // one press, scan code 0x1E
    // Posts a WM_CHAR, which is read before the waiting WM_KEYUP because posted messages outrank
    // input. Without Shift the character is the small letter, though the virtual key is 'A'.
    EXPECT_TRUE(TranslateMessage(&msg));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYUP));
    // 0x001E0001 as for the press, plus bit 30 (the key was down before) and bit 31 (it is being
    // released).
    EXPECT_EQ(static_cast<DWORD>(msg.lParam), 0xC01E0001u);
    // TranslateMessage answers nonzero for a key-up too, but makes no character from it: the peek
    // after this finds nothing.
    EXPECT_FALSE(TranslateMessage(&msg) == FALSE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, PostingStopsAtTheQueueLimitButQuitStillComes)
{
    // The default limit Windows sets on the posted messages of one queue.
    constexpr int queueLimit = 10000;
    HWND main = MakeWindow("Main");
    for (int i = 0; i < queueLimit; ++i) {
        // Numbered by wParam, so that the reading loop can tell a lost or reordered message.
        ASSERT_TRUE(PostMessageA(main, WM_USER, static_cast<WPARAM>(i), 0)) << "post " << i;
    }
    EXPECT_FALSE(PostMessageA(main, WM_USER, queueLimit, 0));
    EXPECT_FALSE(PostMessageA(nullptr, WM_USER, queueLimit, 0));  // thread messages share the queue
    EXPECT_FALSE(PostMessageA(nullptr, WM_QUIT, 9, 0));       // a posted quit is a posted message
    // The quit flag lies beside the queue, so a full queue cannot keep it out.
    PostQuitMessage(7);
    PostQuitMessage(8);  // the flag is set once; the last code counts

    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.wParam, 0u);
    // One taken makes room for one.
    EXPECT_TRUE(PostMessageA(main, WM_USER, queueLimit, 0));
    // 10000 less the one read plus the one just posted is 10000 again, so the queue is full.
    EXPECT_FALSE(PostMessageA(main, WM_USER, queueLimit + 1, 0));
    // The 9999 messages left from the first loop come first, then the late one, whose wParam is
    // 10000.
    for (int i = 1; i <= queueLimit; ++i) {
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1) << "message " << i;
        ASSERT_EQ(msg.message, static_cast<UINT>(WM_USER));
        ASSERT_EQ(msg.wParam, static_cast<WPARAM>(i));
    }
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 8u);
    // Reading WM_QUIT clears the flag, so it is not delivered a second time.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, KeyDownLParamCarriesRepeatAndExtendedBits)
{
    HWND main = MakeWindow("Main");
    ShowWindow(main, SW_SHOW);
    headless::Play({headless::KeyDown(VK_UP), headless::KeyRepeat(VK_UP), headless::KeyUp(VK_UP)});
    struct Row {
        UINT message;
        DWORD lParam;
    };
    // Bits 16 to 23 hold the scan code, 0x48, bit 24 marks the extended key and the low word is a
    // count of 1. The repeat adds bit 30, which turns 0x01480001 into 0x41480001, and the release
    // adds bit 31, giving 0xC1480001. A held key arrives as a second message, not as a count of 2.
    static const Row rows[] = {
        {WM_KEYDOWN, 0x01480001u},  // extended, scan 0x48
        {WM_KEYDOWN, 0x41480001u},  // was already down
        {WM_KEYUP, 0xC1480001u},
    };
    for (const Row& row : rows) {
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, main);
        EXPECT_EQ(msg.message, row.message);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_UP));
        EXPECT_EQ(static_cast<DWORD>(msg.lParam), row.lParam);
    }
}

TEST_F(WindowMessages, ActivationFollowsTheApplicationsFocus)
{
    HWND main = MakeWindow("Main");
    ShowWindow(main, SW_SHOW);
    headless::RecordMessages(true);
    headless::Play(headless::Deactivate());
    // Falls between the deactivation and the return, so the key press has no window to go to.
    headless::Play(headless::KeyPress('A'));
    headless::Play(headless::Activate("Main"));
    Pump();
    // The order turns round: on leaving, WM_ACTIVATE comes before WM_ACTIVATEAPP, on returning
    // after it.
    static const ExpectedMessage sequence[] = {
        {"Main", WM_ACTIVATE, WA_INACTIVE},
        {"Main", WM_ACTIVATEAPP, FALSE},
        {"Main", WM_KILLFOCUS},
        // keys while another application has the focus do not arrive
        {"Main", WM_ACTIVATEAPP, TRUE},
        {"Main", WM_ACTIVATE, WA_ACTIVE},
        {"Main", WM_SETFOCUS},
    };
    ExpectMessages(sequence, "deactivate and activate");
    EXPECT_EQ(GetForegroundWindow(), main);
}

TEST_F(WindowMessages, WaitMessageReturnsAfterAnActivation)
{
    HWND main = MakeWindow("Main");
    ShowWindow(main, SW_SHOW);
    headless::Play(headless::Deactivate());
    Pump();
    // Must hold first, or the activation below would change nothing and the wait might not end.
    ASSERT_EQ(GetForegroundWindow(), nullptr);
    headless::Play(headless::Activate("Main"));
    EXPECT_TRUE(WaitMessage());  // only a sent WM_ACTIVATEAPP, no queued message
    EXPECT_EQ(GetForegroundWindow(), main);
}

TEST_F(WindowMessages, EveryNewWindowsFirstActivationSendsActivateApp)
{
    HWND first = MakeWindow("First");
    ShowWindow(first, SW_SHOW);
    HWND second = MakeWindow("Second");
    headless::RecordMessages(true);
    ShowWindow(second, SW_SHOW);
    // Second is told WM_ACTIVATEAPP although the application was active already, while First gets
    // none. The focus changes hands only after both activation messages.
    static const ExpectedMessage sequence[] = {
        {"First", WM_ACTIVATE, WA_INACTIVE},
        {"Second", WM_ACTIVATEAPP, TRUE},
        {"Second", WM_ACTIVATE, WA_ACTIVE},
        {"First", WM_KILLFOCUS},
        {"Second", WM_SETFOCUS},
    };
    ExpectMessages(sequence, "a second window shown while the application is active");
    // Destroying the active window hands the activation back without leaving the application.
    headless::ClearMessages();
    DestroyWindow(second);
    // No WM_ACTIVATEAPP this time, since the application stays active. WM_DESTROY comes only once
    // First has the focus.
    static const ExpectedMessage handedBack[] = {
        {"Second", WM_ACTIVATE, WA_INACTIVE},
        {"First", WM_ACTIVATE, WA_ACTIVE},
        {"Second", WM_KILLFOCUS},
        {"First", WM_SETFOCUS},
        {"Second", WM_DESTROY},
    };
    ExpectMessages(handedBack, "destroying the active one of two windows");
    EXPECT_EQ(GetForegroundWindow(), first);
}

TEST_F(WindowMessages, ClientAreaIsTheRequestedSize)
{
    // The size given to MakeWindow is that of the client area, without any frame.
    HWND main = MakeWindow("Main", 640, 480);
    // Filled with other values, so a rectangle left untouched cannot pass.
    RECT r{1, 2, 3, 4};
    ASSERT_TRUE(GetClientRect(main, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
}

TEST_F(WindowMessages, StockObjectsAndResourcesAreThere)
{
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // A null module means the system's own icons; a module handle searches the program's
    // resources.
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)), nullptr);  // the program has none
}

TEST_F(WindowMessages, RegisteringAClassTwiceFails)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TwiceRegistered";
    EXPECT_NE(RegisterClassExA(&wc), 0);
    // The name is taken by the call before, so the second one returns 0 and no class atom.
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    wc.cbSize = 48 + 1;
    // A new name, so that only the wrong cbSize can be the reason for the refusal.
    wc.lpszClassName = "WrongSize";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
}
