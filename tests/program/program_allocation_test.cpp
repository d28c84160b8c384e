// The program's own allocations failing. The layer never lets an exception of its own out,
// so an exception other than Error reaches the program entry only from the program itself:
// here the text of the Error it raises for a failed call cannot be allocated.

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
