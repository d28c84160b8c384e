// Whole runs of the program from WinMain, as a user drives it.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_harness.h"

namespace {

using namespace program_test;

TEST(ProgramRun, GoWithUntouchedListsStartsAt640x480WithRandomColours)
{
    InFreshProcess([] {
        ClickSettings(goButton);
        PlayFramesThenClose(2);
        EXPECT_EQ(RunWinMain(), 0);

        EXPECT_EQ(Taken(), (TakenSettings{640, 480, 1}));
        EXPECT_TRUE(RecordedBoxes().empty());
        const headless::Frame* frame = headless::LastFrame(renderTitle);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 640);
        EXPECT_EQ(frame->height, 480);
        // The start view in random colours: walls of many colours, the white band below.
        std::vector<std::uint32_t> colours(frame->pixels.begin(), frame->pixels.begin() + 640 * 420);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        EXPECT_GT(colours.size(), 1000u);
        EXPECT_EQ(frame->At(639, 479), 0xFFFFFFFFu);
        EXPECT_EQ(frame->At(0, 0), 0xFF000000u);
    });
}

TEST(ProgramRun, ChosenSizeAndSolidColourGiveTheCoreFrame)
{
    struct Case {
        int resolutionItem;
        int colourItem;
        int width;
        int height;
        std::uint32_t colour;
        const char* keys;
    };
    static const Case cases[] = {
        {0, 3, 320, 240, 0xFF0000FFu, ""},
        {0, 1, 320, 240, 0xFFFF0000u, "UULU"},
        {1, 2, 640, 480, 0xFF00FF00u, "RRUUUDL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        InFreshProcess([&c] {
            ChooseItem(resolutionField, c.resolutionItem);
            ChooseItem(colourField, c.colourItem);
            ClickSettings(goButton);
            PlayKeysBetweenFrames(c.keys);
            PlayFramesThenClose(1);
            EXPECT_EQ(RunWinMain(), 0);

            EXPECT_EQ(Taken(), (TakenSettings{c.width, c.height, 0}));
            EXPECT_EQ(raycaster.solidColour, c.colour);
            const headless::Frame* frame = headless::LastFrame(renderTitle);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->width, c.width);
            EXPECT_TRUE(frame->pixels == CoreSolidFrame(c.width, c.height, c.colour, c.keys));
        });
    }
}

// The lists by keyboard and wheel: a typed letter reaches a list only as the character the
// settings loop's TranslateMessage makes of the key, and picks the item it starts; a wheel
// notch over the focused closed list moves it one item.
TEST(ProgramRun, LettersAndTheWheelChooseInTheListsAsClicksDo)
{
    InFreshProcess([] {
        ClickSettings(resolutionField);
        headless::Play(headless::KeyPress('3'));
        headless::Play(headless::KeyPress(VK_RETURN));
        ClickSettings(colourField);
        headless::Play(headless::KeyPress('R'));
        headless::Play(headless::KeyPress(VK_RETURN));
        headless::Play(headless::Wheel(-120));
        ClickSettings(goButton);
        PlayFramesThenClose(1);
        EXPECT_EQ(RunWinMain(), 0);

        EXPECT_EQ(Taken(), (TakenSettings{320, 240, 0}));
        EXPECT_EQ(raycaster.solidColour, 0xFF00FF00u);
        const headless::Frame* frame = headless::LastFrame(renderTitle);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->pixels == CoreSolidFrame(320, 240, 0xFF00FF00u, ""));
    });
}

TEST(ProgramRun, CancelEndsWithoutRenderWindowAndLeavesTheSettings)
{
    InFreshProcess([] {
        ChooseItem(resolutionField, 0);
        ChooseItem(colourField, 2);
        ClickSettings(cancelButton);
        EXPECT_EQ(RunWinMain(), 0);

        EXPECT_EQ(runDemo, 0);
        EXPECT_EQ(Taken(), (TakenSettings{640, 480, 1}));
        EXPECT_EQ(headless::CallCount("CreateWindowExA.Zorble_Ray"), 0);
        EXPECT_EQ(headless::CallCount("Direct3DCreate9"), 0);
        EXPECT_TRUE(headless::ObjectEvents().empty());
        EXPECT_TRUE(RecordedBoxes().empty());
        // The exit-time release finds nothing to release.
        renderHost.ReleaseGraphics();
        EXPECT_TRUE(headless::ObjectEvents().empty());
    });
}

TEST(ProgramRun, SettingsCloseBoxStartsTheDemoWithTheInitialSettings)
{
    InFreshProcess([] {
        // A list is changed but not confirmed: closing the window ignores it.
        ChooseItem(resolutionField, 0);
        headless::Play(headless::Close(settingsTitle));
        PlayFramesThenClose(1);
        EXPECT_EQ(RunWinMain(), 0);

        EXPECT_EQ(runDemo, 1);
        EXPECT_EQ(Taken(), (TakenSettings{640, 480, 1}));
        const headless::Frame* frame = headless::LastFrame(renderTitle);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 640);
    });
}

// While the application is inactive the frame loop sleeps in WaitMessage; should every
// WaitMessage fail, the loop still must not spin. The run is stopped after a second, and
// then counts the waits it made: a spinning loop makes hundreds of thousands.
void CountWaitsAndEnd(int)
{
    const long waits = headless::CallCount("WaitMessage");
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%ld waits in a second\n", waits);
    if (length > 0) static_cast<void>(::write(STDERR_FILENO, text, static_cast<std::size_t>(length)));
    std::_Exit(waits < 100 ? 0 : 1);
}

TEST(ProgramRun, InactiveFrameLoopWhoseWaitsFailDoesNotSpin)
{
    EXPECT_EXIT(
        {
            headless::FailCall("WaitMessage", 1, headless::always);
            ClickSettings(goButton);
            headless::Play(headless::AfterFrames(2));
            headless::Play(headless::Deactivate());
            std::signal(SIGALRM, CountWaitsAndEnd);
            ::alarm(1);
            RunWinMain();
            std::fprintf(stderr, "the frame loop ended\n");
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "waits in a second");
}

// Two allocations that fail, first in a call of the frame loop and then in the box that
// would report an exception: the first call only fails (a frame without pixels, a poll
// without a snapshot), no exception reaches the program, no box is needed, and the demo
// runs on to its close box.
TEST(ProgramRun, AllocationsFailingInTheFrameLoopAndTheBoxNeverEndTheProgram)
{
    for (const char* call : {"LockRect", "GetDeviceState.keyboard", "GetDeviceState.mouse"}) {
        SCOPED_TRACE(call);
        InFreshProcess([call] {
            headless::ThrowBadAlloc(call);
            headless::ThrowBadAlloc("MessageBoxA");
            ClickSettings(goButton);
            PlayFramesThenClose(3);
            EXPECT_EQ(RunWinMain(), 0);
            EXPECT_GE(headless::CallCount(call), 1);
            EXPECT_EQ(headless::PresentCount(), 3);
            EXPECT_TRUE(RecordedBoxes().empty());
        });
    }
}

TEST(ProgramRun, FailedQueueReadsNeverOpenTheRenderWindowBesideTheSettings)
{
    struct Case {
        const char* what;
        long nth;  // the first failing GetMessageA, counted from the start
        long times;
        bool demo;  // the demo still runs with the chosen 320 by 240
        bool afterGo;  // the first failing read is the first after Go! destroyed the window
    };
    // The script's tenth read is the one that follows Go! (checked below from the calls).
    static const Case cases[] = {
        {"the first read fails once", 1, 1, true, false},
        {"a read between the clicks fails once", 6, 1, true, false},
        {"two reads in a row fail", 1, 2, true, false},
        {"every read fails", 1, headless::always, false, false},
        // Go! has made the choice: failing reads then must not cancel it.
        {"three reads fail after Go!", 10, 3, true, true},
        {"every read after Go! fails", 10, headless::always, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InFreshProcess([&c] {
            headless::FailCall("GetMessageA", c.nth, c.times);
            headless::RecordMessages(true);
            headless::RecordCalls(true);
            ChooseItem(resolutionField, 0);
            ClickSettings(goButton);
            PlayFramesThenClose(1);
            EXPECT_EQ(RunWinMain(), 0);
            EXPECT_GE(headless::CallCount("GetMessageA"), c.nth);
            long readsBeforeGo = -1;
            long reads = 0;
            for (const headless::CallRecord& call : headless::Calls()) {
                reads += call.call == "GetMessageA" ? 1 : 0;
                if (call.call == "DestroyWindow" && readsBeforeGo < 0) readsBeforeGo = reads;
            }
            if (c.afterGo) {
                EXPECT_EQ(readsBeforeGo + 1, c.nth) << "the script's read after Go! has moved";
            }

            // When the settings window went and the render window came, in the order the
            // window procedures saw it.
            const std::vector<headless::MessageRecord>& messages = headless::Messages();
            HWND settings = nullptr;
            std::ptrdiff_t settingsGone = -1;
            std::ptrdiff_t renderMade = -1;
            for (std::size_t i = 0; i < messages.size(); ++i) {
                const headless::MessageRecord& m = messages[i];
                const auto at = static_cast<std::ptrdiff_t>(i);
                if (m.windowClass == "RayInit" && m.message == WM_CREATE) settings = m.window;
                if (m.windowClass == "RayInit" && m.message == WM_DESTROY && settingsGone < 0) settingsGone = at;
                if (m.windowClass == renderTitle && m.message == WM_CREATE && renderMade < 0) renderMade = at;
            }
            ASSERT_NE(settings, nullptr);
            EXPECT_GE(settingsGone, 0);
            EXPECT_FALSE(IsWindow(settings));
            if (c.demo) {
                ASSERT_GE(renderMade, 0);
                EXPECT_LT(settingsGone, renderMade);
                EXPECT_EQ(screenWidth, 320);
                EXPECT_EQ(headless::PresentCount(), 1);
            } else {
                EXPECT_EQ(renderMade, -1);
                EXPECT_EQ(runDemo, 0);
                EXPECT_EQ(screenWidth, 640);
                EXPECT_EQ(headless::PresentCount(), 0);
            }
            EXPECT_TRUE(RecordedBoxes().empty());
        });
    }
}

TEST(ProgramRun, ArrowKeysMoveTheViewerOncePerMessageAndOtherKeysDoNothing)
{
    InFreshProcess([] {
        ClickSettings(goButton);
        // Holds the following events back until the render window has presented a frame, so that
        // the keys go to it and not to the settings window.
        headless::Play(headless::AfterFrames(1));
        // Auto-repeat: every WM_KEYDOWN acts once.
        headless::Play(headless::KeyDown(VK_UP));
        headless::Play(headless::KeyRepeat(VK_UP));
        headless::Play(headless::KeyRepeat(VK_UP));
        headless::Play(headless::KeyUp(VK_UP));
        headless::Play(headless::KeyPress(VK_ESCAPE));
        headless::Play(headless::KeyPress(VK_RETURN));
        headless::Play(headless::KeyPress(VK_LEFT));
        headless::Play(headless::KeyPress(VK_RIGHT));
        PlayFramesThenClose(1);
        EXPECT_EQ(RunWinMain(), 0);

        // One key down and two repeats make three steps of 15 along x: 128 + 45 = 173. The turns
        // come after the steps, so y stays exactly 128.
        EXPECT_DOUBLE_EQ(raycaster.posX, 128.0 + 45.0);
        EXPECT_DOUBLE_EQ(raycaster.posY, 128.0);
        // The left and right turns cancel, but only up to floating-point rounding, hence the
        // tolerance.
        EXPECT_NEAR(raycaster.heading, 0.0, 1e-15);
        EXPECT_EQ(headless::PresentCount(), 2);
    });
}

// Ten key-downs are sent but only four can move the viewer. The fifth step would end at 128 + 5 *
// 15 = 203, beyond the face at 192, so it and the later ones must leave the position alone.
TEST(ProgramRun, UpAgainstAWallStopsShortOfIt)
{
    InFreshProcess([] {
        ClickSettings(goButton);
        headless::Play(headless::AfterFrames(1));
        for (int i = 0; i < 10; ++i) {
            headless::Play(headless::KeyDown(VK_UP));
        }
        PlayFramesThenClose(1);
        EXPECT_EQ(RunWinMain(), 0);
        // The face x = 192 of cell (3, 2): 128 + 4 * 15 = 188 is the last free step.
        EXPECT_DOUBLE_EQ(raycaster.posX, 188.0);
    });
}

TEST(ProgramRun, NoFramesWhileInactive)
{
    // Inactive, the loop sleeps in WaitMessage: a script that waits for a frame can never
    // be satisfied, so the run ends as "script used up" rather than drawing.
    EXPECT_EXIT(
        {
            ClickSettings(goButton);
            headless::Play(headless::AfterFrames(1));
            headless::Play(headless::Deactivate());
            headless::Play(headless::AfterFrames(1));
            headless::Play(headless::Close(renderTitle));
            RunWinMain();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(headless::scriptExhaustedStatus), "");
}

// The window is activated again before the script next waits for a frame, since an inactive loop
// draws none. One frame before the pause and two after it make 3, and the key sent after the
// return moves the viewer one step, 128 + 15 = 143.
TEST(ProgramRun, RenderingResumesOnReactivation)
{
    InFreshProcess([] {
        ClickSettings(goButton);
        headless::Play(headless::AfterFrames(1));
        headless::Play(headless::Deactivate());
        headless::Play(headless::Activate(renderTitle));
        headless::Play(headless::KeyPress(VK_UP));
        PlayFramesThenClose(2);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(headless::PresentCount(), 3);
        EXPECT_DOUBLE_EQ(raycaster.posX, 143.0);
    });
}

TEST(ProgramRun, FailedLockStillClearsAndPresentsBlackFrames)
{
    InFreshProcess([] {
        headless::FailCall("LockRect", 1, headless::always);
        ChooseItem(colourField, 1);
        ClickSettings(goButton);
        PlayFramesThenClose(3);
        EXPECT_EQ(RunWinMain(), 0);

        EXPECT_EQ(headless::PresentCount(), 3);
        EXPECT_GE(headless::CallCount("Clear"), 3);
        const headless::Frame* frame = headless::LastFrame(renderTitle);
        ASSERT_NE(frame, nullptr);
        for (const std::uint32_t pixel : frame->pixels) {
            ASSERT_EQ(pixel, 0xFF000000u);
        }
        EXPECT_TRUE(RecordedBoxes().empty());
    });
}

// The alarm bounds the run: if the frames never come, SIGALRM ends the child after 20 seconds and
// the parent reports a failure instead of hanging. Only the first unlock fails, so the last of the
// three frames must be a complete picture again.
TEST(ProgramRun, FailedUnlockCostsNoLaterFrame)
{
    InFreshProcess([] {
        // A back buffer left locked would make the loop spin without ever presenting
        // again, so the frames below would never come.
        ::alarm(20);
        headless::FailCall("UnlockRect", 1);
        ChooseItem(resolutionField, 0);
        ChooseItem(colourField, 1);
        ClickSettings(goButton);
        PlayFramesThenClose(3);
        EXPECT_EQ(RunWinMain(), 0);
        ::alarm(0);

        EXPECT_EQ(headless::PresentCount(), 3);
        const headless::Frame* frame = headless::LastFrame(renderTitle);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->pixels == CoreSolidFrame(320, 240, 0xFFFF0000u, ""));
        EXPECT_TRUE(RecordedBoxes().empty());
    });
}

// InFreshProcess leaves through _Exit, which runs no static destructors. Graphics are therefore
// still held when RunWinMain returns, and the test calls ReleaseGraphics itself to see the second
// half of the order.
TEST(ProgramRun, InputIsReleasedOnceWhenTheLoopEndsAndGraphicsOnlyAtExit)
{
    InFreshProcess([] {
        ClickSettings(goButton);
        PlayFramesThenClose(2);
        EXPECT_EQ(RunWinMain(), 0);

        const std::vector<std::string> afterLoop = {"IDirectInputDevice8.keyboard", "IDirectInputDevice8.mouse",
                                                    "IDirectInput8"};
        EXPECT_EQ(DestroyedObjects(), afterLoop);
        EXPECT_EQ(ReleasedObjects(), afterLoop);
        EXPECT_NE(renderHost.graphics.device, nullptr);

        renderHost.ReleaseGraphics();
        std::vector<std::string> expected = afterLoop;
        expected.insert(expected.end(), {"ID3DXFont", "IDirect3DSurface9", "IDirect3DDevice9", "IDirect3D9"});
        // Release calls are compared here, not destructions, because the graphics objects hold
        // references on each other and may be destroyed in another order.
        EXPECT_EQ(ReleasedObjects(), expected);
        EXPECT_EQ(renderHost.graphics.direct3D, nullptr);
    });
}

// Reads the records that a child running the program wrote to a pipe, exit-time release
// included: the child returns from main normally, so its exit handlers really run.
std::vector<std::string> RunChildToExit(int& status)
{
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        headless::LogTo(fds[1]);
        ClickSettings(goButton);
        PlayFramesThenClose(1);
        // std::exit runs the destructors of static objects, which _Exit in InFreshProcess would
        // skip. It also keeps the child from going on into the parent's code below.
        std::exit(RunWinMain());
    }
    // The parent has to give up its own copy of the write end, or read would never report end of
    // file after the child has gone.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    // The pipe is drained before waitpid. Waiting first could block both sides if the child filled
    // the pipe and stopped in a write.
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    waitpid(child, &status, 0);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a final newline, end is npos and the length becomes huge, which substr cuts to
        // the end of the text. "a\nb" gives "a" and then "b".
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(ProgramRun, ExitTimeReleaseFreesFontThenBackBufferDeviceAndDirect3D)
{
    // If the pipe can't be made the status stays -1, which does not read as a normal exit, so the
    // next check stops the test.
    int status = -1;
    const std::vector<std::string> lines = RunChildToExit(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Object records read "object <name> <event> <references>".
    std::vector<std::string> released;
    for (const std::string& line : lines) {
        char name[128];
        char event[32];
        unsigned references = 0;
        // The field widths leave room for the terminator in name[128] and event[32]. Lines that
        // don't yield all three fields are other kinds of record and are skipped.
        if (std::sscanf(line.c_str(), "object %127s %31s %u", name, event, &references) == 3 &&
            std::string(event) == "Release") {
            released.push_back(name);
        }
    }
    const std::vector<std::string> expected = {"IDirectInputDevice8.keyboard", "IDirectInputDevice8.mouse",
                                               "IDirectInput8", "ID3DXFont", "IDirect3DSurface9",
                                               "IDirect3DDevice9", "IDirect3D9"};
    EXPECT_EQ(released, expected) << testing::PrintToString(lines);
}

TEST(ProgramRun, RenderHostReleasesItsGraphicsAsItIsDestroyed)
{
    // The exit-time release is the host's own destructor, so it runs while the host is
    // whole: a host going out of existence releases what it holds, in the order of the
    // exit-time release, and nothing before.
    InFreshProcess([] {
        auto host = std::make_unique<RenderHost>();
        ASSERT_TRUE(host->CreateRenderWindow(renderTitle, false, 0, 0, 320, 240, DefWindowProcA,
                                             LoadIconA(nullptr, IDI_APPLICATION)));
        ASSERT_TRUE(host->InitDevice(false, 32));
        host->input.ReleaseInput();  // as the end of the frame loop does
        // Remembers how many releases came before the destructor. That many entries are cut from
        // the front of the later list, so only the destructor's own releases are compared.
        const std::vector<std::string> beforeDestruction = ReleasedObjects();
        EXPECT_EQ(CountEvents("IDirect3DDevice9", portable::ObjectEvent::Release), 0);

        host.reset();
        std::vector<std::string> released = ReleasedObjects();
        released.erase(released.begin(), released.begin() + static_cast<std::ptrdiff_t>(beforeDestruction.size()));
        const std::vector<std::string> expected = {"ID3DXFont", "IDirect3DSurface9", "IDirect3DDevice9",
                                                   "IDirect3D9"};
        EXPECT_EQ(released, expected);
        // One destruction shows that the last reference really went, so no other object still
        // keeps IDirect3D9 alive.
        EXPECT_EQ(CountEvents("IDirect3D9", portable::ObjectEvent::Destroyed), 1);
    });
}

// The two processes never exchange their maps. Each compares the program's map with one built from
// a new generator, and two maps that equal the same reference equal each other.
TEST(ProgramRun, TwoRunsShowTheSameMap)
{
    // Each run is a fresh process with the never-reseeded sequence.
    for (int run = 0; run < 2; ++run) {
        InFreshProcess([] {
            RandomGenerator fresh;
            const Raycaster reference(fresh);
            EXPECT_EQ(raycaster.map, reference.map);
        });
    }
}

}  // namespace
