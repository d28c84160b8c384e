// Every failure the program can report, reached by making the platform call behind it
// fail, with what follows it: the boxes in their order, the debugger lines, and whether
// the demo still runs.

#include <string>
#include <tuple>
#include <vector>

#include "program_harness.h"

namespace {

using namespace program_test;

// MB_OK is zero, so this value alone describes a box with just an OK button; a box compared
// against it may carry no further style flags.
constexpr UINT errorStyle = MB_ICONERROR;
// Caption of the boxes that ShowError puts up while the program works on. A box with this caption
// does not by itself mean that the launch failed: the Font row has one and still draws its frames.
const std::string shown = "Error !";
// Caption of the box that ends a launch. In the catalogue it is the last box of its row, and no
// row that has it draws a frame.
const std::string thrown = "Error Exception Thrown!";

// Describes a run of consecutive failing calls, counted from 1: nth is the first call to fail and
// times is how many fail in a row. So {"GetDeviceState.keyboard", 1, 2} fails calls 1 and 2 and
// lets call 3 through.
struct Fault {
    const char* call;
    long nth;
    long times;
};

// One row of the table. The boxes and debug lines are complete and ordered lists, so an empty list
// asserts that nothing was shown or written.
struct CatalogueCase {
    const char* name;
    std::vector<Fault> faults;
    std::vector<Box> boxes;
    bool demoRuns;  // frames were presented
    std::vector<std::string> debugLines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CatalogueCase. Without it, a failing row would be printed as raw bytes instead of its name.
void PrintTo(const CatalogueCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<CatalogueCase>& Catalogue()
{
    // The number of debug lines follows from the two frames played. KeyboardAcquire fails one read
    // and the one acquisition after it, so frame 1 writes a line and frame 2 recovers.
    // KeyboardState must fail two reads, because the first failure only leads to a re-acquisition
    // and a second read; the line is written when that read fails too.
    static const std::vector<CatalogueCase> cases = {
        // Set-up of the render host: a box of its own, then the launch fails.
        {"RenderWindow", {{"CreateWindowExA.Zorble_Ray", 1, 1}},
         {{"Couldnt create window!.\n", shown, errorStyle}, {"Error initalizing Direct3D!", thrown, errorStyle}},
         false, {}},
        {"Direct3D", {{"Direct3DCreate9", 1, 1}},
         {{"Error couldnt create Direct3D Device.", shown, errorStyle}, {"Error initalizing Direct3D!", thrown, errorStyle}},
         false, {}},
        {"Device", {{"CreateDevice", 1, 1}},
         {{"Error couldnt create Device.\n", shown, errorStyle}, {"Error initalizing Direct3D!", thrown, errorStyle}},
         false, {}},
        {"BackBuffer", {{"GetBackBuffer", 1, 1}},
         {{"Error couldnt retrive the back buffer!\n", shown, errorStyle},
          {"Error initalizing Direct3D!", thrown, errorStyle}},
         false, {}},
        {"Font", {{"D3DXCreateFontA", 1, 1}}, {{"Error Couldnt create font", shown, errorStyle}}, true, {}},
        // Input devices: a box, and the demo goes on.
        {"DirectInput", {{"DirectInput8Create", 1, 1}},
         {{"Error DirectInput could not be initialized\n", shown, errorStyle}}, true, {}},
        {"KeyboardDevice", {{"CreateDevice.keyboard", 1, 1}},
         {{"Error couldnt create the keyboard device.", shown, errorStyle}}, true, {}},
        // Without its data format the keyboard can never be acquired: every frame says so.
        {"KeyboardFormat", {{"SetDataFormat.keyboard", 1, 1}}, {{"Couldnt set the data format!\n", shown, errorStyle}},
         true, {"Failed to aquire keyboard.\n", "Failed to aquire keyboard.\n"}},
        {"KeyboardLevel", {{"SetCooperativeLevel.keyboard", 1, 1}},
         {{"Failed to set cooperative level!\n", shown, errorStyle}}, true, {}},
        {"MouseDevice", {{"CreateDevice.mouse", 1, 1}}, {{"Error couldnt create mouse device!\n", shown, errorStyle}},
         true, {}},
        {"MouseFormat", {{"SetDataFormat.mouse", 1, 1}}, {{"Couldnt set the mouse data format!\n", shown, errorStyle}},
         true, {}},
        {"MouseLevel", {{"SetCooperativeLevel.mouse", 1, 1}},
         {{"Couldnt set the coorperative level!\n", shown, errorStyle}}, true, {}},
        // Polls: debugger lines only, the frame is still drawn.
        {"KeyboardAcquire", {{"GetDeviceState.keyboard", 1, 1}, {"Acquire.keyboard", 1, 1}}, {}, true,
         {"Failed to aquire keyboard.\n"}},
        {"KeyboardState", {{"GetDeviceState.keyboard", 1, 2}}, {}, true, {"Failed to get Device State.\n"}},
        {"MouseAcquire", {{"GetDeviceState.mouse", 1, 1}, {"Acquire.mouse", 1, 1}}, {}, true,
         {"Error Aquire of Mouse Failed.\n"}},
        // Start-up: thrown and shown by the program entry; the demo never starts.
        {"SettingsClass", {{"RegisterClassExA.RayInit", 1, 1}},
         {{"Error registering window class!", thrown, errorStyle}}, false, {}},
        {"SettingsWindow", {{"CreateWindowExA.RayInit", 1, 1}},
         {{"Error creating initalization window!", thrown, errorStyle}}, false, {}},
        {"ResolutionList", {{"CreateWindowExA.ComboBox", 1, 1}},
         {{"Error creating combo box!", thrown, errorStyle}}, false, {}},
        {"ColourList", {{"CreateWindowExA.ComboBox", 2, 1}}, {{"Error creating combobox!", thrown, errorStyle}}, false,
         {}},
        {"GoButton", {{"CreateWindowExA.Button", 1, 1}}, {{"Error creating ok! button", thrown, errorStyle}}, false,
         {}},
        {"CancelButton", {{"CreateWindowExA.Button", 2, 1}},
         {{"Error creating cancel button!", thrown, errorStyle}}, false, {}},
    };
    return cases;
}

// How a call is made to fail: it reports the failure, or the layer runs out of memory
// inside it, which the call reports as its failure just the same.
enum class FaultKind { Reported, OutOfMemory };

// Each row runs once per FaultKind against the same expectations, so a new row must hold for a
// reported failure and for memory running out alike.
class ErrorCatalogue : public ::testing::TestWithParam<std::tuple<CatalogueCase, FaultKind>> {};

TEST_P(ErrorCatalogue, FaultShowsItsTextAndTheProgramCarriesOnAsDescribed)
{
    const CatalogueCase& c = std::get<0>(GetParam());
    const FaultKind kind = std::get<1>(GetParam());
    InFreshProcess([&c, kind] {
        for (const Fault& fault : c.faults) {
            if (kind == FaultKind::Reported) {
                headless::FailCall(fault.call, fault.nth, fault.times);
            } else {
                // ThrowBadAlloc takes a single call number, so a run of failures is armed one by
                // one: nth 1 with times 2 arms calls 1 and 2, the same calls that FailCall covers
                // with one request.
                for (long k = 0; k < fault.times; ++k) headless::ThrowBadAlloc(fault.call, fault.nth + k);
            }
        }
        // Faults, clicks and frames are all lined up beforehand, because RunWinMain returns only
        // once the program has ended.
        ClickSettings(goButton);
        if (c.demoRuns) {
            PlayFramesThenClose(2);
        }
        // The exit code is 0 for failed launches as well, so it cannot tell them apart; the boxes
        // and the frame count do that.
        EXPECT_EQ(RunWinMain(), 0);

        // Compares whole lists, so an extra box, a missing one or a changed order fails the row.
        EXPECT_EQ(RecordedBoxes(), c.boxes);
        EXPECT_EQ(headless::DebugLines(), c.debugLines);
        // The 2 must match the number given to PlayFramesThenClose above.
        EXPECT_EQ(headless::PresentCount(), c.demoRuns ? 2 : 0);
        EXPECT_EQ(headless::LastFrame(renderTitle) != nullptr, c.demoRuns);
        // The top-level box has no owner; the set-up boxes belong to the foreground window.
        for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) {
            if (box.caption == thrown) {
                EXPECT_EQ(box.owner, nullptr);
            }
        }
    });
}

// Combine crosses the rows with both kinds. The suffix keeps the names unique, as GoogleTest
// requires: the Font row gives "Font" and "FontOutOfMemory". Row names may therefore hold only
// letters and digits and must not repeat.
INSTANTIATE_TEST_SUITE_P(Program, ErrorCatalogue,
                         ::testing::Combine(::testing::ValuesIn(Catalogue()),
                                            ::testing::Values(FaultKind::Reported, FaultKind::OutOfMemory)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) == FaultKind::OutOfMemory ? "OutOfMemory" : "");
                         });

TEST(ErrorFollowUps, FailedRenderWindowNeverAttemptsTheDevice)
{
    InFreshProcess([] {
        headless::FailCall("CreateWindowExA.Zorble_Ray");
        ClickSettings(goButton);
        RunWinMain();
        EXPECT_EQ(headless::CallCount("Direct3DCreate9"), 0);
    });
}

TEST(ErrorFollowUps, FailedSetUpReleasesNothingBeforeExit)
{
    InFreshProcess([] {
        headless::FailCall("GetBackBuffer");
        ClickSettings(goButton);
        RunWinMain();
        // Checked before ReleaseGraphics is called below; afterwards the list of releases is no
        // longer empty.
        EXPECT_TRUE(DestroyedObjects().empty());
        EXPECT_NE(renderHost.graphics.device, nullptr);
        EXPECT_NE(renderHost.graphics.direct3D, nullptr);
        renderHost.ReleaseGraphics();
        // The device goes before the Direct3D object that created it. The back buffer is not in
        // the list, since fetching it is the step that failed.
        const std::vector<std::string> expected = {"IDirect3DDevice9", "IDirect3D9"};
        EXPECT_EQ(ReleasedObjects(), expected);
    });
}

TEST(ErrorFollowUps, KeyboardThatFailedItsFormatStaysOpenAndIsPolled)
{
    InFreshProcess([] {
        headless::FailCall("SetDataFormat.keyboard");
        ClickSettings(goButton);
        PlayFramesThenClose(2);
        RunWinMain();
        EXPECT_NE(headless::CallCount("GetDeviceState.keyboard"), 0);
        // Counts over the whole run: the keyboard kept after its failed format is still released
        // exactly once.
        EXPECT_EQ(CountEvents("IDirectInputDevice8.keyboard", portable::ObjectEvent::Release), 1);
    });
}

TEST(ErrorFollowUps, MouseThatFailedASetUpStepIsReleasedAtOnceAndNeverPolled)
{
    for (const char* call : {"SetDataFormat.mouse", "SetCooperativeLevel.mouse"}) {
        SCOPED_TRACE(call);
        InFreshProcess([call] {
            headless::FailCall(call);
            ClickSettings(goButton);
            PlayFramesThenClose(2);
            RunWinMain();
            // Unlike the keyboard above, a mouse with a failed set-up step is dropped, so the
            // frames make no read of it at all.
            EXPECT_EQ(headless::CallCount("GetDeviceState.mouse"), 0);
            EXPECT_EQ(CountEvents("IDirectInputDevice8.mouse", portable::ObjectEvent::Release), 1);
            EXPECT_EQ(headless::PresentCount(), 2);
        });
    }
}

TEST(ErrorFollowUps, KeyboardPollFailureKeepsTheLastSnapshot)
{
    struct Case {
        const char* what;
        bool acquireFails;  // from the second acquisition on
        const char* line;
    };
    static const Case cases[] = {
        {"read and re-acquisition fail", true, "Failed to aquire keyboard.\n"},
        {"the read after a good re-acquisition fails too", false, "Failed to get Device State.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InFreshProcess([&c] {
            ClickSettings(goButton);
            // The key goes down before the frames are played, so the one good read, in frame 1,
            // already sees it.
            headless::Play(headless::KeyDown(VK_UP));
            PlayFramesThenClose(3);
            // The first frame's read fails (not acquired yet), re-acquires and reads the key;
            // from then on every read fails, and every re-acquisition too where the case says.
            headless::FailCall("GetDeviceState.keyboard", 3, headless::always);
            // Frame 1 uses reads 1 and 2 and acquisition 1. Frame 2 starts with read 3, which
            // fails; acquisition 2 then either fails, giving the acquire line, or succeeds, and
            // read 4 fails and gives the state line.
            if (c.acquireFails) {
                headless::FailCall("Acquire.keyboard", 2, headless::always);
            }
            RunWinMain();
            // DIK_UP (0xC8) was down at the last good read and stays so in the snapshot.
            EXPECT_EQ(renderHost.input.keyboard.keys[0xC8] & 0x80, 0x80);
            // Three frames, of which the first reads well, leave two that write a line each.
            const std::vector<std::string> expected(2, c.line);
            EXPECT_EQ(headless::DebugLines(), expected);
            EXPECT_TRUE(RecordedBoxes().empty());
            EXPECT_EQ(headless::PresentCount(), 3);
        });
    }
}

TEST(ErrorReporting, InvalidBackBufferFormatShowsTheValueAndStillCreatesTheDevice)
{
    InFreshProcess([] {
        // Drives the render host directly, without the program entry. The window has to exist
        // before InitDevice, and the ASSERT leaves the lambda if it does not.
        ASSERT_TRUE(renderHost.CreateRenderWindow("Zorble_Ray", false, 0, 0, 320, 240, DefWindowProcA,
                                                  LoadIconA(nullptr, IDI_APPLICATION)));
        // A depth of 8 is reported but not treated as a failure: InitDevice still returns true and
        // the back buffer is there.
        EXPECT_TRUE(renderHost.InitDevice(false, 8));
        const std::vector<Box> expected = {{"Invalid Format for BackBuffer you choose 8", shown, errorStyle}};
        EXPECT_EQ(RecordedBoxes(), expected);
        EXPECT_NE(renderHost.graphics.backBuffer, nullptr);
    });
}

TEST(ErrorReporting, ThirtyTwoBitsGiveALockableA8R8G8B8BackBufferWithoutABox)
{
    InFreshProcess([] {
        ASSERT_TRUE(renderHost.CreateRenderWindow("Zorble_Ray", false, 0, 0, 320, 240, DefWindowProcA,
                                                  LoadIconA(nullptr, IDI_APPLICATION)));
        ASSERT_TRUE(renderHost.InitDevice(false, 32));
        EXPECT_TRUE(RecordedBoxes().empty());
        D3DSURFACE_DESC description;
        ASSERT_TRUE(SUCCEEDED(renderHost.graphics.backBuffer->GetDesc(&description)));
        EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(description.Width, 320u);
        ASSERT_TRUE(renderHost.writer.Lock());
        // 320 pixels of 4 bytes make 1280, and the pitch is expected to be larger, so the rows are
        // padded. Code that steps down the surface must use the pitch, not the width times 4.
        EXPECT_GT(renderHost.writer.pitch, 320 * 4);
        renderHost.writer.Unlock();
    });
}

}  // namespace
