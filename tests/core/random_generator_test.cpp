/*
 * Checks a 32-bit linear congruential generator draw by draw, against fixed outputs and states,
 * and in jumps, where Advance and AdvanceState must land on the same state as that many single
 * steps. Every test but the last works on generators or plain states of its own, so those share
 * nothing. The last one draws from processRandom, the sequence behind NextRandom, and starts from
 * wherever that sequence stands.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random_generator.h"

namespace {

TEST(RandomGenerator, FreshSequenceStartsWithTheKnownValues)
{
    // The classic 214013 / 2531011 generator seeded with 1.
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    // Default construction seeds with 1. The first step gives 1 * 214013 + 2531011 = 2745024, and
    // 2745024 >> 16 is 41, the first expected value.
    RandomGenerator random;
    EXPECT_EQ(random.state, 1u);
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(random.Next(), expected[index]) << "draw " << index;
    }
}

TEST(RandomGenerator, ResultIsBits16To30OfTheNewState)
{
    struct Case {
        std::uint32_t before;
        std::uint32_t after;
        int result;
    };
    // States chosen so that the new state is 0xFFFFFFFF, 0x7FFF0000 and 0x8000FFFF: bit 31
    // is dropped and the low half never shows.
    const Case cases[] = {
        {0xE7BDC4ECu, 0xFFFFFFFFu, 32767},
        {0xF01BF641u, 0x7FFF0000u, 32767},
        {0x9912C4ECu, 0x8000FFFFu, 0},
    };
    for (const Case& c : cases) {
        RandomGenerator random;
        // Next steps the state first and reads its result from the new one: for 0x8000FFFF that is
        // (0x8000FFFF >> 16) & 0x7FFF = 0.
        random.state = c.before;
        EXPECT_EQ(random.Next(), c.result) << std::hex << "state 0x" << c.before;
        EXPECT_EQ(random.state, c.after) << std::hex << "state 0x" << c.before;
    }
}

TEST(RandomGenerator, AdvanceEqualsThatManyDraws)
{
    // One walk of single draws per start, checked against Advance at every step count on the
    // way.
    struct Walk {
        std::uint32_t start;
        // Must ascend: the walk only goes forward, so a smaller count after a larger one would be
        // compared with a state too far on.
        std::vector<std::uint64_t> counts;
    };
    const Walk walks[] = {
        {1u, {0, 1, 2, 3, 76, 1000, 65536, std::uint64_t{1} << 20}},
        {0xDEADBEEFu, {0, 1, 7, 12345, std::uint64_t{1} << 20}},
    };
    for (const Walk& walk : walks) {
        RandomGenerator walked;
        walked.state = walk.start;
        std::uint64_t done = 0;
        for (const std::uint64_t count : walk.counts) {
            for (; done < count; ++done) {
                walked.Next();
            }
            RandomGenerator jumped;
            jumped.state = walk.start;
            jumped.Advance(count);
            EXPECT_EQ(jumped.state, walked.state) << "start " << walk.start << ", " << count << " draws";
            EXPECT_EQ(AdvanceState(walk.start, count), walked.state)
                << "start " << walk.start << ", " << count << " draws";
        }
    }
}

TEST(RandomGenerator, AdvanceBeyond32BitsOfSteps)
{
    // 2^32 + 5 steps go once round the whole period and on. The walk repeats Next's state
    // update inline, which keeps it to seconds in unoptimised builds.
    const std::uint64_t steps = (std::uint64_t{1} << 32) + 5;
    std::uint32_t state = 1;
    for (std::uint64_t step = 0; step < steps; ++step) {
        state = state * RandomGenerator::multiplier + RandomGenerator::increment;
    }
    RandomGenerator jumped;
    jumped.Advance(steps);
    EXPECT_EQ(jumped.state, state);

    // The state repeats after 2^32 steps, so five draws from the same seed must reach the same
    // state.
    RandomGenerator fiveDraws;
    for (int draw = 0; draw < 5; ++draw) {
        fiveDraws.Next();
    }
    EXPECT_EQ(state, fiveDraws.state);
}

TEST(RandomGenerator, AdvanceMatchesIndependentlyComputedStates)
{
    struct Case {
        std::uint32_t start;
        std::uint64_t steps;
        std::uint32_t state;
    };
    // The last two rows take one and three whole periods and so end on the state they began with.
    const Case cases[] = {
        {1u, 76, 1005999421u},
        {1u, 1000, 2950250697u},
        {1u, 65536, 3833397249u},
        {0xDEADBEEFu, 12345, 3097937070u},
        {1u, std::uint64_t{1} << 32, 1u},
        {0xDEADBEEFu, std::uint64_t{3} << 32, 0xDEADBEEFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdvanceState(c.start, c.steps), c.state) << c.start << " + " << c.steps;
    }
}

TEST(RandomGenerator, NextRandomDrawsFromTheProcessSequence)
{
    // The copy has to be taken before NextRandom runs; drawing from it leaves processRandom alone
    // and predicts its next value and state.
    RandomGenerator copy = processRandom;
    const int expected = copy.Next();
    EXPECT_EQ(NextRandom(), expected);
    EXPECT_EQ(processRandom.state, copy.state);
}

}  // namespace
