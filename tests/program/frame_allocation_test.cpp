// Nothing is allocated per frame: the whole program runs under the headless driver, and
// every operator new between two chosen frames after the warm-up is counted by the
// counting allocator (tests/support) that this binary links.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>

#include "host/host_and_world.h"
#include "platform/portable/drivers/headless/headless.h"
#include "tests/program/program_harness.h"
#include "tests/support/counting_allocator.h"
#include "tools/program_script.h"

namespace {

constexpr long warmUpFrames = 50;
constexpr long countedFrames = 100;

long countAtStart = -1;
long countAtEnd = -1;

// Runs after the Present of each frame: the count covers whole passes of the frame loop.
void CountBetweenFrames(long frame)
{
    if (frame == warmUpFrames) {
        countAtStart = counting_allocator::Allocations();
    } else if (frame == warmUpFrames + countedFrames) {
        countAtEnd = counting_allocator::Allocations();
        headless::Play(headless::Close(program_script::renderTitle));
    }
}

struct Setting {
    const char* what;
    program_script::ResolutionItem resolution;
    program_script::ColouringItem colouring;
    bool keysBetweenFrames;  // a key press after every frame, through the counted ones
};

const Setting settings[] = {
    {"640x480, noise", program_script::resolution640x480, program_script::colouringNoise, false},
    {"320x240, noise", program_script::resolution320x240, program_script::colouringNoise, false},
    {"640x480, red", program_script::resolution640x480, program_script::colouringRed, false},
    {"320x240, blue", program_script::resolution320x240, program_script::colouringBlue, false},
    {"640x480, noise, keys", program_script::resolution640x480, program_script::colouringNoise, true},
    {"320x240, green, keys", program_script::resolution320x240, program_script::colouringGreen, true},
};

// Arrows move the viewer; the letter and the space bar also make a WM_CHAR on the way.
void PlayKeysAcrossTheCountedFrames()
{
    static const UINT keys[] = {VK_LEFT, VK_UP, VK_RIGHT, 'A', VK_LEFT, VK_SPACE, VK_UP, VK_DOWN};
    headless::Play(headless::AfterFrames(warmUpFrames / 2));
    for (long k = 0; k < countedFrames + warmUpFrames; ++k) {
        headless::Play(headless::KeyPress(keys[k % std::size(keys)]));
        headless::Play(headless::AfterFrames(1));
    }
}

TEST(FrameAllocations, NoneOverAHundredFramesOfTheProgramLoop)
{
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        program_test::InFreshProcess([&setting] {
            program_script::PlaySettings(setting.resolution, setting.colouring);
            if (setting.keysBetweenFrames) {
                PlayKeysAcrossTheCountedFrames();
            }
            headless::OnPresent(CountBetweenFrames);
            EXPECT_EQ(program_script::RunWinMain(), 0);
            ASSERT_GE(countAtStart, 0);
            ASSERT_GE(countAtEnd, 0);
            EXPECT_EQ(countAtEnd - countAtStart, 0) << "allocations in " << countedFrames << " frames";
            if (setting.keysBetweenFrames) {
                EXPECT_NE(raycaster.heading, 0.0) << "the keys reached the render window";
            }
        });
    }
}

TEST(FrameAllocations, TheCountSeesAnAllocationInTheFrame)
{
    // The same run with one allocation made inside the counted frames must be seen, or the
    // test above proves nothing (an allocation function that is not ours, a count that
    // never runs).
    program_test::InFreshProcess([] {
        program_script::PlaySettings(program_script::resolution320x240, program_script::colouringNoise);
        headless::OnPresent([](long frame) {
            CountBetweenFrames(frame);
            if (frame == warmUpFrames + 1) {
                static int* volatile kept;
                kept = new int[16];
                delete[] kept;
            }
        });
        EXPECT_EQ(program_script::RunWinMain(), 0);
        EXPECT_EQ(countAtEnd - countAtStart, 1);
    });
}

}  // namespace
