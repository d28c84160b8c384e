// The program's own allocations failing. The layer never lets an exception of its own out,
// so an exception other than Error reaches the program entry only from the program itself:
// here the text of the Error it raises for a failed call cannot be allocated.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_harness.h"
#include "tests/support/counting_allocator.h"

namespace {

using namespace program_test;

constexpr UINT errorStyle = MB_ICONERROR;

struct Case {
    const char* name;
    const char* call;  // fails as reported
    long nth;
    bool (*whenFailed)();  // true from the moment the call has failed
    std::vector<Box> boxes;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class ProgramAllocation : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramAllocation, FailingWhileRaisingAnErrorGetsTheUnknownExceptionBox)
{
    const Case& c = GetParam();
    InFreshProcess([&c] {
        headless::FailCall(c.call, c.nth);
        counting_allocator::FailOnce(c.whenFailed);
        ClickSettings(goButton);
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(RecordedBoxes(), c.boxes);
        EXPECT_EQ(headless::PresentCount(), 0);
    });
}

const Box unknownException{"Error Unknown Exception", "Exception Thrown!", errorStyle};

INSTANTIATE_TEST_SUITE_P(Program, ProgramAllocation,
                         ::testing::Values(
                             // After the set-up box, the launch's Error.
                             Case{"RenderWindow",
                                  "CreateWindowExA.Zorble_Ray",
                                  1,
                                  [] { return !headless::MessageBoxes().empty(); },
                                  {{"Couldnt create window!.\n", "Error !", errorStyle}, unknownException}},
                             // Inside the settings window's WM_CREATE: the exception leaves the window procedure
                             // and, being the program's, CreateWindowExA too.
                             Case{"ColourList",
                                  "CreateWindowExA.ComboBox",
                                  2,
                                  [] { return headless::CallCount("CreateWindowExA.ComboBox") >= 2; },
                                  {unknownException}}),
                         [](const ::testing::TestParamInfo<Case>& row) { return row.param.name; });

}  // namespace

namespace {

long countdown = 0;
bool CountdownEnds()
{
    return --countdown == 0;
}

// "Go!", three frames, the close box.
void PlayShortRun()
{
    ClickSettings(goButton);
    PlayFramesThenClose(3);
}

// Both lists chosen, "Go!", arrow keys between frames, the focus lost and back, the close box.
void PlayFullerRun()
{
    ChooseItem(resolutionField, resolution320x240);
    ChooseItem(colourField, colouringBlue);
    ClickSettings(goButton);
    headless::Play(headless::AfterFrames(1));
    PlayKeysBetweenFrames("UL");
    headless::Play(headless::Deactivate());
    headless::Play(headless::Activate(renderTitle));
    PlayFramesThenClose(2);
}

void (*scenario)() = PlayShortRun;

// A user whose click on "Go!" did nothing clicks once more, and nothing that was still to
// come of the first try comes.
void TryAgainOnce()
{
    static bool tried = false;
    if (tried) return;
    tried = true;
    headless::Reset();
    scenario();
}

// Runs the scenario in a child with the nth allocation from its start made to fail (0 for
// none); returns the child's wait status, and the allocations it made in *made.
int RunWithFailingAllocation(long nth, long* made)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        scenario();
        headless::OnScriptEnd(TryAgainOnce);
        const long before = counting_allocator::Allocations();
        countdown = nth;
        if (nth > 0) counting_allocator::FailOnce(CountdownEnds);
        // A run that neither ends nor stops is reported as such.
        ::alarm(10);
        const int status = RunWinMain();
        const long allocations = counting_allocator::Allocations() - before;
        static_cast<void>(::write(fds[1], &allocations, sizeof allocations));
        std::_Exit(status == 0 ? 0 : 1);
    }
    ::close(fds[1]);
    long allocations = 0;
    if (::read(fds[0], &allocations, sizeof allocations) != sizeof allocations) allocations = -1;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (made != nullptr) *made = allocations;
    return status;
}

}  // namespace

// Every allocation of a run of the whole program made to fail in turn, one per run:
// whichever it is, the layer's, the driver's or the program's own, the run ends with
// WinMain returning, never with an abort, a crash, a window left half made or half
// destroyed, or a program that runs on unseen. A call that failed cleanly leaves its window
// as it was (the settings window that "Go!" could not destroy), and the user then tries
// again.
TEST(ProgramAllocation, AnyOneAllocationFailingEndsWithWinMainReturning)
{
    struct Run {
        const char* name;
        void (*play)();
    };
    static const Run runs[] = {{"Go!, frames, close", PlayShortRun},
                               {"lists, Go!, keys, focus, close", PlayFullerRun}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        scenario = run.play;
        long total = 0;
        ASSERT_EQ(RunWithFailingAllocation(0, &total), 0);
        ASSERT_GT(total, 0);
        std::vector<std::string> failures;
        for (long nth = 1; nth <= total; ++nth) {
            const int status = RunWithFailingAllocation(nth, nullptr);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
            failures.push_back("allocation " + std::to_string(nth) + " of " + std::to_string(total) + ": " +
                               (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                    : "status " + std::to_string(WEXITSTATUS(status))));
        }
        for (const std::string& failure : failures) std::fprintf(stderr, "%s: %s\n", run.name, failure.c_str());
        EXPECT_TRUE(failures.empty()) << failures.size() << " of " << total << " runs failed";
    }
}
